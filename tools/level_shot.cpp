// Pictures a level as the game draws it: zorvane-level-shot LEVEL FILE.png [FRAMES]
//
// Runs the real game (through FrameDriver, at 60 frames per second of game time, no input) in
// level 1 or 2 for FRAMES frames (default 60), then draws the scene once more with the game's
// own drawing code, through the camera's view, into an 800 x 600 picture and writes it as PNG.
// The binary always starts in Level 1; this is how the second level is reached without playing.
// Run it from build/ (the textures are read from ../Assets) on an X display.

#include "harness/CommandLine.hpp"
#include "harness/FrameDriver.hpp"
#include "levels/LevelRegistry.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
/// An hour of game time: more than any picture needs.
constexpr int MaxFrames = 216000;
} // namespace

int main(int argc, char** argv) {
    int level = 1;
    std::string file;
    int frames = 60;
    gx::cli::CommandLine line("zorvane-level-shot",
                              "usage: zorvane-level-shot LEVEL FILE.png [FRAMES]\n"
                              "Pictures level LEVEL after FRAMES frames (default 60) as the game "
                              "draws it.\n");
    line.positional("LEVEL", level, 1, gx::levelCount())
        .positional("FILE", file)
        .positional("FRAMES", frames, 1, MaxFrames, false);
    if (const auto status = line.parse(argc, argv))
        return *status;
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
    game.setScene(gx::makeLevel(game, level));
    driver.frames(frames);

    // The camera has set the window's view on the ball; the picture uses the same one.
    const sf::RenderWindow& window = game.getWindow();
    sf::RenderTexture picture;
    if (!picture.create(window.getSize().x, window.getSize().y))
        return 1;
    picture.setView(window.getView());
    picture.draw(*game.getScene());
    picture.display();
    if (!picture.getTexture().copyToImage().saveToFile(file))
        return 1;
    return 0;
}
