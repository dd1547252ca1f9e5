/*
 * Drives the game one frame at a time. Both frame overloads wrap their source of events in a
 * callable for runFrame, which applies a pending scene, polls, updates and then draws. The
 * updating flag, set around polling and update, makes setScene park a scene so that the running
 * one is not destroyed under its own call.
 */
#include "app/Game.hpp"

#include "app/ResourceManager.hpp"
#include "app/SfmlCompat.hpp"
#include "input/Input.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/Scene.hpp"

#include <SFML/Graphics/RenderWindow.hpp>

namespace gx {

Game::Game(std::unique_ptr<sf::RenderWindow> ownedWindow)
    : window(std::move(ownedWindow)),
      glContext(std::make_unique<compat::GlContextHold>(*this->window)),
      instanceManager(std::make_unique<InstanceManager>(*this)),
      resourceManager(std::make_unique<ResourceManager>()),
      input(std::make_unique<Input>(*this->window)) {}

// Defined here because the unique_ptr members need complete types to delete what they own.
Game::~Game() = default;

void Game::setScene(std::unique_ptr<Scene> next) {
    if (updating)
        pendingScene = std::move(next);
    else
        switchScene(std::move(next));
}

void Game::switchScene(std::unique_ptr<Scene> next) {
    if (scene) {
        scene->onExit();
        // The old scene still exists while its objects go: their onDestroy reaches its world.
        instanceManager->clear();
    }
    scene = std::move(next);
    // By now getScene returns the new scene, so onEnter can reach itself through the Game.
    scene->onEnter();
}

void Game::frame(float dt) {
    runFrame(dt, [this] { input->pollEvents(*scene); });
}

void Game::frame(float dt, const std::vector<sf::Event>& events, bool present) {
    const auto poll = [this, &events] { input->pollEvents(*scene, events); };
    runFrame(dt, poll, present);
}

template <typename Poll> void Game::runFrame(float dt, Poll poll, bool present) {
    if (pendingScene)
        switchScene(std::move(pendingScene));
    if (!scene)
        return;

    updating = true;
    poll();
    scene->update(dt);
    updating = false;

    if (present && !pendingScene) {
        window->draw(*scene, sf::RenderStates::Default);
        window->display();
    }
}

} // namespace gx
