#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace gx::harness {
class FrameDriver;
}

namespace gx::soak {

/// Seeded random input for the soak: every binding of the default controls (movement, jumps,
/// the three resets, the overlay switches F1 to F6, the spawn action nothing uses), the unbound
/// mouse buttons, auto-repeated presses, text, pointer and wheel events, focus loss and gain
/// and resizes of the window, down to 0 x 0 as a minimised window reports it.
///
/// Play comes in stretches of a few seconds, each pushing the ball one way (mostly towards the
/// exits) or mashing every key, so that the ball gets around the levels instead of trembling at
/// its start. The same seed gives the same events.
class RandomInput {
public:
    explicit RandomInput(std::uint32_t seed);

    /// Queues the next frame's events on the driver; now and then really resizes its window.
    void nextFrame(harness::FrameDriver& driver);
    /// Queues the release of every key and button this input holds.
    void releaseAll(harness::FrameDriver& driver);
    /// Uniform in [0, 1), from the same seeded stream.
    double chance();

private:
    enum class Mode { PushRight, PushLeft, Mash };

    void startStretch(harness::FrameDriver& driver);
    void press(harness::FrameDriver& driver, sf::Keyboard::Key key);
    void release(harness::FrameDriver& driver, sf::Keyboard::Key key);
    void toggle(harness::FrameDriver& driver, sf::Keyboard::Key key, double pressChance,
                double releaseChance);
    void tap(harness::FrameDriver& driver, sf::Keyboard::Key key);
    void click(harness::FrameDriver& driver, sf::Mouse::Button button, bool down);
    void windowEvents(harness::FrameDriver& driver);
    int between(int low, int high);

    std::mt19937 random;
    Mode mode = Mode::PushRight;
    sf::Keyboard::Key pushKey = sf::Keyboard::Key::D;
    int stretchLeft = 0;
    bool focused = true;
    std::vector<sf::Keyboard::Key> heldKeys;
    std::vector<int> heldButtons;
};

} // namespace gx::soak
