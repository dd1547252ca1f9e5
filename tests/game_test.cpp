/*
 * Drives a game frame by frame and checks the order in which scenes and objects are entered,
 * updated, drawn and deleted. Probe scenes and objects append labelled entries to one shared log;
 * a test clears it, performs a step and compares what was added. Hooks on the probes run code in
 * the middle of a step, to request a switch or sample the game's state there. A scene set outside
 * a frame takes over at once, while one set during a frame waits for the next, and the tests build
 * their setups on that difference.
 */
#include "app/Game.hpp"
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"
#include "support/Probes.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_world.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::Log;
using test::ProbeObject;
using test::ProbeScene;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

/// A level with the real level behaviour (close on Closed, physics step, clear-and-draw) and
/// nothing in it but its ObjectWorld, which it creates first as every level does.
class BareLevel : public SceneLevel {
public:
    // The log is held by reference and must outlive the level, which writes to it on each update
    // and draw.
    BareLevel(Game& owner, Log& givenLog) : SceneLevel(owner), log(givenLog) {}

    void onEnter() override {
        auto* objectWorld = getGame().getInstanceManager().create<ObjectWorld>(0, 0, 0);
        // Hands the world to the base class; from here on getWorld() is not null, which the
        // zero-dt test relies on when it adds a body.
        attachPhysics(objectWorld->getWorld(), objectWorld->getContactManager());
    }
    sf::Vector2i getLevelSize() const override { return {800, 600}; }
    void restart() override {}
    void update(float dt) override {
        // Logged before the base call, so the entry stands ahead of anything the base update might
        // cause to be logged.
        log.push_back("level.update");
        SceneLevel::update(dt);
    }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override {
        // A const method may still append here, because the member is a reference and constness
        // does not reach the log behind it.
        log.push_back("level.draw");
        SceneLevel::draw(target, states);
    }

private:
    Log& log;
};

class GameTest : public ::testing::Test {
protected:
    Game& game() { return driver.game(); }
    InstanceManager& objects() { return game().getInstanceManager(); }
    ProbeObject* probe(const std::string& label, int depth = 0) {
        return objects().create<ProbeObject>(0, 0, 0, log, label, depth);
    }
    // The raw pointer is taken before the move, which empties the unique_ptr. It stays valid only
    // until the game deletes the scene, so a test must not use it after a switch has replaced that
    // scene.
    ProbeScene* install(const std::string& label) {
        auto scene = std::make_unique<ProbeScene>(game(), log, label);
        ProbeScene* raw = scene.get();
        game().setScene(std::move(scene));
        return raw;
    }

    // Declared before the driver on purpose of order: members are destroyed in reverse, so the log
    // still exists when the game's remaining probes write their delete entries.
    Log log;
    harness::FrameDriver driver{false};
};

// --- Switching ------------------------------------------------------------------------------

TEST_F(GameTest, SwitchRunsExitThenRemovesObjectsWhileTheOldSceneLivesThenDeletesItThenEnters) {
    ProbeScene* first = install("A");
    ProbeObject* leaving = probe("leaving", 5);
    ProbeObject* kept = probe("kept", 0);
    kept->setPersistent(true);
    bool oldSceneCurrentDuringRemoval = false;
    // Sampled inside the removal itself, since after setScene() returns the old scene is gone and
    // its pointer could no longer tell the order.
    leaving->whenDestroyed = [&] { oldSceneCurrentDuringRemoval = game().getScene() == first; };
    const int keptId = kept->getId();

    auto next = std::make_unique<ProbeScene>(game(), log, "B");
    ProbeScene* second = next.get();
    // Stays -1 if the enter hook never runs, and the id comparison below then fails for any kept
    // id of zero or more.
    int enteredId = -1;
    second->whenEntered = [&] { enteredId = probe("entered")->getId(); };
    log.clear();
    game().setScene(std::move(next)); // outside a frame: at once

    // No entry for "kept" may appear: a persistent object is neither destroyed nor deleted by the
    // switch.
    EXPECT_THAT(log, ElementsAre("A.exit", "leaving.destroy", "leaving.delete", "A.delete",
                                 "B.enter", "entered.create"));
    EXPECT_TRUE(oldSceneCurrentDuringRemoval);
    EXPECT_EQ(game().getScene(), second);
    EXPECT_GT(enteredId, keptId); // the id counter is never reset

    // The persistent object went along into the new scene.
    log.clear();
    driver.frame();
    EXPECT_THAT(log, ElementsAre("B.update", "kept.update", "entered.update", "B.draw", "kept.draw",
                                 "entered.draw"));
}

// Undrawn frames are what the autopilot's search plays on: everything but the drawing.
TEST_F(GameTest, AFrameWithoutPresentingUpdatesAsADrawnOneButDrawsNothing) {
    install("A");
    probe("o");
    log.clear();

    driver.setPresenting(false);
    driver.frame();
    EXPECT_THAT(log, ElementsAre("A.update", "o.update"));

    log.clear();
    driver.setPresenting(true);
    driver.frame();
    EXPECT_THAT(log, ElementsAre("A.update", "o.update", "A.draw", "o.draw"));
}

struct RequestCase {
    const char* title;
    bool duringEvents; ///< else during the update
    // The whole log expected for the frame that makes the requests. The frame after it is the same
    // for both cases and is spelled out in the test.
    std::vector<std::string> requestFrame;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.title; }
};

class SceneRequest : public GameTest, public ::testing::WithParamInterface<RequestCase> {};

// Two requests in one frame: the earlier pending scene dies on the spot without ever being
// entered or exited, the frame is not drawn, and the later one takes over when the next begins.
TEST_P(SceneRequest, IsDeferredToTheNextFrameAndTheLaterRequestWins) {
    ProbeScene* current = install("A");
    probe("o");
    // Gets one value from the request and one from the winner's entry, so its length also shows
    // that each ran exactly once.
    std::vector<bool> updatingWhenAsked;
    auto request = [&] {
        updatingWhenAsked.push_back(game().isUpdating());
        game().setScene(std::make_unique<ProbeScene>(game(), log, "B"));
        // Marks the point between the two requests. "B.delete" must fall between "asked-B" and
        // "asked-C", which places B's deletion inside the second setScene() call.
        log.push_back("asked-B");
        auto winner = std::make_unique<ProbeScene>(game(), log, "C");
        // This hook runs a frame later, when the request has long returned, so it may use only the
        // test's own state and not the local winner, which is moved away below.
        winner->whenEntered = [&] {
            updatingWhenAsked.push_back(game().isUpdating());
            probe("n"); // registered at once: a switch runs outside the update pass
        };
        game().setScene(std::move(winner));
        log.push_back("asked-C");
    };
    if (GetParam().duringEvents)
        current->whenEvent = [&](const sf::Event&) { request(); };
    else
        current->whenUpdated = request;

    log.clear();
    // Queued in both cases, so "A.event" is logged either way and the two expected logs differ
    // only in where the requests fall.
    driver.queue(compat::makeEvent(compat::EventKind::Resized));
    driver.frame();
    EXPECT_THAT(log, ElementsAreArray(GetParam().requestFrame));
    EXPECT_EQ(game().getScene(), current);
    ASSERT_NE(game().getPendingScene(), nullptr);

    log.clear();
    driver.frame();
    // The switch is finished before the update begins, so the new scene and the object made on
    // entry are updated and drawn in this same frame.
    EXPECT_THAT(log, ElementsAre("A.exit", "o.destroy", "o.delete", "A.delete", "C.enter",
                                 "n.create", "C.update", "n.update", "C.draw", "n.draw"));
    EXPECT_EQ(game().getPendingScene(), nullptr);
    // True from the request in both cases, so event handling counts as updating too; false from
    // C's entry.
    EXPECT_THAT(updatingWhenAsked, ElementsAre(true, false));
}

// In both cases "o.update" still follows the requests: a pending switch does not cut the running
// update short, it only drops the draw entries.
INSTANTIATE_TEST_SUITE_P(Cases, SceneRequest,
                         ::testing::Values(RequestCase{"DuringEvents",
                                                       true,
                                                       {"A.event", "asked-B", "B.delete", "asked-C",
                                                        "A.update", "o.update"}},
                                           RequestCase{"DuringUpdate",
                                                       false,
                                                       {"A.event", "A.update", "asked-B",
                                                        "B.delete", "asked-C", "o.update"}}),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Frame time -----------------------------------------------------------------------------

TEST_F(GameTest, FrameTimeReachesSceneAndObjectsUnchangedIncludingZero) {
    ProbeScene* scene = install("A");
    ProbeObject* object = probe("o");

    driver.frame(0.0f);
    // Exact comparison is sound because the value is only passed along, and 0 and 0.75 are both
    // exact as floats.
    EXPECT_EQ(object->lastDt, 0.0f);
    driver.frame(0.75f); // a slow frame is passed on as it is, not clamped
    EXPECT_EQ(object->lastDt, 0.75f);
    EXPECT_THAT(scene->dts, ElementsAre(0.0f, 0.75f));
}

TEST_F(GameTest, LevelFramesWithZeroDtLeaveBodiesAtRestAndFinite) {
    auto level = std::make_unique<BareLevel>(game(), log);
    BareLevel* raw = level.get();
    game().setScene(std::move(level));
    // The world is already there without running a frame, because a scene set outside a frame is
    // entered at once.
    b2World* world = raw->getWorld();
    ASSERT_NE(world, nullptr);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(5.0f, 10.0f);
    b2Body* ball = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    ball->CreateFixture(&circle, 1.0f);

    // Gravity adds acceleration times dt to the velocity, which is zero here, so the checks below
    // can be exact. A division by dt in the step would show up as an infinite or NaN position.
    driver.frames(3, 0.0f);
    EXPECT_EQ(ball->GetPosition().x, 5.0f);
    EXPECT_EQ(ball->GetPosition().y, 10.0f);
    EXPECT_EQ(ball->GetLinearVelocity().Length(), 0.0f);

    // Box2D updates the velocity before the position, so a single step from rest already moves the
    // ball.
    driver.frame(1.0f / 60.0f);
    EXPECT_TRUE(std::isfinite(ball->GetPosition().y));
    EXPECT_LT(ball->GetPosition().y, 10.0f); // and a real step still lets it fall
}

// --- Window events in a level ---------------------------------------------------------------

TEST_F(GameTest, CloseEventClosesTheWindowAndTheFrameStillUpdatesAndDraws) {
    game().setScene(std::make_unique<BareLevel>(game(), log));
    probe("o");
    log.clear();

    driver.queue(compat::makeEvent(compat::EventKind::Closed));
    driver.frame();

    EXPECT_FALSE(game().getWindow().isOpen());
    // The close is handled before the update, yet both update and draw follow it in the same
    // frame.
    EXPECT_THAT(log, ElementsAre("level.update", "o.update", "level.draw", "o.draw"));
}

TEST_F(GameTest, LevelIgnoresEveryOtherForwardedEvent) {
    game().setScene(std::make_unique<BareLevel>(game(), log));
    const compat::EventKind others[] = {
        compat::EventKind::Resized,
        compat::EventKind::LostFocus,
        compat::EventKind::GainedFocus,
        compat::EventKind::Other,
        compat::EventKind::MouseWheelScrolled,
        compat::EventKind::MouseMoved,
        compat::EventKind::MouseEntered,
        compat::EventKind::MouseLeft,
        compat::EventKind::JoystickMoved,
        compat::EventKind::JoystickConnected,
        compat::EventKind::JoystickButtonPressed,
    };
    // All eleven go into one frame, so a single update and draw in the log, with the window still
    // open, covers them together.
    for (compat::EventKind type : others)
        driver.queue(compat::makeEvent(type));
    log.clear();
    driver.frame();

    EXPECT_TRUE(game().getWindow().isOpen());
    EXPECT_THAT(log, ElementsAre("level.update", "level.draw"));
}

// --- Destruction ----------------------------------------------------------------------------

// Pending scene, then the current scene without its onExit, then the objects without their
// onDestroy; the registry is still whole while the scene goes, the window still open while the
// objects go.
TEST(GameDestruction, GoesPendingSceneCurrentSceneObjectsAndWindowLast) {
    // Outlives the game, whose probes write to it while being deleted.
    Log log;
    std::unique_ptr<Game> owner = test::makeHiddenGame();
    Game& game = *owner;

    auto current = std::make_unique<ProbeScene>(game, log, "current");
    ProbeScene* scene = current.get();
    game.setScene(std::move(current));
    std::vector<ProbeObject*> made;
    for (const char* label : {"o1", "o2"})
        made.push_back(game.getInstanceManager().create<ProbeObject>(0, 0, 0, log, label));
    // Asking from within the update is what leaves the scene pending; the same call outside a
    // frame would switch at once.
    scene->whenUpdated = [&] { game.setScene(std::make_unique<ProbeScene>(game, log, "pending")); };
    game.frame(0.0f, {});
    ASSERT_NE(game.getPendingScene(), nullptr);

    std::size_t objectsWhenSceneWent = 0;
    // Runs inside owner.reset() and asks the half-destroyed game for its registry, so it works
    // only while the objects are destroyed after the scene.
    scene->whenDeleted = [&] {
        objectsWhenSceneWent = game.getInstanceManager().getObjects().size();
    };
    std::vector<bool> windowOpenWhenObjectWent;
    for (ProbeObject* object : made)
        object->whenDeleted = [&] {
            // Likewise needs the window to outlast the objects; each deletion adds one value.
            windowOpenWhenObjectWent.push_back(game.getWindow().isOpen());
        };

    log.clear();
    owner.reset();

    // Guards the iterator arithmetic below, and by its exact count rules out extra entries: an
    // exit of the current scene, for example, would make five.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 2),
                ElementsAre("pending.delete", "current.delete"));
    // The order among the objects themselves is left open; only their place after both scenes is
    // checked.
    EXPECT_THAT(std::vector<std::string>(log.begin() + 2, log.end()),
                UnorderedElementsAre("o1.delete", "o2.delete"));
    EXPECT_EQ(objectsWhenSceneWent, 2u);
    EXPECT_THAT(windowOpenWhenObjectWent, ElementsAre(true, true));
}

} // namespace
} // namespace gx
