// zorvane-autoplay: plays the game's levels through the game's own input, as a person would
// with the keyboard, and proves each level can be completed. See the README, "Proof of play".

#include "LevelMap.hpp"
#include "Moves.hpp"
#include "Search.hpp"
#include "harness/DisplayConnection.hpp"
#include "levels/LevelRegistry.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace gx::autoplay {

namespace {

const char* const Usage =
    "usage: zorvane-autoplay [--level 1|2|both] [--watch] [--search] [--replay FILE]\n"
    "                        [--record FILE] [--map FILE] [--seed N] [--jobs N]\n"
    "                        [--trials N] [--legs N]\n"
    "Plays the levels through the game's own input and prints one line per completed level.\n"
    "  --level     which level to play (default: both, level 1 then level 2)\n"
    "  --watch     play at 60 frames per second in a visible window\n"
    "  --search    find the moves by searching instead of playing recorded replays\n"
    "  --replay    the replay to play (default: ../tests/replays/level{level}.txt)\n"
    "  --record    write what was played as a replay\n"
    "  --map       write a map of each level played, with the path and the keys in order\n"
    "  --seed      seed of the search (default 1)\n"
    "  --jobs      games the search plays at once, each in a process of its own (default 4)\n"
    "  --trials    most trials the search spends on one leg of a route (default 480)\n"
    "  --legs      search only the first N legs of each route, then play what was found\n"
    "In file names, {level} stands for the level's number; it is needed when both levels\n"
    "are played.\n";

const char* const DefaultReplays = "../tests/replays/level{level}.txt";

struct Options {
    std::vector<int> levels{1, 2};
    bool watch = false;
    bool search = false;
    std::string replay = DefaultReplays;
    std::string record;
    std::string map;
    std::uint32_t seed = 1;
    int jobs = 4;
    int trialsPerLeg = 480;
    int legs = 1000;
};

std::string forLevel(std::string pattern, int level) {
    const std::string marker = "{level}";
    for (auto at = pattern.find(marker); at != std::string::npos; at = pattern.find(marker))
        pattern.replace(at, marker.size(), std::to_string(level));
    return pattern;
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--search") {
            options.search = true;
        } else if (arg == "--level" && hasValue) {
            const std::string value = argv[++i];
            if (value == "1" || value == "2")
                options.levels = {std::stoi(value)};
            else if (value == "both")
                options.levels = {1, 2};
            else
                return std::nullopt;
        } else if (arg == "--replay" && hasValue) {
            options.replay = argv[++i];
        } else if (arg == "--record" && hasValue) {
            options.record = argv[++i];
        } else if (arg == "--map" && hasValue) {
            options.map = argv[++i];
        } else if (arg == "--jobs" && hasValue) {
            options.jobs = std::max(0, std::stoi(argv[++i]));
        } else if (arg == "--trials" && hasValue) {
            options.trialsPerLeg = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--legs" && hasValue) {
            options.legs = std::max(0, std::stoi(argv[++i]));
        } else if (arg == "--seed" && hasValue) {
            options.seed = static_cast<std::uint32_t>(std::stoul(argv[++i]));
        } else {
            return std::nullopt;
        }
    }
    if (options.levels.size() > 1)
        for (const std::string* name : {&options.replay, &options.record, &options.map})
            if (!name->empty() && name->find("{level}") == std::string::npos) {
                std::cerr << "zorvane-autoplay: with both levels, file names need {level}: "
                          << *name << '\n';
                return std::nullopt;
            }
    return options;
}

std::optional<Replay> loadReplay(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "zorvane-autoplay: cannot read " << path << '\n';
        return std::nullopt;
    }
    return harness::readReplay(in);
}

/// Finds the moves of a level by search in games of its own, on a hidden window.
/// When the search gets stuck, what it found up to there is played, so that its map shows how
/// far it came.
std::optional<Replay> searchLevel(TrialPool& trials, int level, const Options& options) {
    Search search(trials, level, options.seed, std::cerr);
    const Search::Found found = search.run(options.trialsPerLeg, options.legs);
    const Search::Stats& stats = search.getStats();
    std::cerr << "level " << level << " search: " << stats.trials << " trials, " << stats.deaths
              << " of them died" << std::endl;
    // Hops were decided from the ball's state while playing; the replay holds the taps of Jump
    // they became.
    const Moves played = trials.resolve(level, found.moves);
    const int frames = static_cast<int>(played.size());
    return toReplay(played, found.complete ? frames - 1 : -1);
}

struct LevelResult {
    bool completed = false;
    int frames = 0;
    int deaths = 0;
    std::vector<Pickup> pickups;
    std::vector<b2Vec2> path;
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
    for (const ReplayEvent& e : replay.events)
        if (e.frame < run.frames)
            result.played.events.push_back(e);
    result.played.endFrame = run.outcome == Outcome::Finished ? run.frames - 1 : -1;
    return result;
}

/// Whether the level is the one being played: the current scene, or the one the game switches
/// to at the start of the next frame.
bool sceneIsLevel(const Game& game, int level) {
    const Scene* scene = game.getPendingScene() ? game.getPendingScene() : game.getScene();
    return levelNumber(scene) == level;
}

int run(const Options& options, TrialPool* trials) {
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
        const std::optional<Replay> replay = options.search
                                                 ? searchLevel(*trials, level, options)
                                                 : loadReplay(forLevel(options.replay, level));
        if (!replay) {
            std::cout << "level " << level << " not played: nothing to play" << std::endl;
            break;
        }
        LevelMap map;
        const LevelResult result =
            playLevel(driver, *replay, options.watch, options.map.empty() ? nullptr : &map);
        if (!options.map.empty() && map.captured()) {
            const std::string path = forLevel(options.map, level);
            if (!map.compose(result.path, result.pickups).saveToFile(path))
                std::cerr << "zorvane-autoplay: cannot write " << path << '\n';
        }
        if (!options.record.empty()) {
            const std::string path = forLevel(options.record, level);
            std::ofstream out(path);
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
    const auto options = gx::autoplay::parse(argc, argv);
    if (!options) {
        std::cerr << gx::autoplay::Usage;
        return 2;
    }
    // The search's workers start before this process touches the display (see TrialPool).
    std::unique_ptr<gx::autoplay::TrialPool> trials;
    if (options->search)
        trials = std::make_unique<gx::autoplay::TrialPool>(options->jobs);
    // Held for the whole run: the tool opens and closes several windows.
    const gx::DisplayConnection display;
    if (!display) {
        std::cerr << "zorvane-autoplay: no X display (run under xvfb-run -a)\n";
        return 2;
    }
    return gx::autoplay::run(*options, trials.get());
}
