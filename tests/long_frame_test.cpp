// One frame far longer than play ever gives, as when the game is stopped with Ctrl+Z and resumed
// minutes later, or held in a debugger: inserted at points spread along both levels' recorded
// ways, it neither leaves the ball asleep in mid-air nor drops it through an outline, and the
// soak's invariants hold in that frame and in the frames that follow it.

#include "app/Game.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/Invariants.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/Replay.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/Player.hpp"
#include "scene/SceneLevel.hpp"
#include "support/TestsFolder.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace gx {
namespace {

using ::testing::IsEmpty;

harness::Replay loadReplay(const std::string& name) {
    return harness::readReplayFile(test::testsFolder() / "replays" / name);
}

/// An asleep ball must lie on something: a body is only put to sleep once it has come to rest,
/// and in mid-air nothing holds it.
std::vector<std::string> checkBallNotHanging(const Game& game) {
    const Player* player = harness::findPlayer(game);
    const b2Body* body = player ? player->getBody() : nullptr;
    if (!body || body->IsAwake())
        return {};
    for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        const b2Contact* contact = edge->contact;
        if (contact->IsTouching() && !contact->GetFixtureA()->IsSensor() &&
            !contact->GetFixtureB()->IsSensor())
            return {};
    }
    std::ostringstream out;
    out << "the ball sleeps in mid-air at (" << body->GetPosition().x << ", "
        << body->GetPosition().y << ")";
    return {out.str()};
}

struct LongFrameCase {
    const char* title;
    int level;
    const char* replay;
    float dt;
};

void PrintTo(const LongFrameCase& c, std::ostream* out) {
    *out << c.replay << " with a frame of " << c.dt << " s";
}

/// Points along each replay where the long frame goes in, and the frames checked after it.
constexpr int Samples = 20;
constexpr int FramesAfter = 30;

class LongFrame : public ::testing::TestWithParam<LongFrameCase> {
protected:
    Game& game() { return driver.game(); }

    /// A fresh level, entered outside a frame; the failures of its checks.
    std::vector<std::string> enterFresh(int level) {
        game().setScene(makeLevel(game(), level));
        return checks.afterFrame(game(), true);
    }

    /// One frame, then every check of the soak and the mid-air one; the failures found.
    std::vector<std::string> checkedFrame(float dt) {
        const Scene* before = game().getScene();
        driver.frame(dt);
        std::vector<std::string> failures = checks.afterFrame(game(), game().getScene() != before);
        const std::vector<std::string> hanging = checkBallNotHanging(game());
        failures.insert(failures.end(), hanging.begin(), hanging.end());
        return failures;
    }

    harness::FrameDriver driver;
    harness::FrameChecks checks;
};

TEST_P(LongFrame, NeitherHangsTheBallInMidAirNorDropsItThroughAnOutline) {
    const LongFrameCase& c = GetParam();
    const harness::Replay replay = loadReplay(c.replay);
    ASSERT_GT(replay.endFrame, Samples);
    // Drawing changes nothing in a frame; left out, the samples run several times faster.
    driver.setPresenting(false);

    int broken = 0;
    for (int sample = 0; sample < Samples; ++sample) {
        const int at = 1 + sample * (replay.endFrame - 1) / Samples;
        std::vector<std::string> failures = enterFresh(c.level);
        harness::releaseAll(driver);
        std::size_t next = 0;
        for (int frame = 0; frame <= at + FramesAfter && failures.empty(); ++frame) {
            harness::queueFrame(driver, replay, frame, next);
            failures = checkedFrame(frame == at ? c.dt : harness::FrameDriver::DefaultStep);
            for (std::string& failure : failures)
                failure = "frame " + std::to_string(frame) + ": " + failure;
        }
        broken += !failures.empty();
        EXPECT_THAT(failures, IsEmpty()) << "with the long frame at frame " << at;
    }
    EXPECT_EQ(broken, 0) << "of " << Samples << " points along " << c.replay;
}

INSTANTIATE_TEST_SUITE_P(
    AlongTheReplays, LongFrame,
    // 180 s is stepped as it is, the longest frame that is; longer ones are stepped as that.
    ::testing::Values(LongFrameCase{"Level1Of180s", 1, "level1.txt", SceneLevel::MaxFrameTime},
                      LongFrameCase{"Level1Of250s", 1, "level1.txt", 250.0f},
                      LongFrameCase{"Level1OfAMillionSeconds", 1, "level1.txt", 1e6f},
                      LongFrameCase{"Level2Of180s", 2, "level2.txt", SceneLevel::MaxFrameTime},
                      LongFrameCase{"Level2Of250s", 2, "level2.txt", 250.0f},
                      LongFrameCase{"Level2OfAMillionSeconds", 2, "level2.txt", 1e6f}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

} // namespace
} // namespace gx
