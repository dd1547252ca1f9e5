#include "input/Input.hpp"

#include "scene/Scene.hpp"

#include <SFML/Window/Window.hpp>

#include <algorithm>

namespace gx {

namespace {

bool contains(const std::vector<sf::Keyboard::Key>& keys, sf::Keyboard::Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::unique_ptr<bool[]> makeButtonArray() {
    return std::unique_ptr<bool[]>(new bool[sf::Mouse::ButtonCount]());
}

void clearButtons(bool* buttons) {
    std::fill(buttons, buttons + sf::Mouse::ButtonCount, false);
}

bool isValidButton(sf::Mouse::Button button) {
    return button >= 0 && button < sf::Mouse::ButtonCount;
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
    sf::Event event;
    while (window.pollEvent(event))
        handleEvent(event, scene);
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
    switch (event.type) {
    case sf::Event::KeyPressed:
        // Auto-repeat delivers further presses of a key that is already down; they are not new.
        if (!contains(heldKeys, event.key.code)) {
            heldKeys.push_back(event.key.code);
            pressedKeys.push_back(event.key.code);
            actionBitsStale = true;
        }
        break;
    case sf::Event::KeyReleased: {
        auto it = std::find(heldKeys.begin(), heldKeys.end(), event.key.code);
        if (it != heldKeys.end()) {
            heldKeys.erase(it);
            releasedKeys.push_back(event.key.code);
            actionBitsStale = true;
        }
        break;
    }
    case sf::Event::MouseButtonPressed:
        if (isValidButton(event.mouseButton.button)) {
            heldButtons[event.mouseButton.button] = true;
            pressedButtons[event.mouseButton.button] = true;
            pressedButtonsDirty = true;
            actionBitsStale = true;
        }
        break;
    case sf::Event::MouseButtonReleased:
        if (isValidButton(event.mouseButton.button)) {
            heldButtons[event.mouseButton.button] = false;
            releasedButtons[event.mouseButton.button] = true;
            releasedButtonsDirty = true;
            actionBitsStale = true;
        }
        break;
    case sf::Event::TextEntered:
        lastText = event.text.unicode;
        break;
    case sf::Event::LostFocus:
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
        } else if (binding.code < sf::Mouse::ButtonCount) {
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
