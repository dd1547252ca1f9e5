// zorvane-autoplay: plays the game's levels through the game's own input, as a person would
// with the keyboard, and proves each level can be completed. See the README, "Proof of play".

#include "LevelMap.hpp"
#include "Moves.hpp"
#include "Search.hpp"
#include "SearchReplay.hpp"
#include "Walkthrough.hpp"
#include "harness/CommandLine.hpp"
#include "harness/DisplayConnection.hpp"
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
    "  --replay    the replay to play (default: ../tests/replays/level{level}.txt)\n"
    "  --record    write what was played as a replay\n"
    "  --map       write a map of each level played, with the path and the keys in order\n"
    "  --seed      seed of the search (default 1)\n"
    "  --jobs      games the search plays at once, each in a process of its own (default 4;\n"
    "              on Windows they are played one after another in this process)\n"
    "  --trials    most trials the search spends on one leg of a route (default 480)\n"
    "  --legs      search only the first N legs of each route, then play what was found\n"
    "  --walkthrough  play the replays and draw a map of each leg of the route into DIR\n"
    "In file names, {level} stands for the level's number; it is needed when both levels\n"
    "are played. A replay whose checks show that it drifted on this build, and that does not\n"
    "complete its level, is replaced by a search (with --seed, --jobs and --trials).\n"
    "Exits 0 when every level was completed, 1 when one was not, 2 for a wrong argument or\n"
    "a replay file that does not read.\n";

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
                return line.fail("with both levels, file names need {level}: " + *name);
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

struct LevelResult {
    bool completed = false;
    int frames = 0;
    int deaths = 0;
    std::vector<Pickup> pickups;
    std::vector<b2Vec2> path;
    int driftFrame = -1;
    Replay played;
};

/// Plays one level, as `playReplay` does, at 60 frames per second when watched, and draws
/// the level for its map after the first frame, while keys and doors are still in place.
LevelResult playLevel(FrameDriver& driver, const Replay& replay, bool watch, LevelMap* map) {
    Game& game = driver.game();
    LevelWatch watcher(game);
    sf::Clock clock;
    const LevelRun run = harness::playReplay(driver, replay, watcher, [&](int frame, Outcome) {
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
    });
    LevelResult result;
    result.completed = run.outcome == Outcome::Finished && watcher.keysLeftAtFinish == 0 &&
                       watcher.closedDoorsAtFinish == 0;
    result.frames = run.frames;
    result.deaths = watcher.deaths;
    result.pickups = watcher.pickups;
    result.path = watcher.path;
    result.driftFrame = run.driftFrame;
    for (const ReplayEvent& e : replay.events)
        if (e.frame < run.frames)
            result.played.events.push_back(e);
    result.played.checks = run.checks;
    result.played.endFrame = run.outcome == Outcome::Finished ? run.frames - 1 : -1;
    return result;
}

/// Whether the level is the one being played: the current scene, or the one the game switches
/// to at the start of the next frame.
bool sceneIsLevel(const Game& game, int level) {
    const Scene* scene = game.getPendingScene() ? game.getPendingScene() : game.getScene();
    return levelNumber(scene) == level;
}

/// Draws the walkthrough's pictures from the replays, each level from a fresh start.
int walkthrough(const Options& options) {
    FrameDriver driver;
    driver.setPresenting(false);
    int status = 0;
    for (const int level : options.levels) {
        const std::optional<Replay> replay = loadReplay(forLevel(options.replay, level));
        if (!replay)
            return 1;
        if (!drawWalkthrough(driver, level, *replay, options.walkthrough, std::cout)) {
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
    for (std::size_t i = 0; i < options.levels.size(); ++i) {
        const int level = options.levels[i];
        if (!sceneIsLevel(driver.game(), level)) {
            std::cerr << "level " << level << " did not follow\n";
            break;
        }
        const Replay replay =
            options.search ? searchReplay(trials, level, budgetOf(options), std::cerr) : replays[i];
        LevelMap map;
        LevelResult result =
            playLevel(driver, replay, options.watch, options.map.empty() ? nullptr : &map);
        if (!result.completed && result.driftFrame >= 0) {
            // This build's arithmetic took the ball off the recorded path: the replay proves
            // nothing here either way, so the level is proved afresh by searching it here.
            std::cout << "level " << level << ": replay drifted at frame " << result.driftFrame
                      << " on this build; searching the level on this build" << std::endl;
            startLevel(driver, level);
            const Replay found = searchReplay(trials, level, budgetOf(options), std::cerr);
            result = playLevel(driver, found, options.watch, options.map.empty() ? nullptr : &map);
        }
        if (!options.map.empty() && map.captured()) {
            const std::string path = forLevel(options.map, level);
            if (!map.compose(result.path, result.pickups).saveToFile(path))
                std::cerr << "zorvane-autoplay: cannot write " << path << '\n';
        }
        if (!options.record.empty()) {
            const std::string path = forLevel(options.record, level);
            // Binary: the same bytes on every system, no carriage returns on Windows.
            std::ofstream out(path, std::ios::binary);
            harness::writeReplay(out, result.played,
                                 "zorvane-autoplay replay of level " + std::to_string(level) +
                                     ": frame, event, key; one frame is 1/60 s");
            if (!out)
                std::cerr << "zorvane-autoplay: cannot write " << path << '\n';
        }
        if (!result.completed) {
            std::cout << "level " << level << " not completed: " << result.pickups.size()
                      << " keys, " << result.deaths << " deaths\n";
            break;
        }
        std::cout << "level " << level << " completed: " << result.frames << " frames, "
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
        return gx::autoplay::run(*options, replays, trials);
    } catch (const std::exception& failure) {
        // A search worker that died, or a frame that threw: said, not aborted on.
        std::cerr << "zorvane-autoplay: " << failure.what() << '\n';
        return 1;
    }
}
