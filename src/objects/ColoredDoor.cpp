/*
 * Keeps the KeyController's door list in step with the door's life, registering after the base
 * class's creation step.
 */
#include "objects/ColoredDoor.hpp"

#include "objects/KeyController.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_world.h>

namespace gx {

ColoredDoor::ColoredDoor(Game& owner, const sf::Color& doorColor, std::string objectName)
    : Box2dObject(owner, std::move(objectName)), color(doorColor) {}

void ColoredDoor::onCreate() {
    Box2dObject::onCreate();
    keyControllerFor(getGame()).registerDoor(this);
}

void ColoredDoor::onDestroy() {
    Box2dObject::onDestroy();
    // This lookup returns null instead of throwing, so removal also works without a controller.
    if (KeyController* controller = findKeyController(getGame()))
        controller->unregisterDoor(this);
}

} // namespace gx
