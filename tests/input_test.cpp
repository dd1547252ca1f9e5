/*
 * Feeds hand-made event lists to Input::pollEvents and compares what the actions report
 * afterwards. The fixture binds keys and buttons on a Game's Input, polls with a probe scene that
 * records forwarded events, and gathers the held, pressed and released actions as ordered lists.
 * State carries over from one poll to the next, so the steps of a table-driven sequence depend on
 * those before them. Further tests cover duplicate bindings, text, what reaches the scene and
 * when, and the default controls.
 */
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "input/Input.hpp"
#include "support/Probes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::Log;
using test::ProbeScene;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using Kind = Input::InputType;
using Key = sf::Keyboard::Key;
using Button = sf::Mouse::Button;

// The order here is the order in which actionsWhere reports actions, so expected lists must follow
// it: {Jump, Reset}, not {Reset, Jump}. An action left out of this array would go unnoticed by the
// state checks and by the default controls test.
constexpr Action AllActions[] = {
    Action::MoveLeft,
    Action::MoveRight,
    Action::Jump,
    Action::SpawnObject,
    Action::Reset,
    Action::DebugDrawToggle,
    Action::DebugDrawClear,
    Action::DebugDrawShapes,
    Action::DebugDrawJoints,
    Action::DebugDrawAabb,
    Action::DebugDrawCenterOfMass,
};

sf::Event press(Key key) {
    return compat::keyEvent(compat::EventKind::KeyPressed, key);
}
sf::Event release(Key key) {
    return compat::keyEvent(compat::EventKind::KeyReleased, key);
}
sf::Event down(Button button) {
    return compat::buttonEvent(compat::EventKind::MouseButtonPressed, button);
}
sf::Event up(Button button) {
    return compat::buttonEvent(compat::EventKind::MouseButtonReleased, button);
}
sf::Event plain(compat::EventKind kind) {
    return compat::makeEvent(kind);
}

/// The Input of a real Game and a scene that is handed the forwarded events. Bindings:
/// Jump on W and Up, MoveLeft on the key B (code 1), MoveRight on the right mouse button
/// (code 1 too), Reset on the middle mouse button.
class InputTest : public ::testing::Test {
protected:
    // The binding test counts on these being the only bindings: it expects exactly two for Jump, W
    // and Up. Changing a binding here also changes what the sequence table must expect.
    InputTest() {
        input.bind(Action::Jump, Kind::Keyboard, Input::codeOf(Key::W));
        input.bind(Action::Jump, Kind::Keyboard, Input::codeOf(Key::Up));
        input.bind(Action::MoveLeft, Kind::Keyboard, Input::codeOf(Key::B));
        input.bind(Action::MoveRight, Kind::Mouse, Input::codeOf(Button::Right));
        input.bind(Action::Reset, Kind::Mouse, Input::codeOf(Button::Middle));
    }

    void poll(const std::vector<sf::Event>& events) { input.pollEvents(scene, events); }

    // Asks the query about each entry of AllActions and keeps those that answer true. The result
    // therefore has no duplicates and is in a fixed order, which lets the tests compare it with
    // order-sensitive matchers.
    template <typename Query> std::vector<Action> actionsWhere(Query query) const {
        std::vector<Action> found;
        for (Action action : AllActions)
            if (query(action))
                found.push_back(action);
        return found;
    }
    std::vector<Action> held() const {
        return actionsWhere([this](Action a) { return input.isHeld(a); });
    }
    std::vector<Action> pressed() const {
        return actionsWhere([this](Action a) { return input.wasPressed(a); });
    }
    std::vector<Action> released() const {
        return actionsWhere([this](Action a) { return input.wasReleased(a); });
    }

    Log log;
    // Must stay ahead of input and scene: members are initialised in declaration order, and both
    // are built from driver.game(). Destruction runs the other way, so the scene goes before the
    // Game and the log goes last.
    harness::FrameDriver driver{false};
    Input& input = driver.game().getInput();
    ProbeScene scene{driver.game(), log, "scene"};
};

// --- Held, pressed and released over a sequence of polls ------------------------------------

struct Poll {
    // Handed over in one pollEvents call; an empty list is a poll in which nothing happened, which
    // still ends the previous poll's presses and releases.
    std::vector<sf::Event> events;
    // What is expected after this poll, listed in the order of AllActions. Held is a lasting
    // state, while pressed and released describe this poll alone.
    std::vector<Action> held, pressed, released;
};

struct SequenceCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* title;
    std::vector<Poll> polls;
    friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.title; }
};

class InputSequence : public InputTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(InputSequence, GivesTheStateOfEveryActionAfterEachPoll) {
    const std::vector<Poll>& polls = GetParam().polls;
    // One Input serves the whole sequence and is not reset between polls, so a wrong state in an
    // early poll can make later ones fail too. The trace counts from 1 to tell which poll failed.
    for (std::size_t i = 0; i < polls.size(); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        poll(polls[i].events);
        EXPECT_THAT(held(), ElementsAreArray(polls[i].held));
        EXPECT_THAT(pressed(), ElementsAreArray(polls[i].pressed));
        EXPECT_THAT(released(), ElementsAreArray(polls[i].released));
    }
}

constexpr Action Jump = Action::Jump;
constexpr Action Left = Action::MoveLeft;
constexpr Action Right = Action::MoveRight;
constexpr Action Reset = Action::Reset;

// Presses and releases are counted per key or button, while an action is held as long as one of
// its bindings is down. In EitherOfTwoKeysHoldsTheAction, W gives a press, Up gives a second press
// although Jump is already held, releasing W reports a release with Jump still held, and releasing
// Up ends the hold. Losing focus empties all three lists without reporting a release, and a key
// pressed later in that same poll is forgotten as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputSequence,
    ::testing::Values(
        SequenceCase{"KeyRepeatGivesOnePress",
                     {{{press(Key::W)}, {Jump}, {Jump}, {}},
                      {{press(Key::W), press(Key::W)}, {Jump}, {}, {}},
                      {{release(Key::W)}, {}, {}, {Jump}},
                      {{}, {}, {}, {}}}},
        SequenceCase{"KeyPressedAndReleasedInOnePoll",
                     {{{press(Key::W), release(Key::W)}, {}, {Jump}, {Jump}}, {{}, {}, {}, {}}}},
        SequenceCase{"ReleaseOfAKeyNeverSeenGoingDownChangesNothing",
                     {{{release(Key::W)}, {}, {}, {}},
                      {{press(Key::Up)}, {Jump}, {Jump}, {}},
                      {{release(Key::W)}, {Jump}, {}, {}}}},
        SequenceCase{"EitherOfTwoKeysHoldsTheAction",
                     {{{press(Key::W)}, {Jump}, {Jump}, {}},
                      {{press(Key::Up)}, {Jump}, {Jump}, {}},
                      {{release(Key::W)}, {Jump}, {}, {Jump}},
                      {{release(Key::Up)}, {}, {}, {Jump}}}},
        SequenceCase{"KeyAndButtonWithTheSameCodeAreDistinct",
                     {{{press(Key::B)}, {Left}, {Left}, {}},
                      {{release(Key::B), down(Button::Right)}, {Right}, {Right}, {Left}},
                      {{up(Button::Right)}, {}, {}, {Right}}}},
        SequenceCase{"ButtonHeldAcrossPolls",
                     {{{down(Button::Middle)}, {Reset}, {Reset}, {}},
                      {{}, {Reset}, {}, {}},
                      {{up(Button::Middle)}, {}, {}, {Reset}},
                      {{}, {}, {}, {}}}},
        SequenceCase{
            "ButtonPressedAndReleasedInOnePoll",
            {{{down(Button::Middle), up(Button::Middle)}, {}, {Reset}, {Reset}}, {{}, {}, {}, {}}}},
        SequenceCase{"FocusLossForgetsWhatIsHeldUntilPressedAgain",
                     {{{press(Key::W), down(Button::Middle)}, {Jump, Reset}, {Jump, Reset}, {}},
                      {{plain(compat::EventKind::LostFocus)}, {}, {}, {}},
                      {{plain(compat::EventKind::GainedFocus)}, {}, {}, {}},
                      {{release(Key::W)}, {}, {}, {}}, // W was forgotten, so this is unseen
                      {{press(Key::W)}, {Jump}, {Jump}, {}}}},
        SequenceCase{"FocusLossForgetsPressesAndReleasesEarlierInTheSamePoll",
                     {{{press(Key::Up)}, {Jump}, {Jump}, {}},
                      {{press(Key::B), down(Button::Right), release(Key::Up),
                        plain(compat::EventKind::LostFocus)},
                       {},
                       {},
                       {}},
                      {{}, {}, {}, {}}}},
        SequenceCase{"FocusLossAlsoForgetsWhatFollowsItInTheSamePoll",
                     {{{plain(compat::EventKind::LostFocus), press(Key::W)}, {}, {}, {}},
                      {{press(Key::W)}, {Jump}, {Jump}, {}}}}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Bindings -------------------------------------------------------------------------------

TEST_F(InputTest, BindingIsKeptOncePerActionKindAndCode) {
    input.bind(Action::Jump, Kind::Keyboard, Input::codeOf(Key::W)); // already there
    // Still the two from the constructor, W and Up: binding W again added no third entry.
    EXPECT_EQ(input.getBindings().count(Action::Jump), 2u);

    // The same number as another kind is another binding: mouse 1 is not the key B.
    input.bind(Action::MoveLeft, Kind::Mouse, Input::codeOf(Button::Right));
    EXPECT_EQ(input.getBindings().count(Action::MoveLeft), 2u);
    // The right button is now bound to two actions, and one event must hold both. Left comes
    // before Right because AllActions lists them that way.
    poll({down(Button::Right)});
    EXPECT_THAT(held(), ElementsAre(Left, Right));
}

TEST_F(InputTest, TextIsTheLastCharacterOfThePollAndResetsWithTheNext) {
    // Two characters in one poll: the second replaces the first. It lies above the 8-bit range, so
    // text cut down to a byte would fail the comparison.
    poll({compat::textEvent(U'a'), compat::textEvent(U'\u017e')});
    EXPECT_EQ(input.getLastText(), U'\u017e');
    // A poll without text events has to bring the value back to 0 instead of keeping the old
    // character.
    poll({});
    EXPECT_EQ(input.getLastText(), 0u);
}

// --- Forwarding to the scene ----------------------------------------------------------------

TEST_F(InputTest, EveryEventButKeysButtonsAndTextReachesTheScene) {
    // The kinds that Input keeps for itself. A kind missing from this list is expected at the
    // scene, so a newly consumed kind has to be added here.
    const std::vector<compat::EventKind> consumed = {
        compat::EventKind::KeyPressed, compat::EventKind::KeyReleased,
        compat::EventKind::MouseButtonPressed, compat::EventKind::MouseButtonReleased,
        compat::EventKind::TextEntered};
    // Walks the numeric values from 0 up to Count, so a kind added before Count is covered without
    // touching the loop.
    for (int t = 0; t < static_cast<int>(compat::EventKind::Count); ++t) {
        const auto type = static_cast<compat::EventKind>(t);
        const bool isConsumed = std::find(consumed.begin(), consumed.end(), type) != consumed.end();
        SCOPED_TRACE("event type " + std::to_string(t));
        // The scene's record grows with each forwarded event; without this, events from earlier
        // rounds would break both expectations below.
        scene.events.clear();
        poll({plain(type)});
        if (isConsumed)
            EXPECT_TRUE(scene.events.empty());
        else
            EXPECT_THAT(scene.events, ElementsAre(type));
    }
}

TEST_F(InputTest, ForwardedEventReachesTheSceneAtOnceInOrder) {
    // Filled from inside the scene's event hook, so it captures Jump's state at the moment of
    // forwarding, not after the poll.
    std::vector<bool> jumpHeldWhenForwarded;
    scene.whenEvent = [&](const sf::Event&) {
        jumpHeldWhenForwarded.push_back(input.isHeld(Action::Jump));
    };

    // W is down when Resized and MouseMoved are forwarded and up again for Closed and LostFocus,
    // giving true, true, false, false. If forwarding waited until the end of the poll, the first
    // two would read false.
    poll({press(Key::W), plain(compat::EventKind::Resized), plain(compat::EventKind::MouseMoved),
          release(Key::W), plain(compat::EventKind::Closed), plain(compat::EventKind::LostFocus)});

    EXPECT_THAT(scene.events, ElementsAre(compat::EventKind::Resized, compat::EventKind::MouseMoved,
                                          compat::EventKind::Closed, compat::EventKind::LostFocus));
    EXPECT_THAT(jumpHeldWhenForwarded, ElementsAre(true, true, false, false));
}

// --- The game's controls --------------------------------------------------------------------

struct Control {
    Action action;
    Kind kind;
    // Means nothing without the kind, since a key and a mouse button can share a number.
    std::uint16_t code;
};

// Has to mirror the default bindings one to one: the test compares the number of entries as well
// as the effect of each. An action with several controls has a row for each of them.
constexpr Control Controls[] = {
    {Action::MoveLeft, Kind::Keyboard, Input::codeOf(Key::A)},
    {Action::MoveLeft, Kind::Keyboard, Input::codeOf(Key::Left)},
    {Action::MoveRight, Kind::Keyboard, Input::codeOf(Key::D)},
    {Action::MoveRight, Kind::Keyboard, Input::codeOf(Key::Right)},
    {Action::Jump, Kind::Keyboard, Input::codeOf(Key::W)},
    {Action::Jump, Kind::Keyboard, Input::codeOf(Key::Up)},
    {Action::SpawnObject, Kind::Keyboard, Input::codeOf(Key::Space)},
    {Action::SpawnObject, Kind::Mouse, Input::codeOf(Button::Right)},
    {Action::Reset, Kind::Keyboard, Input::codeOf(Key::R)},
    {Action::Reset, Kind::Keyboard, Input::codeOf(Key::F10)},
    {Action::Reset, Kind::Mouse, Input::codeOf(Button::Middle)},
    {Action::DebugDrawToggle, Kind::Keyboard, Input::codeOf(Key::F1)},
    {Action::DebugDrawClear, Kind::Keyboard, Input::codeOf(Key::F2)},
    {Action::DebugDrawShapes, Kind::Keyboard, Input::codeOf(Key::F3)},
    {Action::DebugDrawJoints, Kind::Keyboard, Input::codeOf(Key::F4)},
    {Action::DebugDrawAabb, Kind::Keyboard, Input::codeOf(Key::F5)},
    {Action::DebugDrawCenterOfMass, Kind::Keyboard, Input::codeOf(Key::F6)},
};

// Each control presses its own action and no other, and nothing else is bound.
TEST(DefaultControls, EachKeyAndButtonPressesExactlyItsAction) {
    Log log;
    harness::FrameDriver driver; // with the default controls
    Input& input = driver.game().getInput();
    ProbeScene scene(driver.game(), log, "scene");

    // Together with the loop this rules out extra bindings: every row must work, and there may be
    // no more bindings than rows.
    EXPECT_EQ(input.getBindings().size(), std::size(Controls));
    for (const Control& control : Controls) {
        SCOPED_TRACE("code " + std::to_string(control.code) +
                     (control.kind == Kind::Mouse ? " (mouse)" : " (key)"));
        const bool mouse = control.kind == Kind::Mouse;
        // Both casts are made from the same number, but only the one that fits the control's kind
        // is used to build events.
        const auto key = static_cast<Key>(control.code);
        const auto button = static_cast<Button>(control.code);
        input.pollEvents(scene, {mouse ? down(button) : press(key)});
        // Compares for equality over all actions, so the check fails both when the right action is
        // missing and when another one is pressed along with it.
        for (Action action : AllActions)
            EXPECT_EQ(input.wasPressed(action), action == control.action)
                << "action " << static_cast<int>(action);
        // Lets go of the control in a poll of its own, so the next row starts with nothing held.
        input.pollEvents(scene, {mouse ? up(button) : release(key)});
    }
}

} // namespace
} // namespace gx
