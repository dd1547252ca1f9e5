#pragma once

#include "input/Action.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sf {
class Window;
}

namespace gx {

class Scene;

/// Turns window events into the held and pressed state of actions.
///
/// State changes only inside a poll, so every query gives the same answer for the whole frame.
/// Key, mouse-button and text events are consumed here; every other event is forwarded to the
/// scene given to the poll.
class Input {
public:
    enum class InputType : std::uint8_t { Keyboard = 0, Mouse = 1 };

    struct Binding {
        InputType type;
        /// sf::Keyboard::Key for Keyboard, sf::Mouse::Button for Mouse.
        std::uint16_t code;
    };

    /// The code of a binding to that key or button.
    static constexpr std::uint16_t codeOf(sf::Keyboard::Key key) {
        return static_cast<std::uint16_t>(key);
    }
    static constexpr std::uint16_t codeOf(sf::Mouse::Button button) {
        return static_cast<std::uint16_t>(button);
    }

    /// The window must outlive the Input.
    explicit Input(sf::Window& source);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// Adds a binding unless the action already has one of the same kind and code.
    void bind(Action action, InputType type, std::uint16_t code);

    /// Drains the window's event queue. Called once per frame by the Game.
    void pollEvents(Scene& scene);
    /// One poll over the given events instead of the window's queue, with exactly the same
    /// handling. This is the seam for tests and tools that drive the game with scripted input.
    void pollEvents(Scene& scene, const std::vector<sf::Event>& events);

    /// True while any binding of the action is down.
    bool isHeld(Action action) const;
    /// True if any binding of the action went down during this frame's poll.
    bool wasPressed(Action action) const;

    /// True if any binding of the action went up during this frame's poll.
    bool wasReleased(Action action) const;
    /// The last character typed during this frame's poll; 0 if none.
    char32_t getLastText() const { return lastText; }

    const std::unordered_multimap<Action, Binding>& getBindings() const { return bindings; }

private:
    void beginPoll();
    void handleEvent(const sf::Event& event, Scene& scene);
    void forward(const sf::Event& event, Scene& scene);
    void endPoll();

    /// Works the three answers out again for every action, from the bindings and the state.
    void refreshActionBits();

    sf::Window& window;
    std::unordered_multimap<Action, Binding> bindings;
    std::vector<sf::Keyboard::Key> heldKeys;
    std::vector<sf::Keyboard::Key> pressedKeys;
    std::vector<sf::Keyboard::Key> releasedKeys;
    std::unique_ptr<bool[]> heldButtons;
    std::unique_ptr<bool[]> pressedButtons;
    std::unique_ptr<bool[]> releasedButtons;
    bool pressedButtonsDirty = false;
    bool releasedButtonsDirty = false;
    char32_t lastText = 0;
    bool focusLost = false;

    // The answers of isHeld, wasPressed and wasReleased, one bit per action value below 64:
    // the game asks several times every frame, while keys, buttons and bindings change a few
    // times a second. Refreshed whenever the state or the bindings have changed, before the
    // scene hears of an event and at the end of the poll.
    struct ActionBits {
        std::uint64_t held = 0;
        std::uint64_t pressed = 0;
        std::uint64_t released = 0;
    };
    ActionBits actionBits;
    bool actionBitsStale = false;
};

} // namespace gx
