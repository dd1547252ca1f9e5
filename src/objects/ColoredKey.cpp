#include "objects/ColoredKey.hpp"

#include "app/Game.hpp"
#include "objects/KeyController.hpp"
#include "scene/InstanceManager.hpp"

namespace gx {

ColoredKey::ColoredKey(Game& owner, const sf::Color& keyColor, std::string objectName)
    : Box2dObject(owner, std::move(objectName)), color(keyColor) {
    owner.getInstanceManager().setDepth(*this, Depth);
}

void ColoredKey::onCreate() {
    Box2dObject::onCreate();
    keyControllerFor(getGame()).registerKey(color);
}

void ColoredKey::onDestroy() {
    Box2dObject::onDestroy();
    collect();
}

void ColoredKey::collect() {
    if (collected)
        return;
    // Marked before the lookup, so a key without a controller counts as collected too.
    collected = true;
    if (KeyController* controller = findKeyController(getGame()))
        controller->keyCollected(color);
}

} // namespace gx
