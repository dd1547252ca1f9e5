// Pictures a level as the game draws it:
//
//     zorvane-level-shot LEVEL FILE.png [FRAMES]
//     zorvane-level-shot LEVEL FILE.png --replay REPLAY --frame FRAMES
//
// Runs the real game (through FrameDriver, at 60 frames per second of game time) in the level
// for FRAMES frames (default 60), with no input or playing a replay of that level from its first
// frame, then draws the scene once more with the game's own drawing code, through the camera's
// view, into an 800 x 600 picture and writes it as PNG. The binary always starts in Level 1;
// this is how the second level is reached without playing it from the first.
// Run it from build/ (the textures are read from ../Assets) on an X display.

#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"
#include "levels/LevelRegistry.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

const char* const Usage =
    "usage: zorvane-level-shot LEVEL FILE.png [FRAMES]\n"
    "       zorvane-level-shot LEVEL FILE.png --replay REPLAY --frame FRAMES\n";

/// Ten hours of game time: more than any replay or look needs.
constexpr int MaxFrames = 60 * 60 * 60 * 10;

/// The whole text as a number from `low` to `high`; nothing for anything else.
std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

struct Options {
    int level = 1;
    std::string picture;
    int frames = 60;
    std::string replay;
};

/// Fills the options, or prints one line saying what is wrong and returns false.
bool parse(int argc, char** argv, Options& options) {
    if (argc < 3) {
        std::fputs(Usage, stderr);
        return false;
    }
    const std::optional<int> level = number(argv[1], 1, gx::levelCount());
    if (!level) {
        std::fprintf(stderr, "zorvane-level-shot: no level '%s': 1 to %d\n", argv[1],
                     gx::levelCount());
        return false;
    }
    options.level = *level;
    options.picture = argv[2];
    bool frameGiven = false;
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool flag = arg == "--replay" || arg == "--frame";
        if (flag && i + 1 >= argc) {
            std::fprintf(stderr, "zorvane-level-shot: %s needs a value\n", argv[i]);
            return false;
        }
        std::string_view framesText;
        if (arg == "--replay") {
            options.replay = argv[++i];
            continue;
        }
        if (arg == "--frame") {
            framesText = argv[++i];
        } else if (i == 3 && !arg.starts_with("--")) {
            framesText = arg;
        } else {
            std::fprintf(stderr, "zorvane-level-shot: unknown argument '%s'\n", argv[i]);
            return false;
        }
        if (frameGiven) {
            std::fprintf(stderr, "zorvane-level-shot: the frames are given twice\n");
            return false;
        }
        const std::optional<int> frames = number(framesText, 1, MaxFrames);
        if (!frames) {
            std::fprintf(stderr, "zorvane-level-shot: frames '%.*s': one number, 1 to %d\n",
                         static_cast<int>(framesText.size()), framesText.data(), MaxFrames);
            return false;
        }
        options.frames = *frames;
        frameGiven = true;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    gx::harness::Replay replay;
    if (!options.replay.empty()) {
        std::ifstream in(options.replay);
        if (!in) {
            std::fprintf(stderr, "zorvane-level-shot: cannot read %s\n", options.replay.c_str());
            return 2;
        }
        try {
            replay = gx::harness::readReplay(in);
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "zorvane-level-shot: %s: %s\n", options.replay.c_str(),
                         error.what());
            return 2;
        }
    }

    // Opening a display only to look would let a virtual one reset before the game's window
    // connects; the driver itself refuses to start without one.
    std::unique_ptr<gx::FrameDriver> driverPtr;
    try {
        driverPtr = std::make_unique<gx::FrameDriver>();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "zorvane-level-shot: %s\n", error.what());
        return 1;
    }
    gx::FrameDriver& driver = *driverPtr;
    gx::Game& game = driver.game();
    game.setScene(gx::makeLevel(game, options.level));
    if (options.replay.empty()) {
        driver.frames(options.frames);
    } else {
        gx::harness::LevelWatch watch(game);
        const gx::harness::LevelRun run = gx::harness::playReplay(
            driver, replay, watch,
            [&options](int frame, gx::harness::Outcome) { return frame + 1 < options.frames; });
        if (run.frames < options.frames) {
            std::fprintf(stderr, "zorvane-level-shot: the level ended after %d frames\n",
                         run.frames);
            return 1;
        }
    }

    // The camera has set the window's view on the ball; the picture uses the same one.
    const sf::RenderWindow& window = game.getWindow();
    sf::RenderTexture picture;
    if (!picture.create(window.getSize().x, window.getSize().y))
        return 1;
    picture.setView(window.getView());
    picture.draw(*game.getScene());
    picture.display();
    if (!picture.getTexture().copyToImage().saveToFile(options.picture))
        return 1;
    return 0;
}
