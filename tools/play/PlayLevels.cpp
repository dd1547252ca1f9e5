#include "PlayLevels.hpp"

#include "app/SfmlCompat.hpp"
#include "cli/Quote.hpp"
#include "cli/Status.hpp"
#include "harness/DisplayConnection.hpp"
#include "levels/LevelRegistry.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace gx::play {

std::vector<int> everyLevel() {
    std::vector<int> numbers;
    for (int number = 1; number <= levelCount(); ++number)
        numbers.push_back(number);
    return numbers;
}

std::vector<std::string> levelWords() {
    std::vector<std::string> words;
    for (const int number : everyLevel())
        words.push_back(std::to_string(number));
    words.push_back("both");
    return words;
}

std::vector<int> levelsNamed(const std::string& word) {
    return word == "both" ? everyLevel() : std::vector<int>{std::stoi(word)};
}

std::string forLevel(std::string pattern, int level) {
    const std::string marker = "{level}";
    for (auto at = pattern.find(marker); at != std::string::npos; at = pattern.find(marker))
        pattern.replace(at, marker.size(), std::to_string(level));
    return pattern;
}

std::optional<std::string> namesClash(const std::vector<int>& levels,
                                      const std::vector<const std::string*>& names) {
    if (levels.size() > 1)
        for (const std::string* name : names)
            if (!name->empty() && name->find("{level}") == std::string::npos)
                return "with both levels, file names need {level}: " + cli::printable(*name);
    return std::nullopt;
}

bool cannotWrite(const std::string& tool, const std::string& path) {
    std::cerr << tool << ": cannot write " << cli::printable(path, std::string::npos) << '\n';
    return false;
}

std::optional<Replay> loadReplay(const std::string& tool, const std::string& path) {
    try {
        return harness::readReplayFile(path);
    } catch (const std::runtime_error& failure) {
        std::cerr << tool << ": " << failure.what() << '\n';
        return std::nullopt;
    }
}

bool writeReplayFile(const std::string& path, const Replay& replay, int level) {
    // Binary: the same bytes on every system, no carriage returns on Windows.
    std::ofstream out(path, std::ios::binary);
    harness::writeReplay(out, replay,
                         "KPLX Zorvane replay of level " + std::to_string(level) +
                             ": frame, event, key; one frame is 1/60 s");
    out.close();
    return static_cast<bool>(out);
}

bool displayUsable() {
    // Held to the end of the process: the tools open and close several windows, and a virtual
    // display whose last client leaves may reset before the next one connects.
    static const harness::DisplayConnection display;
    if (const auto problem = display.problem()) {
        std::cerr << *problem << '\n';
        return false;
    }
    return true;
}

namespace {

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

std::unique_ptr<harness::FrameDriver> gameFor(const LevelsPlay& play) {
    // A watched window looks as the player's does.
    return std::make_unique<harness::FrameDriver>(true, play.watch,
                                                  play.watch
                                                      ? harness::FrameDriver::Antialiasing::AsPlayer
                                                      : harness::FrameDriver::Antialiasing::Off);
}

void tellCompleted(const std::vector<int>& completed) {
    std::cout << "completed:";
    for (std::size_t i = 0; i < completed.size(); ++i)
        std::cout << (i ? ", " : " ") << "level " << completed[i];
    std::cout << std::endl;
}

} // namespace

int playLevels(const LevelsPlay& play) {
    const auto driver = gameFor(play);
    startLevel(*driver, play.levels.front());
    std::vector<int> completed;
    bool written = true;
    for (const int level : play.levels) {
        if (!sceneIsLevel(driver->game(), level)) {
            std::cerr << "level " << level << " did not follow\n";
            break;
        }
        // Decided (or read) when the level comes; a search plays on games of its own meanwhile.
        const Replay replay = play.replayOf(level);
        LevelMap map;
        sf::Clock clock;
        const LevelProof result =
            proveLevel(*driver, play.fallback, level, replay, play.budget, std::cout, std::cerr,
                       frameHook(driver->game(), play.watch, play.map ? &map : nullptr, clock));
        written = play.afterLevel(level, result, map) && written;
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
    if (completed == everyLevel()) {
        // The last level leads back to a fresh first one.
        driver->frame();
        if (!sceneIsLevel(driver->game(), 1)) {
            std::cerr << "level " << levelCount() << " did not lead back to level 1\n";
            completed.pop_back();
        }
    }
    if (completed.size() != play.levels.size())
        return cli::Failed;
    if (!written)
        return cli::CannotWrite;
    tellCompleted(completed);
    return cli::Success;
}

} // namespace gx::play
