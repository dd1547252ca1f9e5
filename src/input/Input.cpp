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

} // namespace

Input::Input(sf::Window& window)
    : window(window), heldButtons(makeButtonArray()), pressedButtons(makeButtonArray()),
      releasedButtons(makeButtonArray()) {}

void Input::bind(Action action, InputType type, std::uint16_t code) {
    auto [first, last] = bindings.equal_range(action);
    for (auto it = first; it != last; ++it)
        if (it->second.type == type && it->second.code == code)
            return;
    bindings.emplace(action, Binding{type, code});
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
    }
    if (releasedButtonsDirty) {
        clearButtons(releasedButtons.get());
        releasedButtonsDirty = false;
    }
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
        }
        break;
    case sf::Event::KeyReleased: {
        auto it = std::find(heldKeys.begin(), heldKeys.end(), event.key.code);
        if (it != heldKeys.end()) {
            heldKeys.erase(it);
            releasedKeys.push_back(event.key.code);
        }
        break;
    }
    case sf::Event::MouseButtonPressed:
        if (isValidButton(event.mouseButton.button)) {
            heldButtons[event.mouseButton.button] = true;
            pressedButtons[event.mouseButton.button] = true;
            pressedButtonsDirty = true;
        }
        break;
    case sf::Event::MouseButtonReleased:
        if (isValidButton(event.mouseButton.button)) {
            heldButtons[event.mouseButton.button] = false;
            releasedButtons[event.mouseButton.button] = true;
            releasedButtonsDirty = true;
        }
        break;
    case sf::Event::TextEntered:
        lastText = event.text.unicode;
        break;
    case sf::Event::LostFocus:
        focusLost = true;
        scene.handleEvent(event);
        break;
    default:
        scene.handleEvent(event);
        break;
    }
}

void Input::endPoll() {
    // Keys released while another window has focus never reach us, so after a focus loss
    // nothing can be trusted to still be down.
    if (!focusLost)
        return;
    heldKeys.clear();
    pressedKeys.clear();
    releasedKeys.clear();
    clearButtons(heldButtons.get());
    clearButtons(pressedButtons.get());
    clearButtons(releasedButtons.get());
    pressedButtonsDirty = false;
    releasedButtonsDirty = false;
}

template <typename KeyTest, typename ButtonTest>
bool Input::anyBinding(Action action, KeyTest keyDown, ButtonTest buttonDown) const {
    auto [first, last] = bindings.equal_range(action);
    for (auto it = first; it != last; ++it) {
        const Binding& binding = it->second;
        if (binding.type == InputType::Keyboard) {
            if (keyDown(static_cast<sf::Keyboard::Key>(binding.code)))
                return true;
        } else if (binding.code < sf::Mouse::ButtonCount && buttonDown(binding.code)) {
            return true;
        }
    }
    return false;
}

bool Input::isHeld(Action action) const {
    return anyBinding(
        action, [this](sf::Keyboard::Key key) { return contains(heldKeys, key); },
        [this](std::uint16_t button) { return heldButtons[button]; });
}

bool Input::wasPressed(Action action) const {
    return anyBinding(
        action, [this](sf::Keyboard::Key key) { return contains(pressedKeys, key); },
        [this](std::uint16_t button) { return pressedButtons[button]; });
}

bool Input::wasReleased(Action action) const {
    return anyBinding(
        action, [this](sf::Keyboard::Key key) { return contains(releasedKeys, key); },
        [this](std::uint16_t button) { return releasedButtons[button]; });
}

} // namespace gx
