// The physics layer: contact dispatch, the level's world, and physics objects in the level's
// frame of reference.

#include "physics/ContactManager.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"
#include "support/BallObject.hpp"
#include "support/FixtureLevel.hpp"
#include "support/Probes.hpp"

#include <box2d/b2_contact.h>
#include <box2d/b2_polygon_shape.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::BallObject;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Each;

// Worlds built by hand in these tests step with the same 1/60 s as the game's frame, because some
// results are compared with exact equality; a different step length would make the two simulations
// drift apart.
constexpr float Dt = 1.0f / 60.0f;

// A level that holds nothing but its ObjectWorld, in the real Game.
class BareLevelTest : public test::FixtureLevelTest {
protected:
    SceneLevel& enterBare(sf::Vector2i size = {2880, 900}) {
        // With an empty builder the level starts without test objects, so body counts and object
        // counts can be checked as exact numbers. The default size is 96 by 30 metres at 30 pixels
        // to the metre.
        return enter({.build = {}, .size = size, .keyController = false});
    }
    ObjectWorld& objectWorld() {
        // The count check does not stop the test, so at(0) does the guarding: with no ObjectWorld
        // it throws instead of reading past the end of an empty vector.
        const std::vector<ObjectWorld*> found = all<ObjectWorld>();
        EXPECT_EQ(found.size(), 1u);
        return *found.at(0);
    }
};

// ContactManager ------------------------------------------------------------------------------

// A ball resting a hair inside a ground box: they begin touching in the first step.
class ContactTest : public ::testing::Test {
protected:
    // The ground body stays at the origin and is static by default, so the box's top lies at y =
    // 0.5. The ball has a radius of 0.5 and its centre at 0.99, which puts its underside at 0.49:
    // an overlap of 0.01 m, enough to touch in the first step. Nothing has been stepped yet, so a
    // test can register its callbacks before the contact begins.
    ContactTest() {
        world.SetContactListener(&contacts);
        b2BodyDef groundDef;
        b2Body* groundBody = world.CreateBody(&groundDef);
        b2PolygonShape box;
        box.SetAsBox(5.0f, 0.5f);
        ground = groundBody->CreateFixture(&box, 0.0f);
        ballBody = test::createBall(world, {0.0f, 0.99f}, 0.0f, b2_dynamicBody);
        ball = ballBody->GetFixtureList();
    }

    // The tag is captured by value because the callback runs during a later step, when the
    // parameter is long gone. The log and the contact pointers go to the fixture's members through
    // this, so a callback must not outlive the test object.
    ContactCallback logAs(std::string tag) {
        return [this, tag](b2Contact* contact) {
            log.push_back(tag);
            seen.push_back(contact);
        };
    }
    // Lifts the ball far off the ground, so the next step ends the contact.
    void separate() { ballBody->SetTransform({0.0f, 20.0f}, 0.0f); }

    b2World world{b2Vec2(0.0f, -12.0f)};
    ContactManager contacts;
    b2Fixture* ground = nullptr;
    b2Fixture* ball = nullptr;
    b2Body* ballBody = nullptr;
    std::vector<std::string> log;
    std::vector<b2Contact*> seen;
};

// A single counter serves the begin, end, pre-solve and post-solve registries, so a handle is
// unique within its manager whatever kind of callback it stands for.
TEST_F(ContactTest, HandlesCountFromOneOverAllRegistriesAndAreNeverReused) {
    EXPECT_EQ(contacts.addBeginContactCallback(ground, logAs("a")), 1);
    EXPECT_EQ(contacts.addBeginContactCallback(ball, logAs("b")), 2);
    EXPECT_EQ(contacts.addEndContactCallback(ground, logAs("c")), 3);
    EXPECT_EQ(contacts.addPreSolveCallback(ground, [](b2Contact*, const b2Manifold*) {}), 4);
    EXPECT_EQ(contacts.addPostSolveCallback(ground, [](b2Contact*, const b2ContactImpulse*) {}), 5);
    // Handle 2 is free again after this, yet the next registration gets 6. Reusing 2 would let a
    // caller that still holds the old handle remove somebody else's callback.
    contacts.removeBeginContactCallback(ball, 2);
    EXPECT_EQ(contacts.addBeginContactCallback(ball, logAs("d")), 6);

    // The counter belongs to the manager and is not shared between managers: a second one starts
    // at 1 although the first has already reached 6.
    ContactManager fresh;
    EXPECT_EQ(fresh.addBeginContactCallback(ground, logAs("e")), 1);
}

TEST_F(ContactTest, RunsFixtureAsCallbacksThenFixtureBsEachInRegistrationOrder) {
    // Registered interleaved, so neither the order of registration over all fixtures nor the
    // map's own order can pass for the right one.
    contacts.addBeginContactCallback(ball, logAs("ball 1"));
    contacts.addBeginContactCallback(ground, logAs("ground 1"));
    contacts.addBeginContactCallback(ball, logAs("ball 2"));
    contacts.addBeginContactCallback(ground, logAs("ground 2"));

    // Contact begins only once, in this step, so the four registered callbacks give exactly four
    // log entries.
    world.Step(Dt, 8, 4);

    // This has to be an ASSERT, since the lines below index seen[0].
    ASSERT_EQ(seen.size(), 4u);
    // Box2D puts the polygon first in a polygon-circle contact.
    ASSERT_EQ(seen[0]->GetFixtureA(), ground);
    // Plain registration order would read ball 1, ground 1, ball 2, ground 2. The expected list
    // groups by fixture first, A before B, and keeps registration order only within a fixture.
    EXPECT_EQ(log, (std::vector<std::string>{"ground 1", "ground 2", "ball 1", "ball 2"}));
    for (b2Contact* contact : seen)
        EXPECT_EQ(contact, seen[0]);
}

// A removal takes effect only if the handle is registered for the very fixture that is passed;
// otherwise it does nothing and raises no error.
TEST_F(ContactTest, RemovalTakesOnlyTheFixturesOwnHandle) {
    const int first = contacts.addBeginContactCallback(ground, logAs("ground 1"));
    contacts.addBeginContactCallback(ground, logAs("ground 2"));
    const int ballHandle = contacts.addBeginContactCallback(ball, logAs("ball"));

    contacts.removeBeginContactCallback(ground, ballHandle); // another fixture's handle
    // The count runs over all fixtures: two callbacks on the ground and one on the ball.
    EXPECT_EQ(contacts.getBeginContactCallbackCount(), 3u);
    contacts.removeBeginContactCallback(ground, first);
    contacts.removeBeginContactCallback(ground, first); // a second time
    contacts.removeBeginContactCallback(ball, 99);      // never given out
    EXPECT_EQ(contacts.getBeginContactCallbackCount(), 2u);

    // The counts alone would not show which callbacks survived, so a real contact is dispatched to
    // find out.
    world.Step(Dt, 8, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"ground 2", "ball"}));
}

TEST_F(ContactTest, EndPreSolveAndPostSolveDispatchLikeBeginContact) {
    std::vector<std::string> calls;
    const b2Manifold* manifold = nullptr;
    const b2ContactImpulse* impulse = nullptr;
    // The inner lambda copies the tag, because the outer one's parameter ends when it returns;
    // calls is shared by reference so that all callbacks write into one list.
    auto end = [&](std::string tag) { return [&calls, tag](b2Contact*) { calls.push_back(tag); }; };
    // The ball is registered before the ground here, while the last check expects the ground
    // first. That shows that end callbacks too follow the contact's A and B order.
    contacts.addEndContactCallback(ball, end("end ball"));
    contacts.addEndContactCallback(ground, end("end ground"));
    const int pre = contacts.addPreSolveCallback(ground, [&](b2Contact*, const b2Manifold* m) {
        calls.push_back("pre ground");
        manifold = m;
    });
    const int post =
        contacts.addPostSolveCallback(ball, [&](b2Contact*, const b2ContactImpulse* i) {
            calls.push_back("post ball");
            impulse = i;
        });

    world.Step(Dt, 8, 4);
    // The time-of-impact pass of a step may solve the contact once more.
    EXPECT_THAT(calls, Contains("pre ground"));
    // Contains and Each are used in place of an exact list because the number of solves is open.
    // Each also proves that no end callback ran while the two still touch.
    EXPECT_THAT(calls, Contains("post ball"));
    EXPECT_THAT(calls, Each(AnyOf("pre ground", "post ball")));
    // The pointers are only compared with null. Box2D passes the manifold and the impulse for use
    // during the callback, so their contents must not be read after the step.
    EXPECT_NE(manifold, nullptr);
    EXPECT_NE(impulse, nullptr);

    // The log is emptied so that the next check sees only what the second step adds. The end
    // callbacks stay registered for the third step.
    calls.clear();
    contacts.removePreSolveCallback(ground, pre);
    contacts.removePostSolveCallback(ball, post);
    world.Step(Dt, 8, 4);
    EXPECT_TRUE(calls.empty()) << "still touching, but both solve callbacks are gone";

    separate();
    world.Step(Dt, 8, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"end ground", "end ball"}));
}

// ObjectWorld ---------------------------------------------------------------------------------

using ObjectWorldTest = BareLevelTest;

// Construction and onCreate are separate stages: the getters return null until onCreate has built
// the world and its contact manager. The object is made directly on the stack here, and no level
// is entered.
TEST_F(ObjectWorldTest, OwnsNothingUntilCreatedThenAWorldWithItsContactManagerAsListener) {
    ObjectWorld objectWorld(game());
    EXPECT_EQ(objectWorld.getWorld(), nullptr);
    EXPECT_EQ(objectWorld.getContactManager(), nullptr);
    EXPECT_EQ(objectWorld.getDepth(), -80000);
    EXPECT_FALSE(objectWorld.isVisible());
    EXPECT_EQ(objectWorld.getName(), "");

    objectWorld.onCreate();
    b2World* world = objectWorld.getWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(objectWorld.getContactManager(), nullptr);
    EXPECT_EQ(world->GetGravity(), b2Vec2(0.0f, -12.0f));

    // The world reports its contacts to this ContactManager.
    b2Body* resting = test::createBall(*world, {0.0f, 0.0f}, 0.0f, b2_dynamicBody);
    test::createBall(*world, {0.0f, 0.9f}, 0.0f, b2_dynamicBody);
    // The balls' centres are 0.9 m apart and their radii add up to 1 m, so they overlap by 0.1 m
    // and begin touching in the single step that update makes. Both fall at the same rate, so
    // gravity does not part them.
    int began = 0;
    objectWorld.getContactManager()->addBeginContactCallback(resting->GetFixtureList(),
                                                             [&](b2Contact*) { ++began; });
    objectWorld.update(Dt);
    EXPECT_EQ(began, 1);
}

// The comparison is exact, so both worlds must get the same bodies, in the same order, with the
// same gravity and step arguments. Changing any of these on one side only can alter the last bits
// of the result.
TEST_F(ObjectWorldTest, ALevelFrameStepsTheWorldTwiceWithTheFrameTime) {
    enterBare();
    // A leaning stack of balls on a fixed one, the same in the level and in a reference world:
    // in a stack the solver's iteration counts show in where the top ball ends up.
    b2World reference(b2Vec2(0.0f, -12.0f));
    objects().create<BallObject>(10.0f, 10.0f, 0.0f, b2_staticBody);
    test::createBall(reference, {10.0f, 10.0f}, 0.0f, b2_staticBody);
    BallObject* top = nullptr;
    b2Body* expected = nullptr;
    for (int i = 1; i <= 6; ++i) {
        // Ball 1 is at (10.01, 10.9) and ball 6 at (10.06, 15.4). The spacing of 0.9 m is less
        // than a diameter, so neighbours overlap and the solver has real work to do. After the
        // loop, top and expected both refer to the sixth ball.
        const b2Vec2 at(10.0f + 0.01f * i, 10.0f + 0.9f * i);
        top = objects().create<BallObject>(at.x, at.y, 0.0f);
        expected = test::createBall(reference, at, 0.0f, b2_dynamicBody);
    }

    frame();
    reference.Step(Dt, 8, 4);
    reference.Step(Dt, 8, 4);
    EXPECT_EQ(top->getBody()->GetPosition(), expected->GetPosition());
    EXPECT_EQ(top->getBody()->GetLinearVelocity(), expected->GetLinearVelocity());

    // The ObjectWorld alone is one of the two steps.
    objectWorld().update(Dt);
    // The reference world has now made three steps: two for the frame and one for the direct
    // update.
    reference.Step(Dt, 8, 4);
    EXPECT_EQ(top->getBody()->GetPosition(), expected->GetPosition());
}

TEST_F(ObjectWorldTest, ARestartedLevelGetsAFreshWorldWithHandlesFromOne) {
    SceneLevel& first = enterBare();
    BallObject* ball = objects().create<BallObject>(10.0f, 20.0f, 0.0f);
    b2Fixture* fixture = ball->getBody()->GetFixtureList();
    EXPECT_EQ(first.getContactManager()->addBeginContactCallback(fixture, [](b2Contact*) {}), 1);
    EXPECT_EQ(first.getContactManager()->addBeginContactCallback(fixture, [](b2Contact*) {}), 2);
    // The id is saved as a number before the restart. Comparing addresses would prove little, as a
    // new object may be given the old one's memory.
    const int firstWorldId = objectWorld().getId();

    first.restart(); // outside a frame: the switch happens at once

    // The level is fetched again because the restart has replaced the scene that first refers to;
    // first, ball and fixture are not used from here on.
    SceneLevel& second = level();
    EXPECT_NE(objectWorld().getId(), firstWorldId);
    EXPECT_EQ(second.getWorld(), objectWorld().getWorld());
    EXPECT_EQ(second.getWorld()->GetBodyCount(), 0);
    EXPECT_EQ(objects().getObjects().size(), 1u) << "only the new ObjectWorld is left";
    BallObject* newBall = objects().create<BallObject>(10.0f, 20.0f, 0.0f);
    // Two handles were given out before the restart, so a manager carried over would answer 3
    // here.
    EXPECT_EQ(second.getContactManager()->addBeginContactCallback(
                  newBall->getBody()->GetFixtureList(), [](b2Contact*) {}),
              1);
}

// Box2dObject ---------------------------------------------------------------------------------

struct PlacementCase {
    sf::Vector2i levelSize;
    b2Vec2 metres;
    // Screen coordinates with y pointing down: x = 30 · metres.x and y = level height − 30 ·
    // metres.y. For (10, 5) m in a level 900 pixels high that is (300, 900 − 150) = (300, 750).
    sf::Vector2f pixel;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PlacementCase; without it a failing case would print as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << "(" << c.metres.x << ", " << c.metres.y << ") m in a level of " << c.levelSize.x
         << " x " << c.levelSize.y << " px at pixel (" << c.pixel.x << ", " << c.pixel.y << ")";
}

// BareLevelTest already brings in the GoogleTest fixture base, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class PlacementTest : public BareLevelTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, DrawsThePhysicsPointAtItsLevelPixel) {
    const PlacementCase& c = GetParam();
    enterBare(c.levelSize);
    // A static body, and no frame is run, so the object is drawn exactly where it was placed.
    BallObject* object = objects().create<BallObject>(c.metres.x, c.metres.y, 0.0f, b2_staticBody);
    // The view is 8 by 8 level pixels on an 8 by 8 picture, centred on the expected point.
    test::Snapshot picture(c.pixel, {8.0f, 8.0f}, {8, 8});
    picture.draw(*object);

    const sf::Transform& toPixels = object->renderTransform;
    const sf::Vector2f origin = toPixels.transformPoint({0.0f, 0.0f});
    EXPECT_FLOAT_EQ(origin.x, c.pixel.x);
    EXPECT_FLOAT_EQ(origin.y, c.pixel.y);
    // 30 pixels to the metre, y up: the ball's rim half a metre right of and above its centre.
    EXPECT_EQ(toPixels.transformPoint({0.5f, 0.0f}), origin + sf::Vector2f(15.0f, 0.0f));
    EXPECT_EQ(toPixels.transformPoint({0.0f, 0.5f}), origin + sf::Vector2f(0.0f, -15.0f));
}

// Two level heights are needed to show that the flip of y uses the level's own size: the physics
// origin lands at y = 900 in one and at y = 1125 in the other. The far corners check the scale, as
// 72 · 30 = 2160 and 37.5 · 30 = 1125.
INSTANTIATE_TEST_SUITE_P(
    LevelCorners, PlacementTest,
    ::testing::Values(PlacementCase{{2880, 900}, {0.0f, 0.0f}, {0.0f, 900.0f}},
                      PlacementCase{{2880, 900}, {96.0f, 30.0f}, {2880.0f, 0.0f}},
                      PlacementCase{{2880, 900}, {10.0f, 5.0f}, {300.0f, 750.0f}},
                      PlacementCase{{2160, 1125}, {0.0f, 0.0f}, {0.0f, 1125.0f}},
                      PlacementCase{{2160, 1125}, {72.0f, 37.5f}, {2160.0f, 0.0f}}));

using Box2dObjectTest = BareLevelTest;

TEST_F(Box2dObjectTest, ABodyTurnedAQuarterIsShownTurnedCounterClockwise) {
    enterBare();
    BallObject* object = objects().create<BallObject>(10.0f, 5.0f, 0.0f);
    object->getBody()->SetTransform({10.0f, 5.0f}, b2_pi / 2.0f);
    // Calling update directly copies the body's angle to the object without stepping the world, so
    // gravity cannot shift the dynamic ball first.
    object->update(Dt);
    EXPECT_NEAR(object->getRotation(), 90.0f, 1e-4f);

    test::Snapshot picture({300.0f, 750.0f}, {8.0f, 8.0f}, {8, 8});
    picture.draw(*object);
    // The body's x axis, one metre long, points straight up the screen.
    const sf::Vector2f tip = object->renderTransform.transformPoint({1.0f, 0.0f});
    EXPECT_NEAR(tip.x, 300.0f, 1e-3f);
    // The ball's centre is at pixel y = 900 − 5 · 30 = 750, and one metre up takes off 30 more. A
    // turn in the wrong direction would give 780.
    EXPECT_NEAR(tip.y, 720.0f, 1e-3f);
}

TEST_F(Box2dObjectTest, ASleepingBodyLeavesTheTransformAlone) {
    enterBare();
    BallObject* object = objects().create<BallObject>(10.0f, 5.0f, 0.0f);
    object->getBody()->SetTransform({12.0f, 6.0f}, 1.0f);
    // The body is awake after creation and would be followed by update, so it is put to sleep
    // after the move. Body and object now disagree on purpose.
    object->getBody()->SetAwake(false);
    object->update(Dt);
    // The object's position is kept in metres, not pixels. Following the body would have given
    // (12, 6) and a rotation of about 57.3 degrees.
    EXPECT_EQ(object->getPosition(), sf::Vector2f(10.0f, 5.0f));
    EXPECT_EQ(object->getRotation(), 0.0f);
}

// This is the opposite direction to update: the object's placement sets the body when it is
// created, with degrees turned into radians and the position passed on unscaled.
TEST_F(Box2dObjectTest, ARotationPlacedInDegreesBecomesTheBodyAngle) {
    enterBare();
    BallObject* object = objects().create<BallObject>(1.0f, 2.0f, 90.0f, b2_staticBody);
    // 90 · 3.1415927 / 180 in single precision.
    EXPECT_EQ(object->getBody()->GetAngle(), 1.5707964f);
    EXPECT_EQ(object->getBody()->GetPosition(), b2Vec2(1.0f, 2.0f));
}

TEST_F(Box2dObjectTest, RefusesScenesThatAreNotLevelsBeforeBuildingAnything) {
    // The log is local and goes before the fixture's Game does, so a probe scene that writes to it
    // must not still be in the game when the test ends.
    test::Log log;
    // First with no scene at all, then with one of another kind.
    for (bool withScene : {false, true}) {
        SCOPED_TRACE(withScene ? "another kind of scene" : "no scene");
        if (withScene)
            game().setScene(std::make_unique<test::ProbeScene>(game(), log, "menu"));
        // The object is made by hand and not through the registry, so that the test still holds it
        // after onCreate throws and can look at its state.
        auto object = std::make_unique<BallObject>(game());
        try {
            object->onCreate();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            // The text is compared letter by letter, so its spelling is part of what the test
            // fixes.
            EXPECT_STREQ(error.what(), "Cannot instanciate Box2D objects in a non-level Scene.");
        }
        // Zero calls show that the scene is checked before the object's own body-building step is
        // reached, so a refused object leaves no body behind.
        EXPECT_EQ(object->createBodyCalls, 0);
        EXPECT_EQ(object->getBody(), nullptr);
        // The exception leaves the registry operation that registered the object.
        EXPECT_THROW(objects().create<BallObject>(0.0f, 0.0f, 0.0f), std::logic_error);
    }
    enterBare(); // the probe scene writes to the log when it goes, so it goes first
}

TEST_F(Box2dObjectTest, RemovalDestroysTheBodyInTheLevelsWorld) {
    SceneLevel& level = enterBare();
    BallObject* object = objects().create<BallObject>(3.0f, 4.0f, 0.0f);
    // The last argument makes an object without a body, which is why the world counts one body for
    // two objects.
    BallObject* bodiless = objects().create<BallObject>(3.0f, 4.0f, 0.0f, b2_dynamicBody, false);
    ASSERT_EQ(level.getWorld()->GetBodyCount(), 1);

    objects().remove(*object);
    EXPECT_EQ(level.getWorld()->GetBodyCount(), 0);
    objects().remove(*bodiless); // nothing to destroy
    // The object that remains is the level's ObjectWorld, so both balls have left the registry,
    // with or without a body.
    EXPECT_EQ(objects().getObjects().size(), 1u);
}

} // namespace
} // namespace gx
