/*
 * Builds and takes down a static sensor body together with its begin-contact registration, so that
 * a caller keeps just the body pointer and the handle.
 */
#include "objects/TriggerSensor.hpp"

#include "physics/Fixtures.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

namespace gx {

b2Body* createTriggerSensor(b2World& world, ContactManager& contacts, b2Vec2 position, float angle,
                            const b2Shape& shape, int& handle, ContactCallback onBeginContact) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = position;
    def.angle = angle;
    b2Body* body = world.CreateBody(&def);

    b2Fixture* sensor = addFixture(*body, shape,
                                   {.friction = 0.2f,
                                    .restitution = 0.0f,
                                    .density = 0.0f,
                                    .isSensor = true,
                                    .categoryBits = category::Trigger,
                                    .maskBits = category::Ball});

    handle = contacts.addBeginContactCallback(sensor, std::move(onBeginContact));
    return body;
}

b2PolygonShape pickupBox() {
    // Half extents again: 0.5 and 0.75 give a box 1 m wide and 1.5 m high.
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.75f);
    return box;
}

void destroyTriggerSensor(SceneLevel& level, b2Body*& body, int handle) {
    if (!body)
        return;
    // The registration is keyed by the fixture's address, so it must go while the body still holds
    // that fixture. The head of the fixture list is the sensor because createTriggerSensor adds
    // just one.
    level.getContactManager()->removeBeginContactCallback(body->GetFixtureList(), handle);
    level.getWorld()->DestroyBody(body);
    body = nullptr;
}

} // namespace gx
