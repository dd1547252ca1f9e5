#pragma once

#include "physics/ContactManager.hpp"

#include <box2d/b2_math.h>

class b2Body;
class b2World;

namespace gx {

class SceneLevel;

// The trigger sensors of keys and the level exit: a static 1 m by 1.5 m box centred on its
// position, of category 0x0008 with only the ball (0x0010) in its mask, so every contact that
// begins with it is the ball's.

/// Creates the sensor body and registers the callback for its fixture; the handle is stored.
b2Body* createTriggerSensor(b2World& world, ContactManager& contacts, b2Vec2 position, float angle,
                            int& handle, ContactCallback onBeginContact);

/// Removes the registration of the body's sensor, then the body, and clears the pointer.
/// Does nothing without a body.
void destroyTriggerSensor(SceneLevel& level, b2Body*& body, int handle);

} // namespace gx
