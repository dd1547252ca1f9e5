#pragma once

#include "physics/ContactManager.hpp"

#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>

class b2Body;
class b2World;

namespace gx {

class SceneLevel;

// The trigger sensors of death zones, keys and level exits: static bodies with one sensor fixture
// of the trigger category and only the ball in its mask, so every contact that begins with one is
// the ball's.

/// Creates the sensor body with that shape and registers the callback for its fixture; the
/// handle is stored.
b2Body* createTriggerSensor(b2World& world, ContactManager& contacts, b2Vec2 position, float angle,
                            const b2Shape& shape, int& handle, ContactCallback onBeginContact);

/// The sensor of keys and level exits: 1 m by 1.5 m, centred on the body, the size of their
/// 30 x 45 pixel images.
b2PolygonShape pickupBox();

/// Removes the registration of the body's sensor, then the body, and clears the pointer.
/// Does nothing without a body.
void destroyTriggerSensor(SceneLevel& level, b2Body*& body, int handle);

} // namespace gx
