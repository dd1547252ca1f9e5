#include "scene/SceneLevel.hpp"

#include "app/SfmlCompat.hpp"

#include "app/Game.hpp"
#include "objects/KeyController.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <box2d/b2_common.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gx {

namespace {
// Box2D moves a body at most b2_maxTranslation (2 m) in one step, so a step of dt seconds
// leaves a moving body at most 2 / dt m/s. Past b2_maxTranslation / b2_linearSleepTolerance
// (200 s) that is below the speed under which Box2D lets a body sleep, and a step that long
// puts the ball to sleep in flight, after moving it but before its continuous collision: it
// hangs in mid-air or lies under the ground. Frames up to 180 s step as they are; longer ones
// step as 180 s, where a ball in flight keeps at least 2 / 180 = 0.011 m/s, 11 % above the
// tolerance, far more than rounding can take away.
static_assert(SceneLevel::MaxFrameTime * b2_linearSleepTolerance < 0.95f * b2_maxTranslation);
} // namespace

SceneLevel::SceneLevel(Game& owner) : Scene(SceneKind::Level, owner) {}

void SceneLevel::handleEvent(const sf::Event& event) {
    if (compat::kindOf(event) == compat::EventKind::Closed)
        getGame().getWindow().close();
}

void SceneLevel::update(float dt) {
    dt = std::min(dt, MaxFrameTime);
    // Box2D steps a positive dt by its inverse. A frame too short for that to be finite (a
    // subnormal, 1e-40 s: no clock gives one, but a frame driver can) would turn every moving
    // body into NaN; it steps nothing, as Box2D itself does for zero, negative and NaN ones.
    if (dt > 0.0f && !std::isfinite(1.0f / dt))
        dt = 0.0f;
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
