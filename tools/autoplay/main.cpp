// zorvane-autoplay: plays the game's levels through the game's own input, as a person would
// with the keyboard, and proves each level can be completed. See the README, "Proof of play".

#include "LevelMap.hpp"
#include "Moves.hpp"
#include "Person.hpp"
#include "PersonFrames.hpp"
#include "PersonSearch.hpp"
#include "ProveLevel.hpp"
#include "Search.hpp"
#include "SearchReplay.hpp"
#include "Walkthrough.hpp"
#include "app/SfmlCompat.hpp"
#include "cli/CommandLine.hpp"
#include "cli/Quote.hpp"
#include "harness/DisplayConnection.hpp"
#include "levels/LevelRegistry.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace gx::autoplay {

namespace {

const char* const Usage =
    "usage: zorvane-autoplay [--level N|both] [--watch] [--search] [--replay FILE]\n"
    "                        [--record FILE] [--map FILE] [--seed N] [--jobs N]\n"
    "                        [--trials N] [--legs N] [--walkthrough DIR]\n"
    "Plays the levels through the game's own input and prints one line per completed level.\n"
    "  --level     which level to play (default: both, every level in the order of play)\n"
    "  --watch     play at 60 frames per second in a visible window\n"
    "  --search    find the moves by searching instead of playing recorded replays\n"
    "  --replay    the replay to play (default: ../tests/replays/level{level}.txt)\n"
    "  --record    write what was played as a replay\n"
    "  --map       write a map of each level played, with the path and the keys in order\n"
    "  --seed      seed of the search (default 1)\n"
    "  --jobs      games the search plays at once, each in a process of its own (default 4;\n"
    "              on Windows they are played one after another in this process)\n"
    "  --trials    most trials the search spends on one leg of a route (default 480)\n"
    "  --legs      search only the first N legs of each route, then play what was found\n"
    "  --walkthrough  play the replays and draw a map of each leg of the route into DIR\n"
    "  --person-rate  play each replay --runs times as a person would (every press and\n"
    "              release up to 2 frames off, timed from the leg before; frame times as a\n"
    "              60 fps window gives them) and print each leg's success rate, in a row\n"
    "              (of the runs that got to it) and alone (the legs before played exactly),\n"
    "              and the level's, for --seed (--jobs processes)\n"
    "  --runs      runs of --person-rate (default 300)\n"
    "  --exact-times  with --person-rate: every frame exactly 1/60 s\n"
    "  --mistake   with --person-rate: the most frames a press or release is off (default 2)\n"
    "  --person-search  search each level for a route a person can follow, starting from the\n"
    "              replay's legs, with --seed, --jobs and --trials (candidates per leg beyond\n"
    "              the simple ones, default 480; the autopilot's search, where it takes over\n"
    "              a leg, gets at least 1000); writes it with --record\n"
    "  --keep-legs  with --person-search: keep the replay's first N legs as they are and\n"
    "              search the legs after them\n"
    "  --person-frames  play each (person) replay exactly and draw every second frame of\n"
    "              each leg, with the keys held, into DIR/level<N>-leg<NN>/\n"
    "In file names, {level} stands for the level's number; it is needed when both levels\n"
    "are played. A replay whose checks show that it drifted on this build, and that does not\n"
    "complete its level, is replaced by a search (with --seed, --jobs and --trials), and\n"
    "where that search gets stuck, by further ones with the seeds after it and more trials\n"
    "(8 searches at most; none starts after 10 minutes), each told in one line.\n"
    "Exits 0 when every level was completed, 1 when one was not, 2 for a wrong argument,\n"
    "a replay file that does not read or a display it cannot play on, 3 when a file it was\n"
    "asked to write (--record, --map, --walkthrough, --person-frames) could not be written.\n";

const std::string DefaultReplays =
    std::string("../tests/") + harness::ReplayFolder + "/level{level}.txt";

// Bounds of the search's numbers: far beyond any use, small enough for what they size.
constexpr int MaxJobs = 256;
constexpr int MaxTrialsPerLeg = 1000000;
constexpr int MaxLegs = 1000;
constexpr int MaxRuns = 1000000;
constexpr int MaxMistake = 60;
/// The autopilot's trials per leg where it takes over legs of a person route: a leg it does not
/// find ends the person's search, so it gets at least this many, whatever --trials says.
constexpr int LeastFinishTrials = 1000;
/// The animated walkthrough's pictures: small enough for a few hundred kilobytes a leg.
constexpr unsigned GifWidth = 400;

/// The numbers of the game's levels, in the order of play.
std::vector<int> everyLevel() {
    std::vector<int> numbers;
    for (int number = 1; number <= levelCount(); ++number)
        numbers.push_back(number);
    return numbers;
}

struct Options {
    std::vector<int> levels = everyLevel();
    bool watch = false;
    bool search = false;
    std::string replay = DefaultReplays;
    std::string record;
    std::string map;
    std::string walkthrough;
    std::uint32_t seed = 1;
    int jobs = 4;
    int trialsPerLeg = 480;
    int legs = MaxLegs;
    bool personRate = false;
    int runs = 300;
    bool exactTimes = false;
    int mistake = 2;
    bool personSearch = false;
    int keepLegs = 0;
    std::string personFrames;
};

std::string forLevel(std::string pattern, int level) {
    const std::string marker = "{level}";
    for (auto at = pattern.find(marker); at != std::string::npos; at = pattern.find(marker))
        pattern.replace(at, marker.size(), std::to_string(level));
    return pattern;
}

/// The options, or the status to exit with at once (after --help or a bad argument).
std::variant<Options, int> parse(int argc, char** argv) {
    Options options;
    std::string level = "both";
    cli::CommandLine line("zorvane-autoplay", Usage);
    std::vector<std::string> levelWords;
    for (const int number : options.levels)
        levelWords.push_back(std::to_string(number));
    levelWords.push_back("both");
    line.oneOf("level", level, levelWords)
        .flag("watch", options.watch)
        .flag("search", options.search)
        .text("replay", options.replay)
        .text("record", options.record)
        .text("map", options.map)
        .text("walkthrough", options.walkthrough)
        .number("seed", options.seed)
        .number("jobs", options.jobs, 0, MaxJobs)
        .number("trials", options.trialsPerLeg, 1, MaxTrialsPerLeg)
        .number("legs", options.legs, 0, MaxLegs)
        .flag("person-rate", options.personRate)
        .number("runs", options.runs, 1, MaxRuns)
        .flag("exact-times", options.exactTimes)
        .number("mistake", options.mistake, 0, MaxMistake)
        .flag("person-search", options.personSearch)
        .number("keep-legs", options.keepLegs, 0, MaxLegs)
        .text("person-frames", options.personFrames);
    if (const auto status = line.parse(argc, argv))
        return *status;
    if (level != "both")
        options.levels = {std::stoi(level)};
    if (options.levels.size() > 1)
        for (const std::string* name : {&options.replay, &options.record, &options.map})
            if (!name->empty() && name->find("{level}") == std::string::npos)
                return line.fail("with both levels, file names need {level}: " +
                                 cli::printable(*name));
    return options;
}

/// The replay in the file, or nothing after one line on the error stream saying why not.
std::optional<Replay> loadReplay(const std::string& path) {
    try {
        return harness::readReplayFile(path);
    } catch (const std::runtime_error& failure) {
        std::cerr << "zorvane-autoplay: " << failure.what() << '\n';
        return std::nullopt;
    }
}

/// What is called after each frame of a level: at 60 frames per second when watched, and the
/// level drawn for its map after the first frame, while keys and doors are still in place.
harness::AfterReplayFrame frameHook(Game& game, bool watch, LevelMap* map, sf::Clock& clock) {
    return [&game, watch, map, &clock](int frame, Outcome) {
        if (frame == 0 && map)
            map->capture(game);
        if (!watch)
            return true;
        while (const std::optional<sf::Event> event = compat::pollEvent(game.getWindow()))
            if (compat::kindOf(*event) == compat::EventKind::Closed)
                return false;
        sf::sleep(sf::seconds(1.0f / 60.0f) - clock.getElapsedTime());
        clock.restart();
        return true;
    };
}

/// Whether the level is the one being played: the current scene, or the one the game switches
/// to at the start of the next frame.
bool sceneIsLevel(const Game& game, int level) {
    const Scene* scene = game.getPendingScene() ? game.getPendingScene() : game.getScene();
    return levelNumber(scene) == level;
}

/// Says that a file asked for could not be written; false, for the run's record of it.
bool cannotWrite(const std::string& path) {
    std::cerr << "zorvane-autoplay: cannot write " << cli::printable(path, std::string::npos)
              << '\n';
    return false;
}

/// Each level's replay split into its route's legs and played as a person would, --runs times:
/// one line per leg with how often it was tried and how often it reached its goal, then the
/// level's rate.
int personRate(const Options& options, PersonPool& pool) {
    harness::FrameDriver driver;
    driver.setPresenting(false);
    PersonModel model;
    model.realFrameTimes = !options.exactTimes;
    model.mistake = options.mistake;
    int status = 0;
    for (const int level : options.levels) {
        const std::optional<Replay> replay = loadReplay(forLevel(options.replay, level));
        if (!replay)
            return 2;
        const std::optional<PersonRoute> route =
            readPersonRoute(driver, level, forLevel(options.replay, level));
        if (!route) {
            std::cerr << "level " << level
                      << ": the replay does not reach every goal of the route in order\n";
            status = 1;
            continue;
        }
        const int legs = static_cast<int>(route->legs.size());
        sf::Clock clock;
        const LegRates rates = pool.rates(*route, legs, model, options.seed, options.runs);
        const float seconds = clock.getElapsedTime().asSeconds();
        const Route& goals = routeOf(level);
        for (int leg = 0; leg < legs; ++leg) {
            const auto l = static_cast<std::size_t>(leg);
            // The leg on its own: the legs before it played exactly, so that every run tries it.
            PersonModel alone = model;
            alone.exactBefore = leg;
            const LegRates own = pool.rates(*route, leg + 1, alone, options.seed, options.runs);
            std::printf(
                "level %d leg %2d %-32s in a row %4d of %4d %5.1f %%, alone %4d of %4d "
                "%5.1f %%\n",
                level, leg + 1, goals.goals[l].what.c_str(), rates.reached[l], rates.tried[l],
                rates.tried[l] ? 100.0 * rates.reached[l] / rates.tried[l] : 0.0, own.reached[l],
                own.tried[l], own.tried[l] ? 100.0 * own.reached[l] / own.tried[l] : 0.0);
        }
        std::printf("level %d: %d of %d runs reach the exit, %.1f %% (seed %u, %.1f s)\n", level,
                    rates.completed(), rates.runs, 100.0 * rates.completed() / rates.runs,
                    options.seed, seconds);
        std::fflush(stdout);
    }
    return status;
}

/// Searches each level for a route a person can follow and writes it with --record.
int personSearch(const Options& options, PersonPool& pool, TrialPool& trials) {
    harness::FrameDriver driver;
    driver.setPresenting(false);
    int status = 0;
    bool written = true;
    for (const int level : options.levels) {
        std::optional<PersonRoute> hints;
        if (const std::optional<Replay> replay = loadReplay(forLevel(options.replay, level)))
            hints = splitIntoLegs(driver, level, *replay);
        PersonSearchSettings settings;
        settings.seed = options.seed;
        settings.variations = options.trialsPerLeg;
        settings.keptLegs = options.keepLegs;
        sf::Clock clock;
        // Where a leg cannot be searched for a person, the autopilot's own search finishes the
        // route from the legs found, so that the level still has a route to play and measure.
        const auto finish = [&](const PersonRoute& found, int firstLeg,
                                int legs) -> std::optional<PersonRoute> {
            Search search(trials, level, options.seed, std::cerr);
            const Search::Found rest =
                search.runFrom(movesOf(toReplay(found)), firstLeg,
                               std::max(options.trialsPerLeg, LeastFinishTrials),
                               legs > 0 ? firstLeg + legs : MaxLegs);
            if (!rest.complete)
                return std::nullopt;
            const Moves played = trials.resolve(level, rest.moves);
            const Replay whole = toReplay(played, static_cast<int>(played.size()) - 1);
            auto split = splitIntoLegs(driver, level, whole, legs > 0 ? firstLeg + legs : -1);
            if (!split)
                std::cerr << "level " << level << ": the finished route misses a goal played "
                          << "again\n";
            return split;
        };
        const PersonSearchResult found =
            searchPersonRoute(pool, level, hints, settings, std::cerr, finish);
        std::printf("level %d: person route %s in %.0f s\n", level,
                    found.complete ? "found" : "not complete", clock.getElapsedTime().asSeconds());
        if (!found.complete)
            status = 1;
        if (!options.record.empty()) {
            std::string personLegs;
            for (std::size_t leg = 0; leg < found.legs.size(); ++leg)
                if (found.legs[leg].rate >= 0.0)
                    personLegs += ' ' + std::to_string(leg + 1);
            const std::string path = forLevel(options.record, level);
            std::ofstream out(path);
            writePersonRoute(out, found.route,
                             "A route of level " + std::to_string(level) +
                                 " a person can follow, found by zorvane-autoplay "
                                 "--person-search --seed " +
                                 std::to_string(options.seed) + " --trials " +
                                 std::to_string(options.trialsPerLeg) +
                                 "\nframe, event, key; one frame is 1/60 s; each leg's events "
                                 "count from the frame after the leg before reached its goal\n"
                                 "person legs:" +
                                 personLegs +
                                 " (the others are the autopilot's, found by its search)");
            out.close();
            if (!out)
                written = cannotWrite(path);
        }
    }
    return status != 0 ? status : written ? 0 : 3;
}

/// Draws pictures of each level's replay with `draw` into the folder `dir`, each level from a
/// fresh start; `draw` is given the replay and its file, and tells whether it reached every goal
/// of the route. A folder that cannot be made is told before anything is played.
using DrawLevel =
    std::function<bool(harness::FrameDriver&, int level, const Replay&, const std::string&)>;
int drawLevels(const Options& options, const std::string& dir, const DrawLevel& draw) {
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made) {
        cannotWrite(dir + ": " + made.message());
        return 3;
    }
    harness::FrameDriver driver;
    driver.setPresenting(false);
    int status = 0;
    for (const int level : options.levels) {
        const std::string path = forLevel(options.replay, level);
        const std::optional<Replay> replay = loadReplay(path);
        if (!replay)
            return 2;
        bool reached = false;
        try {
            reached = draw(driver, level, *replay, path);
        } catch (const CannotWrite& failure) {
            cannotWrite(failure.what());
            return 3;
        }
        if (!reached) {
            std::cerr << "level " << level
                      << ": the replay does not reach every goal of the route in order\n";
            status = 1;
        }
    }
    return status;
}

/// Draws the frames of the animated walkthrough from each level's (person) replay.
int personFrames(const Options& options) {
    return drawLevels(
        options, options.personFrames,
        [&](harness::FrameDriver& driver, int level, const Replay&, const std::string& path) {
            const std::optional<PersonRoute> route = readPersonRoute(driver, level, path);
            return route &&
                   drawPersonFrames(driver, *route, options.personFrames, GifWidth, 2, std::cout);
        });
}

/// Draws the walkthrough's pictures from the replays.
int walkthrough(const Options& options) {
    return drawLevels(
        options, options.walkthrough,
        [&](harness::FrameDriver& driver, int level, const Replay& replay, const std::string&) {
            return drawWalkthrough(driver, level, replay, options.walkthrough, std::cout);
        });
}

SearchBudget budgetOf(const Options& options) {
    return {options.seed, options.trialsPerLeg, options.legs};
}

/// The replay of each level to be played, in order; nothing when one does not read.
std::optional<std::vector<Replay>> loadReplays(const Options& options) {
    std::vector<Replay> replays;
    for (const int level : options.levels) {
        std::optional<Replay> replay = loadReplay(forLevel(options.replay, level));
        if (!replay)
            return std::nullopt;
        replays.push_back(std::move(*replay));
    }
    return replays;
}

int run(const Options& options, const std::vector<Replay>& replays, TrialPool& trials) {
    // One game from the start, as a person would play it. Each level's moves are decided (or
    // read) when the level comes; a search plays on games of its own meanwhile.
    // A watched window looks as the player's does.
    harness::FrameDriver driver(true, options.watch,
                                options.watch ? harness::FrameDriver::Antialiasing::AsPlayer
                                              : harness::FrameDriver::Antialiasing::Off);
    startLevel(driver, options.levels.front());
    std::vector<int> completed;
    bool written = true;
    for (std::size_t i = 0; i < options.levels.size(); ++i) {
        const int level = options.levels[i];
        if (!sceneIsLevel(driver.game(), level)) {
            std::cerr << "level " << level << " did not follow\n";
            break;
        }
        const Replay replay =
            options.search ? searchReplay(trials, level, budgetOf(options), std::cerr) : replays[i];
        LevelMap map;
        sf::Clock clock;
        const LevelProof result = proveLevel(
            driver, trials, level, replay, budgetOf(options), std::cout, std::cerr,
            frameHook(driver.game(), options.watch, options.map.empty() ? nullptr : &map, clock));
        if (!options.map.empty() && map.captured()) {
            const std::string path = forLevel(options.map, level);
            if (!map.compose(result.path, result.pickups).saveToFile(path))
                written = cannotWrite(path);
        }
        if (!options.record.empty()) {
            const std::string path = forLevel(options.record, level);
            // Binary: the same bytes on every system, no carriage returns on Windows.
            std::ofstream out(path, std::ios::binary);
            harness::writeReplay(out, result.played,
                                 "zorvane-autoplay replay of level " + std::to_string(level) +
                                     ": frame, event, key; one frame is 1/60 s");
            out.close();
            if (!out)
                written = cannotWrite(path);
        }
        if (!result.completed()) {
            std::cout << "level " << level << " not completed: " << result.pickups.size()
                      << " keys, " << result.deaths << " deaths\n";
            break;
        }
        std::cout << "level " << level << " completed: " << result.run.frames << " frames, "
                  << result.pickups.size() << " keys, " << result.deaths << " deaths" << std::endl;
        // The exit's switch to the next level happens at the start of the next frame, which is
        // that level's first: the next level's replay (or the check below) plays it.
        completed.push_back(level);
    }
    if (completed.size() == options.levels.size() && completed.back() == levelCount() &&
        options.levels.size() > 1) {
        // The last level leads back to a fresh first one.
        driver.frame();
        if (!sceneIsLevel(driver.game(), 1)) {
            std::cerr << "level " << levelCount() << " did not lead back to level 1\n";
            completed.pop_back();
        }
    }
    if (completed.size() != options.levels.size())
        return 1;
    if (!written)
        return 3;
    std::cout << "completed:";
    for (std::size_t i = 0; i < completed.size(); ++i)
        std::cout << (i ? ", " : " ") << "level " << completed[i];
    std::cout << std::endl;
    return 0;
}

} // namespace

} // namespace gx::autoplay

int main(int argc, char** argv) {
    const auto parsed = gx::autoplay::parse(argc, argv);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const auto* options = &std::get<gx::autoplay::Options>(parsed);
    if (!options->walkthrough.empty() || !options->personFrames.empty()) {
        const gx::harness::DisplayConnection display;
        if (const auto problem = display.problem()) {
            std::cerr << *problem << '\n';
            return 2;
        }
        return options->personFrames.empty() ? gx::autoplay::walkthrough(*options)
                                             : gx::autoplay::personFrames(*options);
    }
    if (options->personRate || options->personSearch) {
        try {
            // The workers start before this process touches the display.
            gx::autoplay::PersonPool pool(options->jobs);
            // The autopilot's search finishes a route where a leg cannot be searched for a
            // person; its workers too start before the display.
            gx::autoplay::TrialPool trials(options->personSearch ? options->jobs : 0);
            const gx::harness::DisplayConnection display;
            if (const auto problem = display.problem()) {
                std::cerr << *problem << '\n';
                return 2;
            }
            return options->personSearch ? gx::autoplay::personSearch(*options, pool, trials)
                                         : gx::autoplay::personRate(*options, pool);
        } catch (const std::exception& failure) {
            std::cerr << "zorvane-autoplay: " << failure.what() << '\n';
            return 1;
        }
    }
    // Every replay is read before anything is played: a file that does not read is the
    // caller's mistake, told in one line, not a level that was not completed.
    std::vector<gx::autoplay::Replay> replays;
    if (!options->search) {
        auto read = gx::autoplay::loadReplays(*options);
        if (!read)
            return 2;
        replays = std::move(*read);
    }
    try {
        // The search's workers start before this process touches the display (see TrialPool).
        // Replays need them too, for a level whose replay drifted on this build.
        gx::autoplay::TrialPool trials(options->jobs);
        // Held for the whole run: the tool opens and closes several windows.
        const gx::harness::DisplayConnection display;
        if (const auto problem = display.problem()) {
            std::cerr << *problem << '\n';
            return 2;
        }
        return gx::autoplay::run(*options, replays, trials);
    } catch (const std::exception& failure) {
        // A search worker that died, or a frame that threw: said, not aborted on.
        std::cerr << "zorvane-autoplay: " << failure.what() << '\n';
        return 1;
    }
}
