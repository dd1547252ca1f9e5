// zorvane-walkthrough: what docs/walkthrough.md is made from. The model of a person playing a
// route (its rates), the search for routes a person can follow, and the walkthrough's pictures:
// one map per leg, and every second frame of each leg for the animated ones
// (walkthrough_gifs.sh). See docs/development.md, "Routes a person can follow".

#include "PersonFrames.hpp"
#include "PersonSearch.hpp"
#include "Walkthrough.hpp"
#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"
#include "harness/proof/SearchReplay.hpp"
#include "play/PlayLevels.hpp"

#include <SFML/System/Clock.hpp>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>

namespace gx::walkthrough {
namespace {

const char* const Tool = "zorvane-walkthrough";

const char* const Usage =
    "usage: zorvane-walkthrough rate|search|maps|frames [OPTIONS]   (--help after each)\n"
    "  rate    each leg's success rate as the person model plays the route\n"
    "  search  search each level for a route a person can follow\n"
    "  maps    a map of each leg of the route into DIR\n"
    "  frames  every second frame of each leg, with the keys held, into DIR\n"
    "Exits 0 when it did its job, 1 when a route does not reach its goals or was not found, 2\n"
    "for a wrong argument or a replay that does not read, 3 when a file could not be written,\n"
    "4 without a display.\n";

const char* const Common =
    "  --level   which level (default: both)\n"
    "  --replay  the route to play (default: ../tests/replays/level{level}.txt)\n";

/// The animated walkthrough's pictures: small enough for a few hundred kilobytes a leg.
constexpr unsigned GifWidth = 400;
/// The autopilot's trials per leg where it takes over legs of a person route: a leg it does not
/// find ends the person's search, so it gets at least this many, whatever --trials says.
constexpr int LeastFinishTrials = 1000;

struct Options {
    std::vector<int> levels;
    std::string replay = "../tests/replays/level{level}.txt";
    std::string dir, record, goals, frameTimes = proof::MeasuredFrameTimes.string();
    std::uint32_t seed = 1;
    int jobs = 4, runs = 300, mistake = PersonModel{}.mistake, trials = 480, keepLegs = 0;
    bool exactTimes = false;
};

/// Each level's route, split into its legs by playing it exactly; nothing after a line saying
/// why not (the status to exit with goes to `status`).
std::optional<PersonRoute> routeOf(harness::FrameDriver& driver, const Options& options, int level,
                                   int& status) {
    const std::string path = play::forLevel(options.replay, level);
    if (!play::loadReplay(Tool, path)) {
        status = cli::BadUsage;
        return std::nullopt;
    }
    auto route = readPersonRoute(driver, level, path);
    if (!route) {
        std::cerr << "level " << level
                  << ": the replay does not reach every goal of the route in order\n";
        status = cli::Failed;
    }
    return route;
}

std::unique_ptr<harness::FrameDriver> undrawnGame() {
    auto driver = std::make_unique<harness::FrameDriver>();
    // Nobody looks at these frames; undrawn, the game runs the same, only faster.
    driver->setPresenting(false);
    return driver;
}

void printLeg(int level, int leg, const Goal& goal, const LegRates& row, const LegRates& own) {
    const auto l = static_cast<std::size_t>(leg);
    const auto percent = [l](const LegRates& r) {
        return r.tried[l] ? 100.0 * r.reached[l] / r.tried[l] : 0.0;
    };
    std::printf("level %d leg %2d %-32s in a row %4d of %4d %5.1f %%, alone %4d of %4d %5.1f %%\n",
                level, leg + 1, goal.what.c_str(), row.reached[l], row.tried[l], percent(row),
                own.reached[l], own.tried[l], percent(own));
}

/// Each level's route played as a person would, --runs times: one line per leg with how often
/// it was tried and reached its goal, in a row and alone (the legs before it played exactly),
/// then the level's rate.
int rate(const Options& options, PersonPool& pool) {
    const auto driver = undrawnGame();
    PersonModel model;
    model.frameTimes = options.exactTimes ? nullptr : pool.getFrameTimes();
    model.mistake = options.mistake;
    int status = cli::Success;
    for (const int level : options.levels) {
        const auto route = routeOf(*driver, options, level, status);
        if (status == cli::BadUsage)
            return status;
        if (!route)
            continue;
        const int legs = static_cast<int>(route->legs.size());
        sf::Clock clock;
        const LegRates rates = pool.rates(*route, legs, model, options.seed, options.runs);
        const float seconds = clock.getElapsedTime().asSeconds();
        for (int leg = 0; leg < legs; ++leg) {
            PersonModel alone = model;
            alone.exactBefore = leg;
            printLeg(level, leg, route->legs[static_cast<std::size_t>(leg)].goal, rates,
                     pool.rates(*route, leg + 1, alone, options.seed, options.runs));
        }
        std::printf("level %d: %d of %d runs reach the exit, %.1f %% (seed %u, %.1f s)\n", level,
                    rates.completed(), rates.runs, 100.0 * rates.completed() / rates.runs,
                    options.seed, seconds);
        std::fflush(stdout);
    }
    return status;
}

/// The autopilot's search finishing a person route from leg `firstLeg` on, `legs` legs of it
/// (0: the rest), as legs played exactly.
FinishRoute finisher(const Options& options, TrialPool& trials, harness::FrameDriver& driver,
                     const Route& goals) {
    return [&options, &trials, &driver, &goals](const PersonRoute& found, int firstLeg,
                                                int legs) -> std::optional<PersonRoute> {
        const int level = goals.level;
        Search search(trials, goals, options.seed, std::cerr);
        const int end = legs > 0 ? firstLeg + legs : 1000;
        const Search::Found rest = search.runFrom(movesOf(toReplay(found)), firstLeg,
                                                  std::max(options.trials, LeastFinishTrials), end);
        if (!rest.complete)
            return std::nullopt;
        const Moves played = trials.resolve(level, rest.moves);
        const Replay whole = toReplay(played, static_cast<int>(played.size()) - 1);
        auto split = splitIntoLegs(driver, goals, whole, legs > 0 ? end : -1);
        if (!split)
            std::cerr << "level " << level << ": the finished route misses a goal played again\n";
        return split;
    };
}

/// The legs a person route file names as the person's on its "# person legs:" line; nothing for
/// a file without one (the autopilot's replays).
std::optional<std::set<int>> personLegsOf(const std::string& path) {
    std::ifstream in(path);
    const std::string marker = "# person legs:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(marker, 0) == 0) {
            std::set<int> legs;
            std::istringstream numbers(line.substr(marker.size()));
            for (int leg = 0; numbers >> leg;)
                legs.insert(leg);
            return legs;
        }
    return std::nullopt;
}

/// The legs to search for: those --goals marks, or without it the autopilot's route of the
/// level. Nothing after a line saying why the file does not read.
std::optional<Route> goalsOf(const Options& options, int level) {
    if (options.goals.empty())
        return proof::routeOf(level);
    const std::string path = play::forLevel(options.goals, level);
    if (!play::loadReplay(Tool, path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    try {
        Route marked = markedGoals(level, in, path);
        if (!marked.goals.empty())
            return marked;
        std::cerr << Tool << ": " << path << ": marks no legs\n";
    } catch (const std::runtime_error& failure) {
        std::cerr << Tool << ": " << failure.what() << '\n';
    }
    return std::nullopt;
}

/// The replay split into its legs; for one that does not reach all of its goals (a route
/// searched part of the way, whose last leg found has no goal line), the legs --keep-legs keeps,
/// split by the goals searched for, when it reaches those.
std::optional<PersonRoute> hintsOf(harness::FrameDriver& driver, const Options& options,
                                   const Route& goals, const std::string& path) {
    auto route = readPersonRoute(driver, goals.level, path);
    if (route || options.keepLegs == 0 ||
        goals.goals.size() < static_cast<std::size_t>(options.keepLegs))
        return route;
    return splitIntoLegs(driver, goals, harness::readReplayFile(path), options.keepLegs);
}

bool writeRoute(const Options& options, int level, const PersonSearchResult& found) {
    std::string personLegs;
    for (std::size_t leg = 0; leg < found.legs.size(); ++leg)
        if (found.legs[leg].rate >= 0.0)
            personLegs += ' ' + std::to_string(leg + 1);
    const std::string path = play::forLevel(options.record, level);
    std::ofstream out(path);
    writePersonRoute(
        out, found.route,
        "A route of level " + std::to_string(level) +
            " a person can follow, found by zorvane-walkthrough search --seed " +
            std::to_string(options.seed) + " --trials " + std::to_string(options.trials) +
            " --jobs " + std::to_string(options.jobs) +
            (options.keepLegs > 0 ? " --keep-legs " + std::to_string(options.keepLegs) : "") +
            "\nframe, event, key; one frame is 1/60 s; each leg's events count from "
            "the frame after the leg before reached its goal\nperson legs:" +
            personLegs + " (the others are the autopilot's, found by its search)");
    out.close();
    return out || play::cannotWrite(Tool, path);
}

/// Searches each level for a route a person can follow and writes it with --record. Where a
/// leg cannot be searched for a person, the autopilot's own search finishes the route from the
/// legs found, so that the level still has a route to play and measure.
int search(const Options& options, PersonPool& pool, TrialPool& trials) {
    const auto driver = undrawnGame();
    int status = cli::Success;
    bool written = true;
    for (const int level : options.levels) {
        std::optional<PersonRoute> hints;
        const std::string path = play::forLevel(options.replay, level);
        const std::optional<Route> goals = goalsOf(options, level);
        if (!goals)
            return cli::BadUsage;
        if (play::loadReplay(Tool, path))
            hints = hintsOf(*driver, options, *goals, path);
        PersonSearchSettings settings;
        settings.seed = options.seed;
        settings.variations = options.trials;
        settings.keptLegs = options.keepLegs;
        sf::Clock clock;
        PersonSearchResult found = searchPersonRoute(pool, *goals, hints, settings, std::cerr,
                                                     finisher(options, trials, *driver, *goals));
        // A leg kept from the replay stays the autopilot's where the replay says it is.
        if (const auto persons = personLegsOf(path))
            for (std::size_t leg = 0;
                 leg < found.legs.size() && leg < static_cast<std::size_t>(options.keepLegs); ++leg)
                if (!persons->contains(static_cast<int>(leg) + 1))
                    found.legs[leg].rate = -1.0;
        std::printf("level %d: person route %s in %.0f s\n", level,
                    found.complete ? "found" : "not complete", clock.getElapsedTime().asSeconds());
        if (!found.complete)
            status = cli::Failed;
        if (!options.record.empty())
            written = writeRoute(options, level, found) && written;
    }
    return status != cli::Success ? status : written ? cli::Success : cli::CannotWrite;
}

/// Draws pictures of each level's replay with `draw` into --dir, each level from a fresh start;
/// `draw` is given the replay and its file, and tells whether it reached every goal of the
/// route. A folder that cannot be made is told before anything is played.
using DrawLevel =
    std::function<bool(harness::FrameDriver&, int level, const Replay&, const std::string&)>;
int drawLevels(const Options& options, const DrawLevel& draw) {
    std::error_code made;
    std::filesystem::create_directories(options.dir, made);
    if (made) {
        play::cannotWrite(Tool, options.dir + ": " + made.message());
        return cli::CannotWrite;
    }
    const auto driver = undrawnGame();
    int status = cli::Success;
    for (const int level : options.levels) {
        const std::string path = play::forLevel(options.replay, level);
        const auto replay = play::loadReplay(Tool, path);
        if (!replay)
            return cli::BadUsage;
        try {
            if (draw(*driver, level, *replay, path))
                continue;
        } catch (const CannotWrite& failure) {
            play::cannotWrite(Tool, failure.what());
            return cli::CannotWrite;
        }
        std::cerr << "level " << level
                  << ": the replay does not reach every goal of the route in order\n";
        status = cli::Failed;
    }
    return status;
}

/// What each subcommand's --help says after the common options.
std::string helpOf(const std::string& job) {
    if (job == "maps" || job == "frames")
        return "usage: zorvane-walkthrough " + job + " DIR [--level N|both] [--replay FILE]\n" +
               Common;
    const std::string runs =
        "  --seed    seed of the runs (default 1)\n"
        "  --jobs    games played at once, each in a process of its own (default 4)\n"
        "  --frame-times  the table frame times are drawn from (default: the 60 fps window's)\n";
    if (job == "rate")
        return "usage: zorvane-walkthrough rate [--level N|both] [--replay FILE] [--runs N]\n"
               "       [--seed N] [--jobs N] [--mistake N] [--exact-times] [--frame-times FILE]\n" +
               std::string(Common) + runs +
               "  --runs    runs of each level and of each leg alone (default 300)\n"
               "  --mistake the most frames a press or release is off (default 1)\n"
               "  --exact-times  every frame exactly 1/60 s\n";
    return "usage: zorvane-walkthrough search [--level N|both] [--replay FILE] [--seed N]\n"
           "       [--jobs N] [--trials N] [--keep-legs N] [--goals FILE] [--record FILE]\n"
           "       [--frame-times FILE]\n" +
           std::string(Common) + runs +
           "  --trials  candidates per leg beyond the simple ones (default 480)\n"
           "  --keep-legs  keep the replay's first N legs and search the legs after them\n"
           "  --goals   the legs to search for, as a person route file's leg marks and goal lines\n"
           "            give them (default: the autopilot's route of the level)\n"
           "  --record  write the route found\n";
}

/// The subcommand's options, or the status to exit with at once.
std::variant<Options, int> parse(const std::string& job, int argc, char** argv) {
    Options options;
    std::string level = "both";
    cli::CommandLine line(std::string(Tool) + " " + job, helpOf(job));
    line.oneOf("level", level, play::levelWords()).text("replay", options.replay);
    if (job == "maps" || job == "frames")
        line.positional("DIR", options.dir);
    else
        line.number("seed", options.seed)
            .number("jobs", options.jobs, 0, 256)
            .readableFile("frame-times", options.frameTimes);
    if (job == "rate")
        line.number("runs", options.runs, 1, 1000000)
            .number("mistake", options.mistake, 0, 60)
            .flag("exact-times", options.exactTimes);
    if (job == "search")
        line.number("trials", options.trials, 1, 1000000)
            .number("keep-legs", options.keepLegs, 0, 1000)
            .text("goals", options.goals)
            .text("record", options.record);
    if (const auto status = line.parse(argc, argv))
        return *status;
    options.levels = play::levelsNamed(level);
    if (const auto clash =
            play::namesClash(options.levels, {&options.replay, &options.goals, &options.record}))
        return line.fail(*clash);
    return options;
}

int runJob(const std::string& job, const Options& options) {
    if (job == "maps" || job == "frames") {
        if (!play::displayUsable())
            return cli::NoDisplay;
        if (job == "maps")
            return drawLevels(options, [&](harness::FrameDriver& driver, int level,
                                           const Replay& replay, const std::string&) {
                return drawWalkthrough(driver, level, replay, options.dir, std::cout);
            });
        return drawLevels(options, [&](harness::FrameDriver& driver, int level, const Replay&,
                                       const std::string& path) {
            const auto route = readPersonRoute(driver, level, path);
            return route && drawPersonFrames(driver, *route, options.dir, GifWidth, 2, std::cout);
        });
    }
    // The workers start before this process touches the display; the autopilot's search, which
    // finishes a route where a leg cannot be searched for a person, has workers of its own.
    std::optional<FrameTimes> frameTimes;
    try {
        frameTimes.emplace(options.frameTimes);
    } catch (const std::runtime_error& failure) {
        std::cerr << Tool << ": " << failure.what() << '\n';
        return cli::BadUsage;
    }
    PersonPool pool(options.jobs, std::move(frameTimes));
    TrialPool trials(job == "search" ? options.jobs : 0);
    if (!play::displayUsable())
        return cli::NoDisplay;
    return job == "rate" ? rate(options, pool) : search(options, pool, trials);
}

} // namespace
} // namespace gx::walkthrough

int main(int argc, char** argv) {
    using namespace gx::walkthrough;
    const std::string job = argc > 1 ? argv[1] : "";
    if (job == "--help" || job == "-h") {
        std::fputs(Usage, stdout);
        return gx::cli::Success;
    }
    if (job != "rate" && job != "search" && job != "maps" && job != "frames") {
        std::fprintf(stderr, "%s: %s (see --help)\n", Tool,
                     job.empty() ? "rate, search, maps or frames is needed"
                                 : ("unknown job '" + job + "'").c_str());
        return gx::cli::BadUsage;
    }
    const auto parsed = parse(job, argc - 1, argv + 1);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    try {
        return runJob(job, std::get<Options>(parsed));
    } catch (const std::exception& failure) {
        // A worker that died, or a frame that threw: said, not aborted on.
        std::cerr << Tool << ": " << failure.what() << '\n';
        return gx::cli::Failed;
    }
}
