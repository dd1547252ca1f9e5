/*
 * Turns a touch on a sensor into a level restart in two stages. The contact callback runs while
 * Box2D is stepping and the world is locked, so it only sets a flag; the next update reads the
 * flag and restarts.
 */
#include "objects/DeathZone.hpp"

#include "objects/TriggerSensor.hpp"
#include "physics/ContactManager.hpp"
#include "physics/Units.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

namespace gx {

DeathZone::DeathZone(Game& owner, float zoneWidth, float zoneHeight)
    : Box2dObject(owner, ""), width(zoneWidth), height(zoneHeight) {
    setVisible(false);
}

b2Body* DeathZone::createBody(b2World* world, ContactManager* contactManager) {
    // The position is the lower-left corner and the zone is never turned.
    const b2Vec2 corners[] = {{0.0f, 0.0f}, {0.0f, height}, {width, height}, {width, 0.0f}};
    b2PolygonShape area;
    // Set builds the convex hull itself, so the clockwise order of the corners does no harm.
    area.Set(corners, 4);
    return createTriggerSensor(*world, *contactManager, toB2(getPosition()), 0.0f, area,
                               contactHandle,
                               [this](b2Contact* contact) { onBeginContact(contact); });
}

void DeathZone::onBeginContact(b2Contact*) {
    triggered = true;
}

void DeathZone::update(float) {
    if (!triggered)
        return;
    // Cleared before the restart, so one touch is not acted on twice. Several contacts in one step
    // share the flag and cause one restart.
    triggered = false;
    level().restart();
}

void DeathZone::render(sf::RenderTarget&, sf::RenderStates&) const {}

void DeathZone::onDestroy() {
    destroyTriggerSensor(level(), body, contactHandle);
}

} // namespace gx
