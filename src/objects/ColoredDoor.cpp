#include "objects/ColoredDoor.hpp"

#include "objects/KeyController.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_world.h>

#include <stdexcept>

namespace gx {

ColoredDoor::ColoredDoor(Game& owner, const sf::Color& doorColor, std::string objectName)
    : Box2dObject(owner, std::move(objectName)), color(doorColor) {}

void ColoredDoor::onCreate() {
    Box2dObject::onCreate();
    KeyController* controller = findKeyController(getGame());
    if (!controller)
        throw std::logic_error("Cannot instanciate colored doors without a key controller.");
    controller->registerDoor(this);
}

void ColoredDoor::onDestroy() {
    Box2dObject::onDestroy();
    if (KeyController* controller = findKeyController(getGame()))
        controller->unregisterDoor(this);
}

} // namespace gx
