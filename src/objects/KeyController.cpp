/*
 * Counts uncollected keys per colour and opens the matching doors when a count reaches zero. Keys
 * and doors find the controller through the free functions at the end, which search by name; keys
 * then raise and lower keyCounts, while doors add and remove themselves in the multimap. The
 * destroyed flag turns late calls during removal into no-ops.
 */
#include "objects/KeyController.hpp"

#include "app/Game.hpp"
#include "objects/ColoredDoor.hpp"
#include "scene/InstanceManager.hpp"

#include <stdexcept>

namespace gx {

KeyController::KeyController(Game& owner) : GameObject(owner, "KeyController") {
    owner.getInstanceManager().setDepth(*this, Depth);
}

void KeyController::onCreate() {
    getGame().getInstanceManager().detach(*this);
}

void KeyController::onDestroy() {
    destroyed = true;
}

void KeyController::registerKey(const sf::Color& color) {
    if (destroyed)
        return;
    // A colour seen for the first time starts at 0, so this makes it 1.
    ++keyCounts[color];
}

void KeyController::keyCollected(const sf::Color& color) {
    if (destroyed)
        return;
    auto count = keyCounts.find(color);
    if (count == keyCounts.end())
        return;
    if (count->second == 0)
        return; // never below zero: a stray report must not wrap the count round
    if (count->second != 1) {
        --count->second;
        return;
    }
    // With two keys, the first report takes the count from 2 to 1 and returns above; the second
    // arrives here.
    count->second = 0;
    auto [first, last] = doors.equal_range(color);
    // open() must not unregister its door, since erasing the current entry would invalidate the
    // iterator.
    for (auto it = first; it != last; ++it)
        it->second->open();
}

void KeyController::registerDoor(ColoredDoor* door) {
    if (destroyed)
        return;
    doors.emplace(door->getColor(), door);
}

bool KeyController::unregisterDoor(ColoredDoor* door) {
    if (destroyed)
        return false;
    auto [first, last] = doors.equal_range(door->getColor());
    for (auto it = first; it != last; ++it) {
        // Doors of one colour share a key, so the pointer picks out the right entry.
        if (it->second == door) {
            doors.erase(it);
            return true;
        }
    }
    return false;
}

std::uint16_t KeyController::getKeyCount(const sf::Color& color) const {
    // Uses find rather than operator[], so asking about an unknown colour adds no entry.
    auto count = keyCounts.find(color);
    return count == keyCounts.end() ? 0 : count->second;
}

void KeyController::update(float) {}

void KeyController::render(sf::RenderTarget&, sf::RenderStates&) const {}

KeyController& keyControllerFor(Game& game) {
    KeyController* controller = findKeyController(game);
    if (!controller)
        throw std::logic_error("Cannot instanciate colored doors without a key controller.");
    return *controller;
}

KeyController* findKeyController(Game& game) {
    const auto& named = game.getInstanceManager().findByName("KeyController");
    if (named.empty())
        return nullptr;
    // An object of another type under this name yields null, just like a missing controller.
    return dynamic_cast<KeyController*>(*named.begin());
}

} // namespace gx
