#include "objects/DeathZone.hpp"

#include "objects/TriggerSensor.hpp"
#include "physics/ContactManager.hpp"
#include "physics/Fixtures.hpp"
#include "physics/Units.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

namespace gx {

DeathZone::DeathZone(Game& game, float width, float height)
    : Box2dObject(game, ""), width(width), height(height) {
    setVisible(false);
}

b2Body* DeathZone::createBody(b2World* world, ContactManager* contactManager) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toB2(getPosition());
    def.angle = 0.0f;
    b2Body* created = world->CreateBody(&def);

    const b2Vec2 corners[] = {{0.0f, 0.0f}, {0.0f, height}, {width, height}, {width, 0.0f}};
    b2PolygonShape box;
    box.Set(corners, 4);
    // Only the ball is in the mask, so every contact that begins is the ball's.
    b2Fixture* sensor = addFixture(*created, box,
                                   {.friction = 0.2f,
                                    .restitution = 0.0f,
                                    .density = 0.0f,
                                    .isSensor = true,
                                    .categoryBits = category::Trigger,
                                    .maskBits = category::Ball});

    contactHandle = contactManager->addBeginContactCallback(
        sensor, [this](b2Contact* contact) { onBeginContact(contact); });
    return created;
}

void DeathZone::onBeginContact(b2Contact*) {
    triggered = true;
}

void DeathZone::update(float) {
    if (!triggered)
        return;
    triggered = false;
    level().restart();
}

void DeathZone::render(sf::RenderTarget&, sf::RenderStates&) const {}

void DeathZone::onDestroy() {
    destroyTriggerSensor(level(), body, contactHandle);
}

} // namespace gx
