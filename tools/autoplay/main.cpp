// zorvane-autoplay: plays the game's levels through the game's own input, as a person would
// with the keyboard, and proves each level can be completed. See the README, "Proof of play".

#include "LevelMap.hpp"
#include "Moves.hpp"
#include "ProveLevel.hpp"
#include "Search.hpp"
#include "SearchReplay.hpp"
#include "Walkthrough.hpp"
#include "app/Platform.hpp"
#include "harness/CommandLine.hpp"
#include "harness/DisplayConnection.hpp"
#include "harness/Quote.hpp"
#include "levels/LevelRegistry.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace gx::autoplay {

namespace {

const char* const Usage =
    "usage: zorvane-autoplay [--level 1|2|both] [--watch] [--search] [--replay FILE]\n"
    "                        [--record FILE] [--map FILE] [--seed N] [--jobs N]\n"
    "                        [--trials N] [--legs N] [--walkthrough DIR]\n"
    "Plays the levels through the game's own input and prints one line per completed level.\n"
    "  --level     which level to play (default: both, level 1 then level 2)\n"
    "  --watch     play at 60 frames per second in a visible window\n"
    "  --search    find the moves by searching instead of playing recorded replays\n"
    "  --replay    the replay to play (default: this system's, ../tests/replays/level{level}.txt\n"
    "              on Linux, ../tests/replays/windows/level{level}.txt on Windows)\n"
    "  --record    write what was played as a replay\n"
    "  --map       write a map of each level played, with the path and the keys in order\n"
    "  --seed      seed of the search (default 1)\n"
    "  --jobs      games the search plays at once, each in a process of its own (default 4;\n"
    "              on Windows always one, in this process)\n"
    "  --trials    most trials the search spends on one leg of a route (default 480)\n"
    "  --legs      search only the first N legs of each route, then play what was found\n"
    "  --walkthrough  play the replays and draw a map of each leg of the route into DIR\n"
    "In file names, {level} stands for the level's number; it is needed when both levels\n"
    "are played. A replay whose checks show that it drifted on this build, and that does not\n"
    "complete its level, is replaced by a search (with --seed, --jobs and --trials), and\n"
    "where that search gets stuck, by further ones with the seeds after it and more trials\n"
    "(8 searches at most; none starts after 10 minutes), each told in one line.\n"
    "Exits 0 when every level was completed, 1 when one was not, 2 for a wrong argument,\n"
    "a replay file that does not read or a display it cannot play on, 3 when a file it was\n"
    "asked to write (--record, --map, --walkthrough) could not be written.\n";

const std::string DefaultReplays =
    std::string("../tests/") + harness::ReplayFolder + "/level{level}.txt";

// Bounds of the search's numbers: far beyond any use, small enough for what they size.
constexpr int MaxJobs = 256;
constexpr int MaxTrialsPerLeg = 1000000;
constexpr int MaxLegs = 1000;

struct Options {
    std::vector<int> levels{1, 2};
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
    line.oneOf("level", level, {"1", "2", "both"})
        .flag("watch", options.watch)
        .flag("search", options.search)
        .text("replay", options.replay)
        .text("record", options.record)
        .text("map", options.map)
        .text("walkthrough", options.walkthrough)
        .number("seed", options.seed)
        .number("jobs", options.jobs, 0, MaxJobs)
        .number("trials", options.trialsPerLeg, 1, MaxTrialsPerLeg)
        .number("legs", options.legs, 0, MaxLegs);
    if (const auto status = line.parse(argc, argv))
        return *status;
    if (level != "both")
        options.levels = {level == "1" ? 1 : 2};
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
        sf::Event event;
        while (game.getWindow().pollEvent(event))
            if (event.type == sf::Event::Closed)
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

/// Draws the walkthrough's pictures from the replays, each level from a fresh start.
int walkthrough(const Options& options) {
    FrameDriver driver;
    driver.setPresenting(false);
    int status = 0;
    for (const int level : options.levels) {
        const std::optional<Replay> replay = loadReplay(forLevel(options.replay, level));
        if (!replay)
            return 2;
        bool reached = false;
        try {
            reached = drawWalkthrough(driver, level, *replay, options.walkthrough, std::cout);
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
    FrameDriver driver(true, options.watch,
                       options.watch ? FrameDriver::Antialiasing::AsPlayer
                                     : FrameDriver::Antialiasing::Off);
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
            std::ofstream out(path);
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
    if (completed.size() == options.levels.size() && completed.back() == 2 &&
        options.levels.size() > 1) {
        // Level 2 leads back to a fresh level 1.
        driver.frame();
        if (!sceneIsLevel(driver.game(), 1)) {
            std::cerr << "level 2 did not lead back to level 1\n";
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
    if (!options->walkthrough.empty()) {
        const gx::DisplayConnection display;
        if (!display) {
            std::cerr << "zorvane-autoplay: no X display (run under xvfb-run -a)\n";
            return 2;
        }
        if (const auto problem = gx::displayProblem()) {
            std::cerr << *problem << '\n';
            return 2;
        }
        return gx::autoplay::walkthrough(*options);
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
        const gx::DisplayConnection display;
        if (!display) {
            std::cerr << "zorvane-autoplay: no X display (run under xvfb-run -a)\n";
            return 2;
        }
        if (const auto problem = gx::displayProblem()) {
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
