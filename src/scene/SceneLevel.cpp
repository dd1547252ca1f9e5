#include "scene/SceneLevel.hpp"

#include "app/Game.hpp"
#include "objects/KeyController.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <box2d/b2_world.h>

#include <stdexcept>

namespace gx {

SceneLevel::SceneLevel(Game& owner) : Scene(SceneKind::Level, owner) {}

void SceneLevel::handleEvent(const sf::Event& event) {
    if (event.type == sf::Event::Closed)
        getGame().getWindow().close();
}

void SceneLevel::update(float dt) {
    if (world)
        world->Step(dt, ObjectWorld::VelocityIterations, ObjectWorld::PositionIterations);
    getGame().getInstanceManager().update(dt);
}

void SceneLevel::onExit() {}

void SceneLevel::createLevelBasics(bool keyController) {
    InstanceManager& objects = getGame().getInstanceManager();
    // Every physics object builds its body from the scene's world in its onCreate, so the world
    // comes first, and the controller before any key or door looks it up.
    auto* physics = objects.create<ObjectWorld>(0.0f, 0.0f, 0.0f);
    attachPhysics(physics->getWorld(), physics->getContactManager());
    if (keyController)
        objects.create<KeyController>(0.0f, 0.0f, 0.0f);
}

void SceneLevel::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    target.clear(sf::Color(0, 0, 0, 255));
    target.draw(getGame().getInstanceManager(), states);
}

SceneLevel& levelForPhysics(Game& game) {
    SceneLevel* level = currentLevel(game);
    if (!level)
        throw std::logic_error("Cannot instanciate Box2D objects in a non-level Scene.");
    return *level;
}

SceneLevel* currentLevel(Game& game) {
    Scene* scene = game.getScene();
    if (!scene || scene->getKind() != SceneKind::Level)
        return nullptr;
    return static_cast<SceneLevel*>(scene);
}

} // namespace gx
