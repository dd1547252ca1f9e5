#include "app/DefaultBindings.hpp"
#include "app/Game.hpp"
#include "app/Window.hpp"
#include "input/Input.hpp"
#include "levels/SceneLevel1.hpp"

#include <SFML/System/Clock.hpp>

int main(int /*argc*/, char** /*argv*/) {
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
