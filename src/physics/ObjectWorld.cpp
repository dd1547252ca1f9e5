/*
 * Builds the physics world on registration rather than in the constructor, then steps it from the
 * object update pass and draws nothing itself.
 */
#include "physics/ObjectWorld.hpp"

#include "app/Game.hpp"
#include "physics/ContactManager.hpp"
#include "scene/InstanceManager.hpp"

#include <box2d/b2_world.h>

namespace gx {

namespace {
const b2Vec2 Gravity(0.0f, -12.0f);
} // namespace

ObjectWorld::ObjectWorld(Game& owner) : GameObject(owner, "") {
    setVisible(false);
    // The object is not registered yet, so this only stores the depth that add later files it
    // under.
    owner.getInstanceManager().setDepth(*this, Depth);
}

ObjectWorld::~ObjectWorld() {
    contactManager.reset();
    world.reset();
}

void ObjectWorld::onCreate() {
    world = std::make_unique<b2World>(Gravity);
    contactManager = std::make_unique<ContactManager>();
    world->SetContactListener(contactManager.get());
}

void ObjectWorld::update(float dt) {
    if (world)
        world->Step(dt, VelocityIterations, PositionIterations);
}

void ObjectWorld::render(sf::RenderTarget&, sf::RenderStates&) const {}

} // namespace gx
