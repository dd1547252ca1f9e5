#include "input/Input.hpp"

#include "app/SfmlCompat.hpp"
#include "scene/Scene.hpp"

#include <SFML/Window/Window.hpp>

#include <algorithm>

namespace gx {

namespace {

bool contains(const std::vector<sf::Keyboard::Key>& keys, sf::Keyboard::Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::unique_ptr<bool[]> makeButtonArray() {
    return std::unique_ptr<bool[]>(new bool[compat::ButtonCount]());
}

void clearButtons(bool* buttons) {
    std::fill(buttons, buttons + compat::ButtonCount, false);
}

/// The button's place in the button arrays; ButtonCount or more for a value that is no button.
std::size_t buttonIndex(sf::Mouse::Button button) {
    // A negative value turns huge, and so is no button either.
    return static_cast<std::size_t>(static_cast<unsigned>(button));
}

/// The action's bit in the cached answers; 0 for the values that have none.
// Every action has a bit; a value outside the enumeration has none and is never held.
static_assert(ActionCount < 64);
std::uint64_t actionBit(Action action) {
    const auto value = static_cast<std::uint16_t>(action);
    return value < 64 ? std::uint64_t{1} << value : 0;
}

} // namespace

Input::Input(sf::Window& source)
    : window(source), heldButtons(makeButtonArray()), pressedButtons(makeButtonArray()),
      releasedButtons(makeButtonArray()) {}

void Input::bind(Action action, InputType type, std::uint16_t code) {
    auto [first, last] = bindings.equal_range(action);
    for (auto it = first; it != last; ++it)
        if (it->second.type == type && it->second.code == code)
            return;
    bindings.emplace(action, Binding{type, code});
    refreshActionBits();
}

void Input::pollEvents(Scene& scene) {
    beginPoll();
    while (const std::optional<sf::Event> event = compat::pollEvent(window))
        handleEvent(*event, scene);
    endPoll();
}

void Input::pollEvents(Scene& scene, const std::vector<sf::Event>& events) {
    beginPoll();
    for (const sf::Event& event : events)
        handleEvent(event, scene);
    endPoll();
}

void Input::beginPoll() {
    // The button arrays are only swept when something was set in them, which is rare.
    if (pressedButtonsDirty) {
        clearButtons(pressedButtons.get());
        pressedButtonsDirty = false;
        actionBitsStale = true;
    }
    if (releasedButtonsDirty) {
        clearButtons(releasedButtons.get());
        releasedButtonsDirty = false;
        actionBitsStale = true;
    }
    if (!pressedKeys.empty() || !releasedKeys.empty())
        actionBitsStale = true;
    pressedKeys.clear();
    releasedKeys.clear();
    lastText = 0;
    focusLost = false;
}

void Input::handleEvent(const sf::Event& event, Scene& scene) {
    using compat::EventKind;
    switch (compat::kindOf(event)) {
    case EventKind::KeyPressed: {
        // Auto-repeat delivers further presses of a key that is already down; they are not new.
        const sf::Keyboard::Key key = compat::keyOf(event);
        if (!contains(heldKeys, key)) {
            heldKeys.push_back(key);
            pressedKeys.push_back(key);
            actionBitsStale = true;
        }
        break;
    }
    case EventKind::KeyReleased: {
        auto it = std::find(heldKeys.begin(), heldKeys.end(), compat::keyOf(event));
        if (it != heldKeys.end()) {
            releasedKeys.push_back(*it);
            heldKeys.erase(it);
            actionBitsStale = true;
        }
        break;
    }
    case EventKind::MouseButtonPressed: {
        const std::size_t button = buttonIndex(compat::buttonOf(event));
        if (button < compat::ButtonCount) {
            heldButtons[button] = true;
            pressedButtons[button] = true;
            pressedButtonsDirty = true;
            actionBitsStale = true;
        }
        break;
    }
    case EventKind::MouseButtonReleased: {
        const std::size_t button = buttonIndex(compat::buttonOf(event));
        if (button < compat::ButtonCount) {
            heldButtons[button] = false;
            releasedButtons[button] = true;
            releasedButtonsDirty = true;
            actionBitsStale = true;
        }
        break;
    }
    case EventKind::TextEntered:
        lastText = compat::textOf(event);
        break;
    case EventKind::LostFocus:
        focusLost = true;
        forward(event, scene);
        break;
    default:
        forward(event, scene);
        break;
    }
}

void Input::forward(const sf::Event& event, Scene& scene) {
    // The scene may ask about actions: its answers must include the events handled before.
    if (actionBitsStale)
        refreshActionBits();
    scene.handleEvent(event);
}

void Input::endPoll() {
    // Keys released while another window has focus never reach us, so after a focus loss
    // nothing can be trusted to still be down.
    if (focusLost) {
        heldKeys.clear();
        pressedKeys.clear();
        releasedKeys.clear();
        clearButtons(heldButtons.get());
        clearButtons(pressedButtons.get());
        clearButtons(releasedButtons.get());
        pressedButtonsDirty = false;
        releasedButtonsDirty = false;
        actionBitsStale = true;
    }
    if (actionBitsStale)
        refreshActionBits();
}

void Input::refreshActionBits() {
    ActionBits bits;
    for (const auto& [action, binding] : bindings) {
        const std::uint64_t bit = actionBit(action);
        const auto key = static_cast<sf::Keyboard::Key>(binding.code);
        if (binding.type == InputType::Keyboard) {
            bits.held |= contains(heldKeys, key) ? bit : 0;
            bits.pressed |= contains(pressedKeys, key) ? bit : 0;
            bits.released |= contains(releasedKeys, key) ? bit : 0;
        } else if (binding.code < compat::ButtonCount) {
            bits.held |= heldButtons[binding.code] ? bit : 0;
            bits.pressed |= pressedButtons[binding.code] ? bit : 0;
            bits.released |= releasedButtons[binding.code] ? bit : 0;
        }
    }
    actionBits = bits;
    actionBitsStale = false;
}

bool Input::isHeld(Action action) const {
    return (actionBits.held & actionBit(action)) != 0;
}

bool Input::wasPressed(Action action) const {
    return (actionBits.pressed & actionBit(action)) != 0;
}

bool Input::wasReleased(Action action) const {
    return (actionBits.released & actionBit(action)) != 0;
}

} // namespace gx
