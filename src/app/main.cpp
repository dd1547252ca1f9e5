#include "app/DefaultBindings.hpp"
#include "app/Game.hpp"
#include "app/Platform.hpp"
#include "app/Window.hpp"
#include "app/XErrors.hpp"
#include "input/Input.hpp"
#include "levels/SceneLevel1.hpp"

#include <SFML/System/Clock.hpp>

#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
    // Without a display it can use, SFML aborts or crashes in creating the window; say why.
    if (const auto problem = gx::displayProblem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    gx::installXErrorHandlers("KPLX Zorvane");
    auto window = gx::createGameWindow();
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
