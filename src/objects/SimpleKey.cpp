/*
 * Turns a touch on the key's sensor into a pickup in two stages: the contact callback sets a flag,
 * and the next update collects the key and asks for its removal.
 */
#include "objects/SimpleKey.hpp"

#include "app/Game.hpp"
#include "app/ResourceManager.hpp"
#include "objects/TriggerSensor.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

namespace gx {

SimpleKey::SimpleKey(Game& owner, const sf::Color& keyColor) : ColoredKey(owner, keyColor, "") {
    owner.getInstanceManager().setDepth(*this, Depth);
}

SimpleKey::~SimpleKey() = default;

void SimpleKey::onCreate() {
    ColoredKey::onCreate();
    sprite = std::make_unique<Box2dSprite>(*getGame().getResourceManager().getTexture("Key.png"));
    // The centre of the 30 x 45 pixel image, which covers the 1 m by 1.5 m sensor.
    sprite->setOrigin({15.0f, 22.5f});
    sprite->setColor(getColor());
}

b2Body* SimpleKey::createBody(b2World* world, ContactManager* contactManager) {
    // The callback captures this, so its registration must not outlive the key; contactHandle is
    // kept for onDestroy to remove it.
    return createTriggerSensor(*world, *contactManager, toB2(getPosition()),
                               toRadians(getRotation()), pickupBox(), contactHandle,
                               [this](b2Contact* contact) { onBeginContact(contact); });
}

void SimpleKey::onBeginContact(b2Contact*) {
    // Box2D's world is locked during a step, so the body cannot be destroyed here. Repeated
    // contacts before the next update just set the same flag.
    touched = true;
}

void SimpleKey::update(float) {
    if (!touched)
        return;
    collect();
    getGame().getInstanceManager().remove(*this);
}

void SimpleKey::onDestroy() {
    destroyTriggerSensor(level(), body, contactHandle);
    collect();
}

void SimpleKey::render(sf::RenderTarget& target, sf::RenderStates& states) const {
    if (sprite)
        target.draw(*sprite, states);
}

} // namespace gx
