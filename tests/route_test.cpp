// The autopilot's routes against the committed replays: each replay reaches the goals of its
// level's route in order, leg by leg, the way the search found them. The walkthrough
// (docs/walkthrough.md) shows and describes those legs; a replay searched again on a changed
// route, or a route changed without searching again, fails here before the walkthrough goes
// stale.

#include "autoplay/RouteWatch.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/PlayReplay.hpp"
#include "levels/LevelRegistry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gx::autoplay {
namespace {

Replay committedReplay(int level) {
    return harness::readReplayFile(harness::replayFileOf(
        std::filesystem::path(ZORVANE_TESTS_DIR) / harness::ReplayFolder, level));
}

TEST(Routes, TheCommittedReplaysReachEveryGoalInOrder) {
    FrameDriver driver;
    // Undrawn frames change nothing in the game and make the replays quick.
    driver.setPresenting(false);
    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Replay replay = committedReplay(level);
        startLevel(driver, level);
        LevelWatch watch(driver.game());
        RouteWatch route(routeOf(level), driver.game());
        const LevelRun run =
            harness::playReplay(driver, replay, watch, [&](int frame, Outcome outcome) {
                route.afterFrame(frame, outcome, watch);
                return true;
            });

        ASSERT_EQ(run.outcome, Outcome::Finished);
        const auto& ends = route.getLegEnds();
        ASSERT_EQ(ends.size(), routeOf(level).goals.size())
            << "the replay missed " << routeOf(level).goals[ends.size()].what;
        // The route ends with the exit, in the frame the replay ends.
        EXPECT_EQ(ends.back().frame, replay.endFrame);
    }
}

} // namespace
} // namespace gx::autoplay
