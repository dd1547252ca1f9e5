/*
 * Checks the compat layer in both directions: events are built with its makers and read back with
 * its readers, and angles are compared after a trip through an object and through wrapDegrees. The
 * event tests need no window or game, since they work on event values alone. The angle test
 * creates a FrameDriver because the probe object needs a Game to belong to.
 */
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "support/Probes.hpp"

#include <gtest/gtest.h>

#include <string>

// What the game reads from SFML through its seam reads the same on every SFML version: these run
// on each Debian release's SFML (2.5, 2.6, 3.x).

namespace gx {
namespace {

using compat::EventKind;

TEST(SfmlCompatEvents, EveryKindMadeIsTheKindRead) {
    // Walks the enum by number, so it relies on the kinds running from 0 without gaps and on Count
    // staying last; a kind added before Count is then tested with no change here.
    for (int k = 0; k < static_cast<int>(EventKind::Count); ++k) {
        const auto kind = static_cast<EventKind>(k);
        SCOPED_TRACE("kind " + std::to_string(k));
        EXPECT_EQ(compat::kindOf(compat::makeEvent(kind)), kind);
    }
}

TEST(SfmlCompatEvents, WhatAnEventCarriesIsReadBackAndOtherKindsCarryNothing) {
    using Key = sf::Keyboard::Key;
    using Button = sf::Mouse::Button;
    const sf::Event press = compat::keyEvent(EventKind::KeyPressed, Key::F10);
    const sf::Event release = compat::keyEvent(EventKind::KeyReleased, Key::Up);
    const sf::Event down = compat::buttonEvent(EventKind::MouseButtonPressed, Button::Middle);
    const sf::Event up = compat::buttonEvent(EventKind::MouseButtonReleased, compat::ExtraButton2);
    // U+017E does not fit in one byte, so a reader that narrowed the character to char would fail
    // here.
    const sf::Event text = compat::textEvent(U'\u017e');
    // Width and height differ widely, so swapping them would show.
    const sf::Event resized = compat::resizedEvent({3, 2000});
    // Events made from a kind alone still have defined contents: the key reads as Unknown and the
    // button as Left, as the last two cases expect.
    const sf::Event plainPress = compat::makeEvent(EventKind::KeyPressed);
    const sf::Event plainClick = compat::makeEvent(EventKind::MouseButtonPressed);

    struct Case {
        const char* title;
        // A reference, so the events above must outlive the table.
        const sf::Event& event;
        EventKind kind;
        Key key;
        unsigned button; // ButtonCount for none
        char32_t text;
        sf::Vector2u size;
    };
    const unsigned none = compat::ButtonCount;
    const Case cases[] = {
        {"key pressed", press, EventKind::KeyPressed, Key::F10, none, 0, {}},
        {"key released", release, EventKind::KeyReleased, Key::Up, none, 0, {}},
        {"button pressed",
         down,
         EventKind::MouseButtonPressed,
         Key::Unknown,
         static_cast<unsigned>(Button::Middle),
         0,
         {}},
        {"button released",
         up,
         EventKind::MouseButtonReleased,
         Key::Unknown,
         static_cast<unsigned>(compat::ExtraButton2),
         0,
         {}},
        {"text", text, EventKind::TextEntered, Key::Unknown, none, U'\u017e', {}},
        {"resized", resized, EventKind::Resized, Key::Unknown, none, 0, {3, 2000}},
        {"plain key press", plainPress, EventKind::KeyPressed, Key::Unknown, none, 0, {}},
        {"plain click",
         plainClick,
         EventKind::MouseButtonPressed,
         Key::Unknown,
         static_cast<unsigned>(Button::Left),
         0,
         {}},
    };
    // Every reader is called on every event, whatever its kind. The resize event, for example,
    // must give Key::Unknown, ButtonCount, character 0 and size 3 x 2000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(compat::kindOf(c.event), c.kind);
        EXPECT_EQ(compat::keyOf(c.event), c.key);
        // Compared as numbers because the "no button" answer is ButtonCount, a count and not a
        // button.
        EXPECT_EQ(static_cast<unsigned>(compat::buttonOf(c.event)), c.button);
        EXPECT_EQ(compat::textOf(c.event), c.text);
        EXPECT_EQ(compat::sizeOf(c.event), c.size);
    }
}

// SFML 3 keeps a rotation in radians and gives back degrees a rounding away from those set
// (123.4 came back as 123.399994 on SFML 3.1); bodies are made at the angle an object reads back.
TEST(SfmlCompatAngles, AnObjectReadsBackExactlyTheDegreesSetBroughtIntoAFullTurn) {
    harness::FrameDriver driver;
    test::Log log;
    test::ProbeObject object(driver.game(), log, "object");
    // Whole turns are added or removed until the angle lies from 0 up to but not including 360:
    // -45 + 360 = 315, 400 - 360 = 40, and 720 gives 0, not 360.
    const struct {
        float set, read;
    } cases[] = {{123.4f, 123.4f}, {-45.0f, 315.0f}, {400.0f, 40.0f},   {-0.1f, 359.9f},
                 {720.0f, 0.0f},   {0.3f, 0.3f},     {359.99f, 359.99f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        object.setRotation(c.set);
        // Exact float equality on purpose: a tolerance would hide the rounding this test is meant
        // to catch.
        EXPECT_EQ(object.getRotation(), c.read);
        EXPECT_EQ(compat::wrapDegrees(c.set), c.read);
    }
}

} // namespace
} // namespace gx
