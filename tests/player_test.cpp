#include "harness/LevelWatch.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/BouncePad.hpp"
#include "objects/DeathZone.hpp"
#include "objects/Environment.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "objects/SimpleKey.hpp"
#include "physics/Units.hpp"
#include "support/CasePrinter.hpp"
#include "support/FixtureLevel.hpp"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::PrintTo; // a failing case prints as its title

using test::FixtureLevel;
using test::FixtureLevelTest;
using test::Snapshot;
using Key = sf::Keyboard::Key;

constexpr float Gravity = -12.0f;
constexpr float AngularDamping = 0.5f;
constexpr float JumpImpulse = 8.0f;

/// A ball high in an empty level, where nothing but gravity and its own push act on it.
class PlayerTest : public FixtureLevelTest {
protected:
    /// The builder runs again on every restart, so it keeps what it needs by value.
    Player* enterWithBall(b2Vec2 at, FixtureLevel::Builder around = {}) {
        enter([this, at, around](InstanceManager& objects) {
            if (around)
                around(objects);
            player = objects.create<Player>(at.x, at.y, 0);
        });
        return player;
    }

    /// The ball of the current level.
    Player* player = nullptr;

    /// A flat piece of ground at height y.
    static void ground(InstanceManager& objects, float y) {
        objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{20, y}, {60, y}}, false);
    }
};

// --- Drive ---------------------------------------------------------------------------------

struct DriveCase {
    const char* title;
    float vx; ///< m/s when the ball is updated
    bool left, right;
    float force;  ///< N along x
    float torque; ///< N m
};

const DriveCase driveCases[] = {
    {"BrakingAtTenMetresPerSecondPushesFiveTimesHarder", -10.0f, false, true, 30.0f, -20.0f},
    {"BrakingIsCappedAtSixTimes", 20.0f, true, false, -36.0f, 24.0f},
    {"SlowerThanTwoMetresPerSecondPushesNormally", -1.5f, false, true, 6.0f, -4.0f},
    {"ExactlyTwoMetresPerSecondIsNotBraking", 2.0f, true, false, -6.0f, 4.0f},
    {"PushingWithTheMotionIsNotBoosted", 10.0f, false, true, 6.0f, -4.0f},
    {"BothHeldDoNothing", -10.0f, true, true, 0.0f, 0.0f},
    {"NeitherHeldDoesNothing", -10.0f, false, false, 0.0f, 0.0f},
};

class Drive : public PlayerTest, public ::testing::WithParamInterface<DriveCase> {};

// The push is applied in the ball's update and used by the world's second step of the frame,
// after which Box2D clears it; in free flight nothing else changes vx, and the spin only decays
// with the angular damping. So one frame's change of velocity gives back force and torque.
TEST_P(Drive, PushesAndSpinsTheBallThroughTheRealUpdate) {
    const DriveCase& c = GetParam();
    Player* ball = enterWithBall({40.0f, 25.0f});
    b2Body& body = *ball->getBody();
    body.SetLinearVelocity({c.vx, 0.0f});
    if (c.left)
        press(Key::A);
    if (c.right)
        press(Key::Right);

    frame();

    const float force = (body.GetLinearVelocity().x - c.vx) * body.GetMass() / Dt;
    const float torque =
        body.GetAngularVelocity() * (1.0f + Dt * AngularDamping) * body.GetInertia() / Dt;
    EXPECT_NEAR(force, c.force, 0.01f);
    EXPECT_NEAR(torque, c.torque, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Player, Drive, ::testing::ValuesIn(driveCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

TEST(DriveFactor, BrakesOnlyAboveTwoMetresPerSecondAgainstTheMotion) {
    EXPECT_FLOAT_EQ(Player::driveFactor(+1.0f, -10.0f), 5.0f);
    EXPECT_FLOAT_EQ(Player::driveFactor(+1.0f, -1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Player::driveFactor(-1.0f, 2.0f), -1.0f);
    EXPECT_FLOAT_EQ(Player::driveFactor(-1.0f, 2.5f), -1.25f);
    EXPECT_FLOAT_EQ(Player::driveFactor(-1.0f, 100.0f), -6.0f);
    EXPECT_FLOAT_EQ(Player::driveFactor(-1.0f, -100.0f), -1.0f);
}

// --- Jump: what counts as ground -----------------------------------------------------------

// The ball's centre is at (40, 20), its underside at 19.5; the rays reach down to 19.2.
struct GroundCase {
    const char* title;
    std::function<void(InstanceManager&)> below;
    bool jumps;
};

const GroundCase groundCases[] = {
    {"NothingBelow", [](InstanceManager&) {}, false},
    {"GroundWithinReach",
     [](InstanceManager& objects) {
         objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{38, 19.3f}, {42, 19.3f}}, false);
     },
     true},
    {"GroundJustOutOfReach",
     [](InstanceManager& objects) {
         objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{38, 19.1f}, {42, 19.1f}}, false);
     },
     false},
    {"GroundBelowTheOutermostRayOnly",
     // 22.5 degrees left of down the ray ends at (39.69, 19.26); the middle rays miss this.
     [](InstanceManager& objects) {
         objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{38, 19.3f}, {39.75f, 19.3f}},
                                     false);
     },
     true},
    {"BouncePadAnchorOnly",
     // Turned upside down, the pad hangs 1.5 m below its anchor, out of reach.
     [](InstanceManager& objects) {
         objects.create<BouncePad>(40.0f, 19.3f, 180.0f, 1.8f, 0.1f, 1.5f, 35.0f, 50.0f);
     },
     false},
    {"BouncePadPlate",
     [](InstanceManager& objects) {
         objects.create<BouncePad>(40.0f, 17.75f, 0.0f, 1.8f, 0.1f, 1.5f, 35.0f, 50.0f);
     },
     true},
    {"KeySensor",
     [](InstanceManager& objects) {
         objects.create<SimpleKey>(40.0f, 18.55f, 0.0f, sf::Color::Red);
     },
     true},
    {"DeathZoneSensor",
     [](InstanceManager& objects) { objects.create<DeathZone>(39.0f, 18.3f, 0.0f, 2.0f, 1.0f); },
     true},
    {"DoorSlab",
     [](InstanceManager& objects) {
         objects.create<SimpleDoor>(40.0f, 19.22f, 90.0f, sf::Color::Red);
     },
     true},
};

class JumpGround : public PlayerTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(JumpGround, JumpsOnlyWhenARayFindsAFixtureThatIsNotAnAnchor) {
    Player* ball = enterWithBall({40.0f, 20.0f}, GetParam().below);
    press(Key::W);
    frame();

    const float vy = ball->getBody()->GetLinearVelocity().y;
    if (GetParam().jumps) {
        EXPECT_GT(vy, 8.0f);
    } else {
        EXPECT_NEAR(vy, 2.0f * Gravity * Dt, 1e-4f) << "free fall only";
    }
    EXPECT_EQ(history->restartRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(Player, JumpGround, ::testing::ValuesIn(groundCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Jump: the vertical speed it starts from -----------------------------------------------

struct TakeOffCase {
    const char* title;
    float vy;            ///< m/s when the ball is updated
    float beforeImpulse; ///< what the jump sets it to before its impulse
};

const TakeOffCase takeOffCases[] = {
    {"FallingFastIsHalvedThenClampedToTwo", -10.0f, -2.0f},
    {"FallingSlowlyIsHalved", -3.0f, -1.5f},
    {"RisingFastIsCutToThree", 8.0f, 3.0f},
    {"RisingSlowlyIsKept", 1.0f, 1.0f},
};

class TakeOff : public PlayerTest, public ::testing::WithParamInterface<TakeOffCase> {};

TEST_P(TakeOff, LimitsTheVerticalSpeedBeforeTheImpulse) {
    const TakeOffCase& c = GetParam();
    // The world steps once before the ball's update: start where that step brings the ball to
    // 0.65 m above the ground (within reach of the rays) at exactly the case's speed.
    const float before = c.vy - Gravity * Dt;
    const float height = 10.65f - Dt * c.vy;
    Player* ball = enterWithBall({40.0f, height}, [](InstanceManager& o) { ground(o, 10.0f); });
    b2Body& body = *ball->getBody();
    body.SetLinearVelocity({0.0f, before});
    press(Key::Up);

    frame();

    // The impulse, then one more step of gravity.
    const float expected = c.beforeImpulse + JumpImpulse / body.GetMass() + Gravity * Dt;
    EXPECT_NEAR(body.GetLinearVelocity().y, expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Player, TakeOff, ::testing::ValuesIn(takeOffCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

TEST_F(PlayerTest, HoldingJumpJumpsOnceAndOnlyANewPressJumpsAgain) {
    Player* ball = enterWithBall({40.0f, 10.5f}, [](InstanceManager& o) { ground(o, 10.0f); });
    b2Body& body = *ball->getBody();
    frames(30);

    auto countTakeOffs = [&](int count) {
        int takeOffs = 0;
        for (int i = 0; i < count; ++i) {
            // A take-off leaves the ground at about 10 m/s; landing bounces back at 2 at most.
            const bool rising = body.GetLinearVelocity().y > 8.0f;
            frame();
            takeOffs += !rising && body.GetLinearVelocity().y > 8.0f ? 1 : 0;
        }
        return takeOffs;
    };

    press(Key::W);
    EXPECT_EQ(countTakeOffs(150), 1) << "held for 150 frames, landed long before the end";
    EXPECT_NEAR(body.GetPosition().y, 10.5f, 0.05f);

    release(Key::W);
    frame();
    press(Key::W);
    EXPECT_EQ(countTakeOffs(1), 1);
}

// --- Jump: a second tap, in the game's own levels -------------------------------------------

// One frame after a take-off from flat ground the ball's centre is 0.83 m above it, beyond the
// rays' 0.8 m, so a second tap finds nothing and changes nothing. It counts only where the ground
// keeps up with the ball for that frame: a step the ball rolls onto, or a bounce pad's plate
// still pushing up. Then it cuts the rise to 3 m/s and adds the impulse again.
struct SecondTapCase {
    const char* title;
    int level;
    std::optional<b2Vec2> dropFrom; ///< where the ball is put at the level's start, at rest
    bool holdRight;                 ///< D held from the level's first frame
    int firstTap;                   ///< frame of the level
    int secondTap;
    bool addsHeight;
};

const SecondTapCase secondTapCases[] = {
    // At rest on Level 1's start flat: the next frame, 33 ms and 67 ms later.
    {"Level1StartFlatNextFrame", 1, std::nullopt, false, 30, 31, false},
    {"Level1StartFlatTwoFramesLater", 1, std::nullopt, false, 30, 32, false},
    {"Level1StartFlatFourFramesLater", 1, std::nullopt, false, 30, 34, false},
    // Rolling right from Level 2's start into the first step (0.75 m high, at x = 3).
    {"Level2RollingOntoTheFirstStepNextFrame", 2, std::nullopt, true, 21, 22, true},
    {"Level2RollingOntoTheFirstStepTwoFramesLater", 2, std::nullopt, true, 21, 23, false},
    // Dropped onto Level 2's bounce pad below the upper steps; at frame 16 its plate, pressed
    // down by the landing, pushes the ball up again.
    {"Level2PadPushingUpNextFrame", 2, b2Vec2{24.0f, 14.5f}, false, 16, 17, true},
    {"Level2PadPushingUpThreeFramesLater", 2, b2Vec2{24.0f, 14.5f}, false, 16, 19, false},
};

/// How far the ball's centre rises above where it was at the first tap, over the 150 frames
/// from then on, with Jump tapped in the given frames of a fresh level.
float jumpHeight(const SecondTapCase& c, std::initializer_list<int> taps) {
    harness::FrameDriver driver;
    driver.setPresenting(false);
    Game& game = driver.game();
    game.setScene(makeLevel(game, c.level));
    b2Body& body = *harness::findPlayer(game)->getBody();
    if (c.dropFrom)
        body.SetTransform(*c.dropFrom, 0.0f);
    if (c.holdRight)
        driver.pressKey(Key::D);
    float start = 0.0f;
    float top = 0.0f;
    for (int frame = 0; frame <= c.firstTap + 150; ++frame) {
        if (std::find(taps.begin(), taps.end(), frame) != taps.end()) {
            driver.pressKey(Key::W);
            driver.releaseKey(Key::W);
        }
        if (frame == c.firstTap)
            start = top = body.GetPosition().y;
        driver.frame();
        top = std::max(top, body.GetPosition().y);
    }
    return top - start;
}

class SecondTap : public ::testing::TestWithParam<SecondTapCase> {};

TEST_P(SecondTap, AddsHeightOnlyWhereTheGroundKeepsUpWithTheBall) {
    const SecondTapCase& c = GetParam();
    const float once = jumpHeight(c, {c.firstTap});
    const float twice = jumpHeight(c, {c.firstTap, c.secondTap});
    if (c.addsHeight) {
        EXPECT_GT(twice, once + 2.0f);
        EXPECT_NEAR(twice, 7.4f, 0.2f) << "13.2 m/s up";
    } else {
        EXPECT_EQ(twice, once) << "the second tap changed something";
    }
    if (c.level == 1) {
        EXPECT_NEAR(once, 4.24f, 0.02f) << "one jump from flat ground";
    }
}

INSTANTIATE_TEST_SUITE_P(Player, SecondTap, ::testing::ValuesIn(secondTapCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Reset ---------------------------------------------------------------------------------

TEST_F(PlayerTest, ResetRestartsTheLevelBeforeTheNextFrameWithoutMovingTheTransform) {
    Player* ball = enterWithBall({40.0f, 20.0f});
    frames(10); // falling, so the body moves every frame
    const sf::Vector2f shown = ball->getPosition();
    const float bodyBefore = ball->getBody()->GetPosition().y;

    press(Key::R);
    frame();

    EXPECT_EQ(history->restartRequests, 1);
    EXPECT_NE(game().getPendingScene(), nullptr);
    EXPECT_EQ(history->entries, 1) << "the old level still runs until the next frame";
    EXPECT_LT(ball->getBody()->GetPosition().y, bodyBefore);
    EXPECT_EQ(ball->getPosition(), shown) << "transform updated in the Reset frame";

    frame();
    EXPECT_EQ(history->entries, 2);
    EXPECT_EQ(all<Player>(), std::vector<Player*>{player}) << "only the fresh level's ball";
    EXPECT_NEAR(player->getBody()->GetPosition().y, 20.0f, 0.05f) << "back at the start";
}

// --- Drawing -------------------------------------------------------------------------------

struct BallPictureCase {
    const char* title;
    float rotation;    ///< degrees
    sf::Vector2f line; ///< screen direction of the blue radius line
};

const BallPictureCase ballPictureCases[] = {
    {"Unturned", 0.0f, {1.0f, 0.0f}},
    {"TurnedAQuarterCounterClockwise", 90.0f, {0.0f, -1.0f}},
};

class BallPicture : public PlayerTest, public ::testing::WithParamInterface<BallPictureCase> {};

TEST_P(BallPicture, IsARedDiscOfFifteenPixelsWithABlueRadiusLine) {
    const BallPictureCase& c = GetParam();
    Player* ball = nullptr;
    enter([&](InstanceManager& objects) { ball = objects.create<Player>(10, 10, c.rotation); });
    // (10, 10) m is pixel (300, 600) of the 900 pixel high level; 10 picture pixels per pixel.
    const sf::Vector2f centre(300.0f, 600.0f);
    Snapshot picture(centre, {40.0f, 40.0f}, {400, 400});
    picture.draw(*ball);
    picture.take();

    const sf::Vector2f across(c.line.y, -c.line.x);
    EXPECT_EQ(picture.at(centre + 7.0f * c.line), sf::Color::Blue);
    EXPECT_EQ(picture.at(centre + 14.5f * c.line), sf::Color::Blue);
    EXPECT_EQ(picture.at(centre - 7.0f * c.line), sf::Color::Red);
    EXPECT_EQ(picture.at(centre + 7.0f * across), sf::Color::Red);
    EXPECT_EQ(picture.at(centre + 7.0f * c.line + 0.6f * across), sf::Color::Red)
        << "the line is 0.6 pixels thick";
    EXPECT_EQ(picture.at(centre - 14.5f * across), sf::Color::Red);
    EXPECT_EQ(picture.at(centre - 15.5f * across), sf::Color::Black);
    EXPECT_EQ(picture.at(centre + 15.5f * c.line), sf::Color::Black);

    // Red and blue together fill a disc of radius 15 pixels (150 picture pixels).
    const int disc = picture.count(sf::Color::Red) + picture.count(sf::Color::Blue);
    EXPECT_NEAR(disc, 3.1415927 * 150.0 * 150.0, 0.02 * 3.1415927 * 150.0 * 150.0);
    EXPECT_NEAR(picture.count(sf::Color::Blue), 150 * 6, 150 * 2) << "15 by 0.6 pixels";
}

INSTANTIATE_TEST_SUITE_P(Player, BallPicture, ::testing::ValuesIn(ballPictureCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

} // namespace
} // namespace gx
