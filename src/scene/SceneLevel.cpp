#include "scene/SceneLevel.hpp"

#include "app/Game.hpp"
#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <box2d/b2_world.h>

namespace gx {

namespace {
constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 4;
} // namespace

SceneLevel::SceneLevel(Game& game) : Scene(SceneKind::Level, game) {}

void SceneLevel::handleEvent(const sf::Event& event) {
    if (event.type == sf::Event::Closed)
        getGame().getWindow().close();
}

void SceneLevel::update(float dt) {
    if (world)
        world->Step(dt, VelocityIterations, PositionIterations);
    getGame().getInstanceManager().update(dt);
}

void SceneLevel::onExit() {}

void SceneLevel::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    target.clear(sf::Color(0, 0, 0, 255));
    target.draw(getGame().getInstanceManager(), states);
}

SceneLevel* currentLevel(Game& game) {
    Scene* scene = game.getScene();
    if (!scene || scene->getKind() != SceneKind::Level)
        return nullptr;
    return static_cast<SceneLevel*>(scene);
}

} // namespace gx
