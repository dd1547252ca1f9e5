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

#include "app/SfmlCompat.hpp"
#include "cli/CommandLine.hpp"
#include "cli/Quote.hpp"
#include "cli/Status.hpp"
#include "harness/DisplayConnection.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"
#include "levels/LevelRegistry.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

const char* const Usage =
    "usage: zorvane-level-shot LEVEL FILE.png [FRAMES]\n"
    "       zorvane-level-shot LEVEL FILE.png --replay REPLAY --frame FRAMES\n"
    "Pictures level LEVEL after FRAMES frames (default 60), with no input or playing REPLAY,\n"
    "as the game draws it.\n";

/// Ten hours of game time: more than any replay or look needs.
constexpr int MaxFrames = 60 * 60 * 60 * 10;

struct Options {
    int level = 1;
    std::string picture;
    int frames = 60;
    std::string replay;
};

/// The options, or the status to exit with at once (after --help or a bad argument).
std::variant<Options, int> parse(int argc, char** argv) {
    Options options;
    int framesGiven = 0, frameOption = 0;
    gx::cli::CommandLine line("zorvane-level-shot", Usage);
    line.positional("LEVEL", options.level, 1, gx::levelCount())
        .positional("FILE", options.picture)
        .positional("FRAMES", framesGiven, 1, MaxFrames, false)
        .readableFile("replay", options.replay)
        .number("frame", frameOption, 1, MaxFrames);
    if (const auto status = line.parse(argc, argv))
        return *status;
    if (framesGiven && frameOption)
        return line.fail("the frames are given twice");
    if (framesGiven || frameOption)
        options.frames = framesGiven ? framesGiven : frameOption;
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const auto parsed = parse(argc, argv);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Options& options = std::get<Options>(parsed);
    gx::harness::Replay replay;
    if (!options.replay.empty()) {
        try {
            replay = gx::harness::readReplayFile(options.replay);
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "zorvane-level-shot: %s\n", error.what());
            return gx::cli::BadUsage;
        }
    }

    // Held to the end: a display opened only to look would let a virtual one reset before the
    // game's window connects.
    const gx::harness::DisplayConnection display;
    if (const auto problem = display.problem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return gx::cli::NoDisplay;
    }
    std::unique_ptr<gx::harness::FrameDriver> driverPtr;
    try {
        driverPtr = std::make_unique<gx::harness::FrameDriver>();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "zorvane-level-shot: %s\n", error.what());
        return 1;
    }
    gx::harness::FrameDriver& driver = *driverPtr;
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
    if (!gx::compat::resize(picture, window.getSize()))
        return 1;
    picture.setView(window.getView());
    picture.draw(*game.getScene());
    picture.display();
    if (!picture.getTexture().copyToImage().saveToFile(options.picture)) {
        std::fprintf(stderr, "zorvane-level-shot: cannot write %s\n",
                     gx::cli::printable(options.picture, std::string::npos).c_str());
        return gx::cli::CannotWrite;
    }
    return 0;
}
