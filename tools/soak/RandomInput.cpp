/*
 * Turns one seeded number stream into a frame's worth of input events, queued on the driver.
 * nextFrame carries on or renews a stretch, rolls for the rarer keys and buttons, and ends with
 * windowEvents. Apart from repeats, key and button events go through press, release and click,
 * which also keep heldKeys and heldButtons up to date; toggle and releaseAll decide from those
 * lists what to send. Each draw advances the shared stream, so adding, dropping or reordering one
 * changes the later events of a seed.
 */
#include "soak/RandomInput.hpp"

#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <iterator>

namespace gx::soak {

namespace {

using Key = sf::Keyboard::Key;

constexpr sf::Keyboard::Key jumpKeys[] = {Key::W, Key::Up};
constexpr sf::Keyboard::Key resetKeys[] = {Key::R, Key::F10};
constexpr sf::Keyboard::Key overlayKeys[] = {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5, Key::F6};
/// Every key of the default controls, for the stretches that mash them all (resets aside).
constexpr sf::Keyboard::Key mashKeys[] = {Key::A, Key::Left, Key::D,    Key::Right,
                                          Key::W, Key::Up,   Key::Space};

// Chances per frame. A reset comes every half a minute of play or so, long enough for the ball
// to get somewhere; the overlay switches flip every few seconds.
constexpr double ResetChance = 1.0 / 1800.0;
// Rolled for each of the six overlay keys, so one of them is tapped about every 67 frames (400 /
// 6).
constexpr double OverlayChance = 1.0 / 400.0;
// Rolled twice a frame, once for Space and once for the right mouse button.
constexpr double SpawnChance = 1.0 / 150.0;
constexpr double OtherButtonChance = 1.0 / 300.0;
constexpr double StrayKeyChance = 1.0 / 100.0;
constexpr double RepeatChance = 1.0 / 40.0;
constexpr double TextChance = 1.0 / 30.0;
constexpr double PointerChance = 1.0 / 20.0;
// Rolled a second time for the pointer leaving or entering the window.
constexpr double WheelChance = 1.0 / 200.0;
constexpr double FocusLossChance = 1.0 / 1500.0;
constexpr double FocusGainChance = 1.0 / 30.0;
constexpr double ResizeEventChance = 1.0 / 700.0;
constexpr double RealResizeChance = 1.0 / 5000.0;

} // namespace

RandomInput::RandomInput(std::uint32_t seed) : random(seed) {}

// The result stays below 1, which is why toggle with a chance of 1.0 acts without fail.
double RandomInput::chance() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

// Both ends can come up. low must not exceed high: the distribution is undefined for an empty
// range.
int RandomInput::between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// The press is queued even when the key is already down, but the key enters heldKeys only once.
void RandomInput::press(harness::FrameDriver& driver, sf::Keyboard::Key key) {
    driver.pressKey(key);
    if (std::find(heldKeys.begin(), heldKeys.end(), key) == heldKeys.end())
        heldKeys.push_back(key);
}

void RandomInput::release(harness::FrameDriver& driver, sf::Keyboard::Key key) {
    driver.releaseKey(key);
    heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), key), heldKeys.end());
}

// Draws one number per call, against the chance that fits the key's present state. With 1.0 for
// both, the call simply flips the key.
void RandomInput::toggle(harness::FrameDriver& driver, sf::Keyboard::Key key, double pressChance,
                         double releaseChance) {
    const bool held = std::find(heldKeys.begin(), heldKeys.end(), key) != heldKeys.end();
    if (!held && chance() < pressChance)
        press(driver, key);
    else if (held && chance() < releaseChance)
        release(driver, key);
}

void RandomInput::tap(harness::FrameDriver& driver, sf::Keyboard::Key key) {
    press(driver, key);
    release(driver, key);
}

void RandomInput::click(harness::FrameDriver& driver, sf::Mouse::Button button, bool down) {
    using compat::EventKind;
    // Separate statements fix which coordinate takes the earlier number. Either may be negative.
    const int x = between(-50, 850);
    const int y = between(-50, 650);
    driver.queue(compat::buttonEvent(
        down ? EventKind::MouseButtonPressed : EventKind::MouseButtonReleased, button, {x, y}));
    const int code = static_cast<int>(button);
    // Dropping the button first keeps it in the list at most once, even when it is pressed twice
    // running.
    heldButtons.erase(std::remove(heldButtons.begin(), heldButtons.end(), code), heldButtons.end());
    if (down)
        heldButtons.push_back(code);
}

void RandomInput::releaseAll(harness::FrameDriver& driver) {
    // Both loops walk a copy, because release and click erase from the list they are fed from.
    for (sf::Keyboard::Key key : std::vector<sf::Keyboard::Key>(heldKeys))
        release(driver, key);
    // Each click also draws a position, so releasing buttons moves the random stream on.
    for (int button : std::vector<int>(heldButtons))
        click(driver, static_cast<sf::Mouse::Button>(button), false);
}

void RandomInput::startStretch(harness::FrameDriver& driver) {
    // The old push key must go up before pushKey is overwritten, or a stretch to the left could
    // begin with the right key still down.
    release(driver, pushKey);
    stretchLeft = between(60, 900);
    const double pick = chance();
    // Shares of 55, 25 and 20 percent: a pick of 0.6 pushes left, 0.9 mashes.
    mode = pick < 0.55 ? Mode::PushRight : pick < 0.8 ? Mode::PushLeft : Mode::Mash;
    const bool arrows = chance() < 0.5;
    pushKey =
        mode == Mode::PushLeft ? (arrows ? Key::Left : Key::A) : (arrows ? Key::Right : Key::D);
}

void RandomInput::nextFrame(harness::FrameDriver& driver) {
    // stretchLeft starts at 0, so the first call begins a stretch. The test sees the value before
    // the decrement: a draw of 60 covers this frame and the 60 after it.
    if (stretchLeft-- <= 0)
        startStretch(driver);

    if (mode == Mode::Mash) {
        // At these chances a key stays up for about 20 frames and down for about 10.
        for (sf::Keyboard::Key key : mashKeys)
            toggle(driver, key, 0.05, 0.1);
    } else {
        // Mostly held, let go now and then; jumps are short taps or held for a while.
        toggle(driver, pushKey, 0.2, 0.01);
        // On average a jump key goes down after 50 frames and up again after about 7 (1 / 0.15).
        for (sf::Keyboard::Key key : jumpKeys)
            toggle(driver, key, 0.02, 0.15);
    }

    if (chance() < ResetChance) {
        const int which = between(0, 2);
        if (which < 2) {
            tap(driver, resetKeys[which]);
        } else {
            // Both halves are queued in the same frame, as tap does for keys, so the button does
            // not stay held.
            click(driver, sf::Mouse::Button::Middle, true);
            click(driver, sf::Mouse::Button::Middle, false);
        }
    }
    for (sf::Keyboard::Key key : overlayKeys)
        if (chance() < OverlayChance)
            tap(driver, key);
    if (chance() < SpawnChance)
        toggle(driver, Key::Space, 1.0, 1.0);
    if (chance() < SpawnChance) {
        const bool held =
            std::find(heldButtons.begin(), heldButtons.end(),
                      static_cast<int>(sf::Mouse::Button::Right)) != heldButtons.end();
        click(driver, sf::Mouse::Button::Right, !held);
    }
    if (chance() < OtherButtonChance) {
        // Bound to nothing; the last one is past SFML's buttons, which the input must ignore.
        const sf::Mouse::Button others[] = {sf::Mouse::Button::Left, compat::ExtraButton1,
                                            compat::ExtraButton2,
                                            static_cast<sf::Mouse::Button>(compat::ButtonCount)};
        // A release may come for a button that is not down, and a press for one that already is.
        click(driver, others[between(0, 3)], chance() < 0.5);
    }
    if (chance() < StrayKeyChance) {
        // Any key at all, unbound ones and Unknown (-1) included.
        const auto key =
            static_cast<sf::Keyboard::Key>(between(-1, static_cast<int>(compat::KeyCount) - 1));
        toggle(driver, key, 1.0, 1.0);
    }
    // The empty check also guards the draw, whose upper end would be -1. The key is in heldKeys
    // already, so the driver is called directly.
    if (!heldKeys.empty() && chance() < RepeatChance)
        driver.pressKey(
            heldKeys[static_cast<std::size_t>(between(0, static_cast<int>(heldKeys.size()) - 1))]);
    // Comes last, so that a focus loss is queued after this frame's keys and clears them from the
    // lists too.
    windowEvents(driver);
}

void RandomInput::windowEvents(harness::FrameDriver& driver) {
    if (chance() < TextChance) {
        // Mostly ASCII with its control characters, otherwise any value up to the last Unicode
        // code point, surrogates included.
        const char32_t unicode = chance() < 0.7 ? static_cast<char32_t>(between(0, 127))
                                                : static_cast<char32_t>(between(0, 0x10FFFF));
        driver.queue(compat::textEvent(unicode));
    }
    if (chance() < PointerChance) {
        const int x = between(-100, 900);
        const int y = between(-100, 700);
        driver.queue(compat::mouseMovedEvent({x, y}));
    }
    if (chance() < WheelChance) {
        const sf::Mouse::Wheel wheel =
            chance() < 0.5 ? compat::VerticalWheel : compat::HorizontalWheel;
        driver.queue(compat::wheelEvent(wheel, static_cast<float>(between(-3, 3))));
    }
    if (chance() < WheelChance)
        driver.queue(compat::makeEvent(chance() < 0.5 ? compat::EventKind::MouseLeft
                                                      : compat::EventKind::MouseEntered));

    // Keys keep coming while the focus is away: a hostile desktop may deliver them anyway.
    if (focused && chance() < FocusLossChance) {
        driver.queue(compat::makeEvent(compat::EventKind::LostFocus));
        // Limits the next roll to a gain, so losses and gains alternate; the focus is away for
        // about 30 frames on average.
        focused = false;
        // The game forgets everything held in a frame that loses the focus, so this side does.
        heldKeys.clear();
        heldButtons.clear();
    } else if (!focused && chance() < FocusGainChance) {
        driver.queue(compat::makeEvent(compat::EventKind::GainedFocus));
        focused = true;
    }

    if (chance() < ResizeEventChance) {
        // What a window manager reports, a minimised window's 0 x 0 included; the window
        // itself keeps its size.
        const sf::Vector2u sizes[] = {{0, 0}, {1, 1}, {800, 600}, {1920, 1200}, {3, 2000}};
        const sf::Vector2u size = sizes[between(0, static_cast<int>(std::size(sizes)) - 1)];
        driver.queue(compat::resizedEvent(size));
    }
    if (chance() < RealResizeChance) {
        // Drawn once for both the window and the event, so that the two agree. Unlike the merely
        // reported sizes, it is at least 1 x 1.
        const sf::Vector2u size(static_cast<unsigned>(between(1, 1600)),
                                static_cast<unsigned>(between(1, 1200)));
        driver.game().getWindow().setSize(size);
        driver.queue(compat::resizedEvent(size));
    }
}

} // namespace gx::soak
