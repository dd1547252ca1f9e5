// Pictures a level as the game draws it: zorvane-level-shot LEVEL FILE.png [FRAMES]
//
// Runs the real game (through FrameDriver, at 60 frames per second of game time, no input) in
// level 1 or 2 for FRAMES frames (default 60), then draws the scene once more with the game's
// own drawing code, through the camera's view, into an 800 x 600 picture and writes it as PNG.
// The binary always starts in Level 1; this is how the second level is reached without playing.
// Run it from build/ (the textures are read from ../Assets) on an X display.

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

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: zorvane-level-shot 1|2 FILE.png [FRAMES]\n");
        return 2;
    }
    const std::string level = argv[1];
    const int frames = argc == 4 ? std::atoi(argv[3]) : 60;
    if ((level != "1" && level != "2") || frames < 1) {
        std::fprintf(stderr, "zorvane-level-shot: level 1 or 2, at least one frame\n");
        return 2;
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
    game.setScene(gx::makeLevel(game, level == "1" ? 1 : 2));
    driver.frames(frames);

    // The camera has set the window's view on the ball; the picture uses the same one.
    const sf::RenderWindow& window = game.getWindow();
    sf::RenderTexture picture;
    if (!picture.create(window.getSize().x, window.getSize().y))
        return 1;
    picture.setView(window.getView());
    picture.draw(*game.getScene());
    picture.display();
    if (!picture.getTexture().copyToImage().saveToFile(argv[2]))
        return 1;
    return 0;
}
