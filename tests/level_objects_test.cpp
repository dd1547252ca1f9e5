/*
 * Exercises bounce pads, death zones, keys, doors and level exits in small levels built for a
 * single test, then checks bodies, counters, scenes and drawn pixels. A typical test hands enter()
 * a lambda that creates the objects and keeps raw pointers to them, advances the game with
 * frame(), frames() or framesUntil(), and reads the outcome. The lambda runs again when the level
 * restarts, so pointers captured by reference then point to the new objects. A scene change spans
 * two frames: a request made in one leaves a pending scene, which the next frame enters. Requests
 * and entries are counted in history, which outlasts the scene.
 */
#include "levels/LevelRegistry.hpp"
#include "levels/SceneLevel1.hpp"
#include "levels/SceneLevel2.hpp"
#include "objects/BouncePad.hpp"
#include "objects/Camera.hpp"
#include "objects/DeathZone.hpp"
#include "objects/Environment.hpp"
#include "objects/KeyController.hpp"
#include "objects/LevelFinish.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "objects/SimpleKey.hpp"
#include "physics/Units.hpp"
#include "support/CasePrinter.hpp"
#include "support/FixtureLevel.hpp"
#include "support/Probes.hpp"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::PrintTo; // a failing case prints as its title

using test::FixtureLevel;
using test::FixtureLevelTest;
using test::Snapshot;

// Both the pads built here and the expected positions use this value. The spring lengths 1.4 and
// 1.45 in the picture test are worked out from it by hand, so they have to change with it.
constexpr float Travel = 1.5f;

/// A flat piece of ground at height y from x0 to x1.
Environment* ground(InstanceManager& objects, float y, float x0 = 20.0f, float x1 = 60.0f) {
    // The object sits at the origin without rotation, so the points are plain world coordinates in
    // metres.
    return objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{x0, y}, {x1, y}}, false);
}

/// The pad the levels use: 1.8 m by 0.1 m, 1.5 m of travel, a 35 N motor at 50 m/s.
BouncePad* levelPad(InstanceManager& objects, float x, float y, float rotation = 0.0f) {
    // The position given is that of the base. The motor holds the plate Travel further along the
    // turned axis, so an unturned pad at y = 9.5 has its plate at y = 11.
    return objects.create<BouncePad>(x, y, rotation, 1.8f, 0.1f, Travel, 35.0f, 50.0f);
}

/// Where the pad sits along its own axis, measured from its base.
float padTranslation(const BouncePad& pad) {
    // Projects the offset between the two bodies onto the base's own up direction, so the result
    // holds for any rotation. Turned by 90 degrees, the axis is (-1, 0); a plate at (38.5, 10)
    // over a base at (40, 10) is offset by (-1.5, 0), which gives 1.5.
    const b2Body& base = *pad.getBaseBody();
    const b2Vec2 axis = base.GetWorldVector({0.0f, 1.0f});
    return b2Dot(pad.getBody()->GetPosition() - base.GetPosition(), axis);
}

// --- DeathZone -----------------------------------------------------------------------------

class DeathZoneTest : public FixtureLevelTest {
protected:
    /// A level whose restart requests are only counted, so that a ball can stay in a zone.
    void enterCountingRestarts(FixtureLevel::Builder build) {
        FixtureLevel::Setup setup;
        setup.build = std::move(build);
        // The request is still counted, but the scene is not replaced. With a real restart the
        // ball would go back to its start and a repeated request could not be told from a new
        // fall.
        setup.restartSwitches = false;
        enter(std::move(setup));
    }
};

// The ball is captured by reference because the restart destroys the first one. The builder's
// second run stores the new ball in the same variable, and the last check reads that one.
TEST_F(DeathZoneTest, ABallFallingInRestartsTheLevelFromScratch) {
    Player* ball = nullptr;
    enter([&ball](InstanceManager& objects) {
        objects.create<DeathZone>(35.0f, 2.0f, 0.0f, 10.0f, 2.0f);
        ball = objects.create<Player>(40.0f, 8.0f, 0);
    });
    // Stops in the frame that made the request, while the new scene is still pending and the old
    // one is current.
    ASSERT_TRUE(framesUntil([this] { return history->restartRequests > 0; }, 120));
    EXPECT_EQ(history->restartRequests, 1);
    EXPECT_NE(game().getPendingScene(), nullptr);

    frame();
    // One entry from enter() and one from the restart.
    EXPECT_EQ(history->entries, 2);
    EXPECT_NEAR(ball->getBody()->GetPosition().y, 8.0f, 0.05f) << "the fresh ball at the start";
}

// The zone covers [35, 45] x [4, 7]. The ball starts inside it and settles at y = 5.5, its radius
// above the ground, so it stays in contact for all 120 frames.
TEST_F(DeathZoneTest, ABallRestingInsideAsksForOneRestartNotOnePerFrame) {
    enterCountingRestarts([](InstanceManager& objects) {
        ground(objects, 5.0f);
        objects.create<DeathZone>(35.0f, 4.0f, 0.0f, 10.0f, 3.0f);
        objects.create<Player>(40.0f, 6.0f, 0);
    });
    frames(120);
    EXPECT_EQ(history->restartRequests, 1);
}

// The zones share the edge x = 40 and the ball's centre lies on it, so the ball reaches half a
// metre into each and both notice it in the same step.
TEST_F(DeathZoneTest, TwoZonesEnteredTogetherRestartTheLevelOnce) {
    enter([](InstanceManager& objects) {
        objects.create<DeathZone>(35.0f, 2.0f, 0.0f, 5.0f, 2.0f);
        objects.create<DeathZone>(40.0f, 2.0f, 0.0f, 5.0f, 2.0f);
        objects.create<Player>(40.0f, 3.0f, 0);
    });
    frame();
    // Both zones ask before any scene is entered. The next frame enters a single scene, so entries
    // becomes 2 and not 3.
    EXPECT_EQ(history->restartRequests, 2);
    frame();
    EXPECT_EQ(history->entries, 2);
}

// There is no ball in this level, so any restart request would have been caused by one of the
// other objects. Each of them overlaps the zone's area [35, 45] x [9, 13].
TEST_F(DeathZoneTest, PadsDoorsAndGeometryPassThroughWithoutEffect) {
    BouncePad* pad = nullptr;
    enterCountingRestarts([&pad](InstanceManager& objects) {
        objects.create<DeathZone>(35.0f, 9.0f, 0.0f, 10.0f, 4.0f);
        pad = levelPad(objects, 38.0f, 9.5f); // the plate rests at 11 m, inside the zone
        objects.create<SimpleDoor>(42.0f, 11.0f, 0.0f, sf::Color::Red);
        ground(objects, 10.0f, 36.0f, 44.0f);
    });
    frames(60);
    EXPECT_EQ(history->restartRequests, 0);
    EXPECT_NEAR(padTranslation(*pad), Travel, 0.01f) << "the zone does not hold the pad";
}

struct ZoneRotationCase {
    const char* title;
    b2Vec2 ball;
    // The restart requests expected after two frames: 1 if the ball starts in the area the zone
    // really covers, otherwise 0.
    int restarts;
};

class DeathZoneRotation : public DeathZoneTest,
                          public ::testing::WithParamInterface<ZoneRotationCase> {};

// A zone of 4 m by 1 m at (10, 2) turned by 90 degrees would cover [9, 10] x [2, 6]; it covers
// [10, 14] x [2, 3] whatever its rotation.
TEST_P(DeathZoneRotation, CoversTheAxisAlignedRectangleWhateverTheRotation) {
    // Copied and captured by value, so the stored builder does not depend on a local variable of
    // the test.
    const b2Vec2 at = GetParam().ball;
    enterCountingRestarts([at](InstanceManager& objects) {
        objects.create<DeathZone>(10.0f, 2.0f, 90.0f, 4.0f, 1.0f);
        objects.create<Player>(at.x, at.y, 0);
    });
    // Two frames are enough to report a ball that starts inside, and too few for it to fall far.
    // The ball at (9.4, 5) reaches only to x = 9.9 and down to y = 4.5, clear of the zone on both
    // axes.
    frames(2);
    EXPECT_EQ(history->restartRequests, GetParam().restarts);
}

// The lambda turns each title into the test's name. GoogleTest accepts only letters and digits
// there and needs every name in the suite to be different, which limits the choice of titles.
INSTANTIATE_TEST_SUITE_P(
    DeathZone, DeathZoneRotation,
    ::testing::Values(ZoneRotationCase{"InsideTheUnturnedRectangle", {12.0f, 2.5f}, 1},
                      ZoneRotationCase{"InsideTheTurnedRectangleOnly", {9.4f, 5.0f}, 0}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

// --- BouncePad -----------------------------------------------------------------------------

class BouncePadTest : public FixtureLevelTest {};

class PadRotation : public BouncePadTest, public ::testing::WithParamInterface<float> {};

// The plate is created at the end of its travel, so this checks that the motor keeps it there
// against gravity in every direction, and that body and transform agree afterwards.
TEST_P(PadRotation, AnUnloadedPadStaysAtTheEndOfItsTravelAlongTheTurnedAxis) {
    const float degrees = GetParam();
    BouncePad* pad = nullptr;
    enter([&pad, degrees](InstanceManager& objects) {
        pad = levelPad(objects, 40.0f, 10.0f, degrees);
    });
    frames(60);

    // Turned counter-clockwise by r degrees, the pad's axis +y points to (-sin r, cos r).
    const float r = toRadians(degrees);
    // At 90 degrees this is (40 - 1.5, 10) = (38.5, 10); at 30 degrees it is about (39.25, 11.30).
    const b2Vec2 expected = b2Vec2(40.0f, 10.0f) + Travel * b2Vec2(-std::sin(r), std::cos(r));
    const b2Vec2 at = pad->getBody()->GetPosition();
    EXPECT_NEAR(at.x, expected.x, 0.01f);
    EXPECT_NEAR(at.y, expected.y, 0.01f);
    // The transform keeps degrees in [0, 360), so -45 comes back as 315.
    EXPECT_NEAR(std::remainder(pad->getBody()->GetAngle() - r, 2.0f * Pi), 0.0f, 1e-4f);
    EXPECT_NEAR(pad->getPosition().x, at.x, 1e-4f) << "the transform follows the pad";
    EXPECT_NEAR(pad->getPosition().y, at.y, 1e-4f);
    EXPECT_NEAR(pad->getRotation(), degrees < 0 ? degrees + 360.0f : degrees, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(BouncePad, PadRotation, ::testing::Values(0.0f, 30.0f, -45.0f, 90.0f),
                         [](const auto& testCase) {
                             // A test name cannot hold a minus sign, so -45 becomes
                             // Minus45Degrees. Rounding first removes the decimals that to_string
                             // would print for a float.
                             const long degrees = std::lround(testCase.param);
                             return (degrees < 0 ? "Minus" : "") +
                                    std::to_string(std::labs(degrees)) + "Degrees";
                         });

TEST_F(BouncePadTest, ABallLandingPressesThePadWhichThrowsItUpAndReturns) {
    BouncePad* pad = nullptr;
    Player* ball = nullptr;
    enter([&](InstanceManager& objects) {
        pad = levelPad(objects, 40.0f, 10.0f);
        ball = objects.create<Player>(40.0f, 16.0f, 0);
    });
    b2Body& body = *ball->getBody();

    // Starts at the unpressed position, so the running minimum keeps the deepest point the plate
    // was seen at.
    float lowest = Travel;
    float landing = 0.0f;
    float thrown = 0.0f;
    // Until the thrown ball reaches the top of its flight.
    ASSERT_TRUE(framesUntil(
        [&] {
            // Samples the flight at each check. The most negative speed is the landing speed and
            // the largest positive one is the speed of the throw.
            const float vy = body.GetLinearVelocity().y;
            lowest = std::min(lowest, padTranslation(*pad));
            landing = std::min(landing, vy);
            thrown = std::max(thrown, vy);
            // The first condition is needed because the ball starts at rest and then falls:
            // without it, vy <= 0 would end the wait at once. Together they mean that the ball
            // went up and has stopped rising.
            return thrown > 0.0f && vy <= 0.0f;
        },
        200));
    EXPECT_LT(lowest, Travel - 0.5f) << "the landing pressed the pad";
    // Off a pad without its motor (or off the ground) the ball keeps at most half its speed:
    // 0.5 is the larger restitution of the two.
    EXPECT_GT(thrown, 0.8f * -landing) << "landed at " << -landing << " m/s";
    // A ball merely lying on the raised plate would have its centre at 11.55 + 0.5 = 12.05 m, so
    // 14 m can only be reached by a throw.
    EXPECT_GT(body.GetPosition().y, 14.0f);
    EXPECT_NEAR(padTranslation(*pad), Travel, 0.02f) << "back at the end of its travel";
}

struct PadObstacleCase {
    const char* title;
    // Runs before the pad is created, in the same builder, so the obstacle is in place when the
    // pad starts to fall.
    std::function<void(InstanceManager&)> obstacle;
    float restsAt; ///< translation along the axis
};

// Without a motor the pad falls onto its base, unless something it collides with is in the way.
const PadObstacleCase padObstacleCases[] = {
    {"Nothing", [](InstanceManager&) {}, 0.0f},
    {"LevelGeometry", [](InstanceManager& objects) { ground(objects, 10.8f, 38.0f, 42.0f); }, 0.0f},
    // A door lying flat: its slab's top face at 10.88 m, the pad's half thickness above it.
    {"Door",
     [](InstanceManager& objects) {
         // The slab is 0.16 m thick, so its top face is at 10.8 + 0.08 = 10.88. The plate's centre
         // comes to rest 0.05 higher, at 10.93, which is 0.93 above the base at y = 10.
         objects.create<SimpleDoor>(40.0f, 10.8f, 90.0f, sf::Color::Red);
     },
     0.93f},
    // Another pad, fixed in place by its motor, its plate's top face at 10.85 m.
    {"AnotherPad", [](InstanceManager& objects) { levelPad(objects, 40.0f, 9.3f); }, 0.9f},
};

class PadObstacle : public BouncePadTest, public ::testing::WithParamInterface<PadObstacleCase> {};

// A translation of 0 means the pad went through the obstacle down to its base; a larger one means
// that something held it up.
TEST_P(PadObstacle, PassesThroughLevelGeometryOnly) {
    BouncePad* pad = nullptr;
    enter([&](InstanceManager& objects) {
        GetParam().obstacle(objects);
        // The same size as levelPad() but with no motor force or speed. The plate starts at y =
        // 11.5, above every obstacle in the table, and gravity alone brings it down.
        pad = objects.create<BouncePad>(40.0f, 10.0f, 0.0f, 1.8f, 0.1f, Travel, 0.0f, 0.0f);
    });
    frames(90);
    EXPECT_NEAR(padTranslation(*pad), GetParam().restsAt, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(BouncePad, PadObstacle, ::testing::ValuesIn(padObstacleCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

class PadPicture : public BouncePadTest, public ::testing::WithParamInterface<float> {};

// The springs leave the plate's underside at a quarter and three quarters of its width and run
// parallel to the axis down to the level of the base's top face.
TEST_P(PadPicture, DrawsTheYellowPlateAndTwoSpringsDownToTheBase) {
    const float degrees = GetParam();
    BouncePad* pad = nullptr;
    enter([&pad, degrees](InstanceManager& objects) {
        pad = levelPad(objects, 40.0f, 10.0f, degrees);
    });
    frames(30);

    const float height = 900.0f;
    const b2Vec2 centre = pad->getBody()->GetPosition();
    // A window of 100 by 100 level pixels drawn into 400 by 400 image pixels. At 30 pixels per
    // metre it reaches about 1.67 m from the plate's centre, enough to show the base 1.5 m away.
    Snapshot picture(toPixels(centre, height), {100.0f, 100.0f}, {400, 400});
    picture.draw(*pad);
    picture.take();

    const sf::Color spring(128, 128, 255, 255);
    const b2Body& body = *pad->getBody();
    // Leads from the plate's centre to the base's centre in world coordinates and is Travel long.
    // Multiplying it by d / Travel gives a step of d metres towards the base.
    const b2Vec2 down = -Travel * body.GetWorldVector({0.0f, 1.0f});
    EXPECT_EQ(picture.at(toPixels(centre, height)), sf::Color::Yellow);
    // The plate runs from -0.9 to 0.9 along its width, so a quarter and three quarters of it are
    // at -0.45 and 0.45.
    for (float along : {-0.45f, 0.45f}) {
        const b2Vec2 start = body.GetWorldPoint({along, -0.05f});
        for (float part : {0.1f, 0.5f, 0.9f}) {
            // A spring is 1.5 - 0.05 - 0.05 = 1.4 m long, the travel less half a thickness at
            // either end. The middle probe is therefore 0.7 m below the underside.
            const b2Vec2 point = start + (part * 1.4f / Travel) * down;
            EXPECT_TRUE(picture.near(toPixels(point, height), spring, 2))
                << "spring at " << along << " m, " << part << " of the way";
        }
        // Looks 0.05 m past the spring's end, level with the base's centre. The tolerance is
        // smaller here than above, as a wide one could reach back to the spring itself.
        EXPECT_FALSE(picture.near(toPixels(start + (1.45f / Travel) * down, height), spring, 1))
            << "spring at " << along << " m runs past the base's top face";
    }
    // Probes halfway between plate and base on the centre line, where one central spring would be
    // seen.
    EXPECT_FALSE(picture.near(toPixels(centre + 0.5f * down, height), spring, 3))
        << "no spring under the middle";
}

INSTANTIATE_TEST_SUITE_P(BouncePad, PadPicture, ::testing::Values(0.0f, 30.0f),
                         [](const auto& testCase) {
                             return "Degrees" + std::to_string(int(std::lround(testCase.param)));
                         });

TEST_F(BouncePadTest, APadOnItsBaseDrawsThePlateAndNoSpring) {
    BouncePad* pad = nullptr;
    enter([&pad](InstanceManager& objects) {
        pad = objects.create<BouncePad>(40.0f, 10.0f, 0.0f, 1.8f, 0.1f, Travel, 0.0f, 0.0f);
    });
    // Without a motor the pad falls to the lower limit, its centre on the base's centre.
    frames(90);
    const b2Vec2 base = pad->getBaseBody()->GetPosition();
    ASSERT_LT((pad->getBody()->GetPosition() - base).Length(), 0.01f);
    // Puts the plate exactly onto the base, where the distance between them is zero and has no
    // direction. The fall alone only comes within a centimetre of this.
    pad->getBody()->SetTransform(base, 0.0f);

    Snapshot picture(toPixels(base, 900.0f), {100.0f, 100.0f}, {400, 400});
    picture.draw(*pad);
    picture.take();
    // The plate measures 54 by 3 level pixels and each of those is 16 image pixels, so about 2600
    // yellow ones are expected. The bound only rules out a plate that is missing or mostly hidden.
    EXPECT_GT(picture.count(sf::Color::Yellow), 1000);
    EXPECT_EQ(picture.count(sf::Color(128, 128, 255, 255)), 0);

    // Lets the simulation carry on from the exact overlap, to see that it leaves no infinite or
    // undefined position behind.
    frames(10);
    const b2Vec2 at = pad->getBody()->GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    EXPECT_NEAR(padTranslation(*pad), 0.0f, 0.01f);
}

// --- Keys and doors ------------------------------------------------------------------------

const sf::Color Red(255, 0, 0, 255);

class KeyDoorTest : public FixtureLevelTest {
protected:
    // Looks the controller up on each call and dereferences it, so it may only be used after
    // entering a level that has one.
    KeyController& controller() { return *findKeyController(game()); }
};

// The ways a key can go: the ball touches it, it is removed by hand, or both happen before the key
// has reacted to the touch.
enum class Collection { Touched, Removed, TouchedThenRemoved };

struct CollectionCase {
    const char* title;
    Collection how;
};

class KeyCollection : public KeyDoorTest, public ::testing::WithParamInterface<CollectionCase> {};

// Three keys of one colour, so a key reported twice would bring the count to 1, not 2.
TEST_P(KeyCollection, AKeyIsReportedCollectedExactlyOnce) {
    SimpleKey* key = nullptr;
    SimpleDoor* door = nullptr;
    // True for both cases that involve the ball, which is created only then.
    const bool touch = GetParam().how != Collection::Removed;
    enter([&](InstanceManager& objects) {
        ground(objects, 5.0f);
        key = objects.create<SimpleKey>(40.0f, 6.0f, 0.0f, Red);
        objects.create<SimpleKey>(30.0f, 6.0f, 0.0f, Red);
        objects.create<SimpleKey>(50.0f, 6.0f, 0.0f, Red);
        door = objects.create<SimpleDoor>(45.0f, 6.0f, 0.0f, Red);
        if (touch)
            objects.create<Player>(40.0f, 5.5f, 0); // resting inside the first key
    });
    // The keys have already been counted before the first frame, because creating one announces it
    // to the controller.
    ASSERT_EQ(controller().getKeyCount(Red), 3);

    switch (GetParam().how) {
    case Collection::Touched:
        frame();
        break;
    // No ball takes part here: removing the key from the level must count as collecting it.
    case Collection::Removed:
        objects().remove(*key);
        break;
    case Collection::TouchedThenRemoved:
        // A step outside the frame records the touch; the key is removed before it sees it.
        world().Step(Dt, 8, 4);
        objects().remove(*key);
        break;
    }
    // Gives a second, late report time to arrive. The other keys are 10 m away, so the resting
    // ball cannot collect one of them in the meantime.
    frames(30);

    EXPECT_EQ(controller().getKeyCount(Red), 2);
    EXPECT_EQ(all<SimpleKey>().size(), 2u);
    // Two keys of the colour are left, so the door has to stay shut.
    EXPECT_FALSE(door->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCollection,
                         ::testing::Values(CollectionCase{"Touched", Collection::Touched},
                                           CollectionCase{"Removed", Collection::Removed},
                                           CollectionCase{"TouchedThenRemoved",
                                                          Collection::TouchedThenRemoved}),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// The keys lie 5 m apart in the ball's path, so they are collected in different frames and the
// state between them can be checked. The doors stand well to the side of the fall.
TEST_F(KeyDoorTest, TwoKeysOfAColourOpenItsDoorsOnlyWithTheSecond) {
    std::vector<SimpleDoor*> doors;
    enter([&](InstanceManager& objects) {
        ground(objects, 5.0f);
        // The ball falls through both keys, one above the other, onto the ground.
        objects.create<SimpleKey>(40.0f, 14.0f, 0.0f, sf::Color::Cyan);
        objects.create<SimpleKey>(40.0f, 9.0f, 0.0f, sf::Color::Cyan);
        doors.push_back(objects.create<SimpleDoor>(50.0f, 6.0f, 0.0f, sf::Color::Cyan));
        doors.push_back(objects.create<SimpleDoor>(55.0f, 6.0f, 0.0f, sf::Color::Cyan));
        objects.create<Player>(40.0f, 17.0f, 0);
    });

    // Waits for the first key only. The exact count is compared afterwards, so losing both keys at
    // once would show up.
    ASSERT_TRUE(framesUntil([&] { return controller().getKeyCount(sf::Color::Cyan) < 2; }, 120));
    EXPECT_EQ(controller().getKeyCount(sf::Color::Cyan), 1);
    EXPECT_FALSE(doors[0]->isOpen());
    EXPECT_FALSE(doors[1]->isOpen());

    ASSERT_TRUE(framesUntil([&] { return controller().getKeyCount(sf::Color::Cyan) < 1; }, 120));
    EXPECT_TRUE(doors[0]->isOpen());
    EXPECT_TRUE(doors[1]->isOpen());
    // Opening a door gives up its body, and that is what lets the ball pass.
    EXPECT_EQ(doors[0]->getBody(), nullptr);
}

TEST_F(KeyDoorTest, ColoursThatDifferOnlyInAlphaAreSeparate) {
    SimpleKey* key = nullptr;
    SimpleDoor* opaque = nullptr;
    SimpleDoor* faded = nullptr;
    enter([&](InstanceManager& objects) {
        key = objects.create<SimpleKey>(40.0f, 6.0f, 0.0f, sf::Color(255, 0, 255, 255));
        opaque = objects.create<SimpleDoor>(45.0f, 6.0f, 0.0f, sf::Color(255, 0, 255, 255));
        faded = objects.create<SimpleDoor>(50.0f, 6.0f, 0.0f, sf::Color(255, 0, 255, 128));
    });
    // No frame runs before the checks: the removal itself reports the key and opens the matching
    // doors. The faded door never had a key of its own colour, and it stays closed all the same.
    objects().remove(*key);
    EXPECT_TRUE(opaque->isOpen());
    EXPECT_FALSE(faded->isOpen());
}

// The key lies 10 m to the side, so the ball never collects it and the test alone decides when the
// door opens. The expected heights are a surface plus the ball's radius: 8.08 + 0.5 and 2 + 0.5.
TEST_F(KeyDoorTest, AnOpenDoorStopsNothingAndAClosedOneStopsTheBallAgain) {
    SimpleKey* key = nullptr;
    SimpleDoor* door = nullptr;
    Player* ball = nullptr;
    enter([&](InstanceManager& objects) {
        ground(objects, 2.0f);
        key = objects.create<SimpleKey>(30.0f, 3.0f, 0.0f, Red);
        // Lying flat, the slab's top face is at 8.08 m.
        door = objects.create<SimpleDoor>(40.0f, 8.0f, 90.0f, Red);
        ball = objects.create<Player>(40.0f, 10.0f, 0);
    });
    b2Body& body = *ball->getBody();
    frames(60);
    EXPECT_NEAR(body.GetPosition().y, 8.58f, 0.02f) << "on the closed door";

    // Opens the door by taking its only key. Box2D wakes bodies that touch a destroyed one, so the
    // ball starts to fall even if it had gone to sleep on the slab.
    objects().remove(*key);
    ASSERT_TRUE(door->isOpen());
    frames(60);
    EXPECT_NEAR(body.GetPosition().y, 2.5f, 0.02f) << "fell through the open door";

    body.SetTransform({40.0f, 10.0f}, 0.0f);
    body.SetLinearVelocity({0.0f, 0.0f});
    body.SetAwake(true); // moving a body by hand leaves it asleep
    // Closed with the ball already back above it, so the ball has to land on a newly made slab.
    door->close();
    frames(60);
    EXPECT_NEAR(body.GetPosition().y, 8.58f, 0.02f) << "on the closed door again";
}

TEST_F(KeyDoorTest, OpeningAnOpenDoorOrClosingAClosedOneChangesNothing) {
    SimpleDoor* door = nullptr;
    enter([&door](InstanceManager& objects) {
        door = objects.create<SimpleDoor>(40.0f, 8.0f, 0.0f, Red);
    });
    // The body count shows a body created or leaked by a needless call, which the door's own
    // pointer would not reveal.
    const int bodies = world().GetBodyCount();
    b2Body* slab = door->getBody();
    ASSERT_NE(slab, nullptr);

    door->close();
    EXPECT_EQ(door->getBody(), slab);
    EXPECT_EQ(world().GetBodyCount(), bodies);

    door->open();
    // The second call finds no body to destroy, so the count drops by one in total.
    door->open();
    EXPECT_EQ(door->getBody(), nullptr);
    EXPECT_EQ(world().GetBodyCount(), bodies - 1);

    door->close();
    ASSERT_NE(door->getBody(), nullptr);
    EXPECT_EQ(world().GetBodyCount(), bodies);
    // The new body stands where the first one stood.
    EXPECT_EQ(door->getBody()->GetPosition(), b2Vec2(40.0f, 8.0f));

    // Removing an open door destroys no body.
    door->open();
    objects().remove(*door);
    EXPECT_EQ(world().GetBodyCount(), bodies - 1);
}

TEST_F(KeyDoorTest, AnOpenDoorStillDrawsItsFrameButNotItsSlider) {
    SimpleDoor* door = nullptr;
    enter([&door](InstanceManager& objects) {
        door = objects.create<SimpleDoor>(20.0f, 10.0f, 0.0f, sf::Color::White);
    });
    // At 30 pixels per metre, and with y pointing down in a picture 900 pixels high, this is (600,
    // 600).
    const sf::Vector2f centre = toPixels({20.0f, 10.0f}, 900.0f);
    auto isBlack = [](const sf::Color& c) { return c == sf::Color::Black; };

    Snapshot closed(centre, {80.0f, 80.0f}, {320, 320});
    closed.draw(*door);
    closed.take();
    // The closed picture has to be finished before this, since both are taken of the same door.
    door->open();
    Snapshot open(centre, {80.0f, 80.0f}, {320, 320});
    open.draw(*door);
    open.take();

    const int area = 320 * 320;
    // Whatever is not black counts as drawn, so the difference between the two pictures is the
    // area of the slider.
    const int closedDrawn = area - closed.countIf(isBlack);
    const int openDrawn = area - open.countIf(isBlack);
    EXPECT_FALSE(isBlack(closed.at(centre))) << "the slider fills the doorway";
    EXPECT_TRUE(isBlack(open.at(centre))) << "the doorway is empty";
    EXPECT_GT(openDrawn, 2000) << "the frame is still drawn";
    EXPECT_GT(closedDrawn, openDrawn + 5000);
    // The frame's left pillar, 11 pixels left of the centre, looks the same either way.
    const sf::Vector2f pillar = centre + sf::Vector2f(-11.0f, 0.0f);
    EXPECT_FALSE(isBlack(open.at(pillar)));
    EXPECT_EQ(open.at(pillar), closed.at(pillar));
}

struct NoControllerCase {
    const char* title;
    std::function<void(InstanceManager&)> create;
};

class NoController : public KeyDoorTest, public ::testing::WithParamInterface<NoControllerCase> {};

TEST_P(NoController, KeysAndDoorsRefuseALevelWithoutAKeyController) {
    FixtureLevel::Setup setup;
    setup.keyController = false;
    enter(std::move(setup));
    // Written as try and catch because the text of the exception is checked as well as its type.
    // Keys and doors share one message, so rewording it in either place breaks a case here.
    try {
        GetParam().create(objects());
        ADD_FAILURE() << "expected std::logic_error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Cannot instanciate colored doors without a key controller.");
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, NoController,
                         ::testing::Values(NoControllerCase{"Key",
                                                            [](InstanceManager& objects) {
                                                                objects.create<SimpleKey>(
                                                                    1.0f, 1.0f, 0.0f, Red);
                                                            }},
                                           NoControllerCase{"Door",
                                                            [](InstanceManager& objects) {
                                                                objects.create<SimpleDoor>(
                                                                    1.0f, 1.0f, 0.0f, Red);
                                                            }}),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Outside a level -----------------------------------------------------------------------

struct NonLevelCase {
    const char* title;
    std::function<void(InstanceManager&)> create;
};

// One entry for each kind that needs a level, with arguments that would do inside one. The refusal
// can therefore only come from the scene.
const NonLevelCase nonLevelCases[] = {
    {"Player", [](InstanceManager& o) { o.create<Player>(1.0f, 1.0f, 0.0f); }},
    {"Camera", [](InstanceManager& o) { o.create<Camera>(0.0f, 0.0f, 0.0f); }},
    {"Environment", [](InstanceManager& o) { ground(o, 1.0f); }},
    {"DeathZone", [](InstanceManager& o) { o.create<DeathZone>(1.0f, 1.0f, 0.0f, 2.0f, 2.0f); }},
    {"BouncePad", [](InstanceManager& o) { levelPad(o, 1.0f, 1.0f); }},
    {"SimpleKey", [](InstanceManager& o) { o.create<SimpleKey>(1.0f, 1.0f, 0.0f, Red); }},
    {"SimpleDoor", [](InstanceManager& o) { o.create<SimpleDoor>(1.0f, 1.0f, 0.0f, Red); }},
    {"LevelFinish",
     [](InstanceManager& o) { o.create<LevelFinish<SceneLevel1>>(1.0f, 1.0f, 0.0f); }},
};

class OutsideALevel : public ::testing::TestWithParam<NonLevelCase> {
protected:
    // Members are destroyed in reverse order of declaration, so this has to stay above the driver.
    test::Log log; // outlives the Game, whose scene writes to it when destroyed
    harness::FrameDriver driver;
};

TEST_P(OutsideALevel, PhysicsObjectsAndTheCameraRefuseASceneThatIsNotALevel) {
    Game& game = driver.game();
    game.setScene(std::make_unique<test::ProbeScene>(game, log, "menu"));
    try {
        GetParam().create(game.getInstanceManager());
        ADD_FAILURE() << "expected std::logic_error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Cannot instanciate Box2D objects in a non-level Scene.");
    }
}

INSTANTIATE_TEST_SUITE_P(Objects, OutsideALevel, ::testing::ValuesIn(nonLevelCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- LevelFinish ---------------------------------------------------------------------------

class LevelFinishTest : public FixtureLevelTest {
protected:
    /// Puts the current level's ball on the position of its exit, as if it had rolled there.
    template <typename Next> void moveBallToExit() {
        // The template argument is the level the exit leads to, not the current one. A failed
        // ASSERT leaves this helper only, and the calling test goes on.
        const std::vector<LevelFinish<Next>*> exits = all<LevelFinish<Next>>();
        const std::vector<Player*> balls = all<Player>();
        ASSERT_EQ(exits.size(), 1u);
        ASSERT_EQ(balls.size(), 1u);
        b2Body& ball = *balls[0]->getBody();
        ball.SetTransform(exits[0]->getBody()->GetPosition(), 0.0f);
        ball.SetLinearVelocity({0.0f, 0.0f});
    }

    int closedDoors() {
        int closed = 0;
        for (SimpleDoor* door : all<SimpleDoor>())
            closed += door->isOpen() ? 0 : 1;
        return closed;
    }
};

TEST_F(LevelFinishTest, TheExitsLeadFromTheFirstLevelToTheSecondAndBackToAFreshFirst) {
    // The scene is entered within this call, so its objects can be counted straight away.
    game().setScene(std::make_unique<SceneLevel1>(game()));
    const std::size_t keys = all<SimpleKey>().size();
    const int doors = closedDoors();
    ASSERT_GT(keys, 0u);
    ASSERT_GT(doors, 0);
    // Open the way a bit: a key gone, its doors open.
    for (SimpleKey* key : all<SimpleKey>())
        objects().remove(*key);
    // Proves that the level was really changed; otherwise the comparison after the return would
    // show nothing.
    ASSERT_LT(closedDoors(), doors);

    moveBallToExit<SceneLevel2>();
    // This frame only notices the ball and makes the request. The one after it performs the
    // switch.
    frame();
    EXPECT_EQ(levelNumber(game().getPendingScene()), 2);
    frame();
    ASSERT_EQ(levelNumber(game().getScene()), 2);
    EXPECT_EQ(level().getLevelSize(), sf::Vector2i(2160, 1125));

    moveBallToExit<SceneLevel1>();
    // One frame for the request and one for the entry, as on the way out.
    frames(2);
    ASSERT_EQ(levelNumber(game().getScene()), 1);
    EXPECT_EQ(all<SimpleKey>().size(), keys) << "every key back in place";
    EXPECT_EQ(closedDoors(), doors) << "every door closed";
}

// The ball starts inside both areas, so both ask for a scene in the same frame. The later request
// replaces the earlier one.
TEST_F(LevelFinishTest, ReachingTheExitAndADeathZoneTogetherEntersTheNextLevel) {
    enter([](InstanceManager& objects) {
        objects.create<DeathZone>(38.0f, 8.0f, 0.0f, 4.0f, 4.0f);
        objects.create<LevelFinish<SceneLevel2>>(40.0f, 10.0f, 0.0f);
        objects.create<Player>(40.0f, 10.0f, 0);
    });
    frame();
    EXPECT_EQ(history->restartRequests, 1) << "the zone asked too";
    EXPECT_EQ(levelNumber(game().getPendingScene()), 2)
        << "the exit, updated after the zone, replaced its request";
    frame();
    EXPECT_EQ(levelNumber(game().getScene()), 2);
    EXPECT_EQ(history->entries, 1) << "the fixture level was not entered again";
}

// With no ball in the level, the exit and the key may only see bodies they must ignore. The pad's
// base is at 8.5, which puts its plate at y = 10, through the centre of both.
TEST_F(LevelFinishTest, PadsDoorsAndGeometryOverlappingAnExitOrAKeyNeverTriggerThem) {
    enter([](InstanceManager& objects) {
        objects.create<LevelFinish<SceneLevel2>>(40.0f, 10.0f, 0.0f);
        objects.create<SimpleKey>(40.0f, 10.0f, 0.0f, sf::Color::Cyan);
        levelPad(objects, 40.0f, 8.5f); // the plate rests across the middle of both
        objects.create<SimpleDoor>(40.0f, 10.0f, 0.0f, Red);
        ground(objects, 10.0f, 38.0f, 42.0f);
    });
    frames(30);
    EXPECT_EQ(game().getPendingScene(), nullptr);
    EXPECT_EQ(history->entries, 1);
    EXPECT_EQ(findKeyController(game())->getKeyCount(sf::Color::Cyan), 1);
    EXPECT_EQ(all<SimpleKey>().size(), 1u);
}

} // namespace
} // namespace gx
