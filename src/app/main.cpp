#include "app/DefaultBindings.hpp"
#include "app/Game.hpp"
#include "app/Platform.hpp"
#include "app/SfmlCompat.hpp"
#include "app/Window.hpp"
#include "app/XErrors.hpp"
#include "input/Input.hpp"
#include "levels/SceneLevel1.hpp"

#include <SFML/System/Clock.hpp>

#include <exception>
#include <string>

namespace {

int play() {
    // Without a display it can use, SFML aborts or crashes in creating the window; say why.
    if (const auto problem = gx::displayProblem()) {
        gx::tellPlayer(*problem);
        return 1;
    }
    gx::installXErrorHandlers("KPLX Zorvane");
    gx::awaitGameWindow();
    auto window = [] {
        const gx::WindowOpening opening;
        return gx::createGameWindow();
    }();
    gx::endWhenWindowDestroyed(gx::compat::nativeHandle(*window));
    gx::useProgramIcon(gx::compat::nativeHandle(*window));
    window->setFramerateLimit(60);
    sf::RenderWindow& shown = *window;
    auto game = std::make_unique<gx::Game>(std::move(window));

    sf::Clock clock;
    float dt = 0.0f;
    gx::bindDefaultControls(game->getInput());
    game->setScene(std::make_unique<gx::SceneLevel1>(*game));

    // Every update gets the wall time of the whole previous frame, unsmoothed.
    while (shown.isOpen()) {
        game->frame(dt);
        dt = clock.restart().asSeconds();
    }

    game.reset();
    return 0;
}

} // namespace

int main(int /*argc*/, char** /*argv*/) {
    // What stops the game is told to the player, who on Windows sees no error stream.
    try {
        return play();
    } catch (const std::exception& error) {
        gx::tellPlayer(std::string("KPLX Zorvane stopped: ") + error.what());
        return 1;
    }
}
