// The autopilot's routes against the committed replays: each replay reaches the goals of its
// level's route in order, leg by leg, the way the search found them; and so do the person routes
// that the walkthrough (docs/walkthrough.md) shows and describes. A replay searched again on a
// changed route, or a route changed without searching again, fails here before the walkthrough
// goes stale.

#include "harness/FrameDriver.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/proof/Person.hpp"
#include "harness/proof/RouteWatch.hpp"
#include "levels/LevelRegistry.hpp"
#include "support/ExactPlay.hpp"
#include "support/TestsFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gx::proof {
namespace {

Replay committedReplay(int level) {
    return harness::readReplayFile(
        harness::replayFileOf(test::testsFolder() / harness::ReplayFolder, level));
}

/// A replay played from the start of its level, with its route's goals watched on the way.
struct RoutePlay {
    LevelRun run;
    int deaths = 0;
    RouteWatch route;
};

RoutePlay playAlongRoute(harness::FrameDriver& driver, int level, const Replay& replay) {
    startLevel(driver, level);
    LevelWatch watch(driver.game());
    RouteWatch route(routeOf(level), driver.game());
    const LevelRun run =
        harness::playReplay(driver, replay, watch, [&](int frame, Outcome outcome) {
            route.afterFrame(frame, outcome, watch);
            return true;
        });
    return {run, watch.deaths, std::move(route)};
}

TEST(Routes, TheCommittedReplaysReachEveryGoalInOrder) {
    ZORVANE_SKIP_UNLESS_EXACT_PLAY();
    harness::FrameDriver driver;
    // Undrawn frames change nothing in the game and make the replays quick.
    driver.setPresenting(false);
    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Replay replay = committedReplay(level);
        const auto [run, deaths, route] = playAlongRoute(driver, level, replay);

        ASSERT_EQ(run.outcome, Outcome::Finished);
        const auto& ends = route.getLegEnds();
        ASSERT_EQ(ends.size(), routeOf(level).goals.size())
            << "the replay missed " << routeOf(level).goals[ends.size()].what;
        // The route ends with the exit, in the frame the replay ends.
        EXPECT_EQ(ends.back().frame, replay.endFrame);
    }
}

// The routes a person can follow (tests/replays/person/, the walkthrough's), played exactly:
// they complete their levels through every goal of the route, and never ask for a second tap of
// W sooner than a person can give one.
TEST(Routes, ThePersonRoutesCompleteTheirLevelsPlayedExactly) {
    ZORVANE_SKIP_UNLESS_EXACT_PLAY();
    harness::FrameDriver driver;
    driver.setPresenting(false);
    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto folder = test::testsFolder() / "replays" / "person";
        const auto file = harness::replayFileOf(folder, level);
        const Replay replay = harness::readReplayFile(file);
        // Its legs, as the person model plays them.
        const auto legs = readPersonRoute(driver, level, file);
        ASSERT_TRUE(legs) << "the route misses a goal of its legs played exactly";
        const auto [run, deaths, route] = playAlongRoute(driver, level, replay);
        ASSERT_EQ(run.outcome, Outcome::Finished);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(run.frames - 1, replay.endFrame);
        EXPECT_TRUE(route.complete());
        // The legs the person search found; the autopilot's among them may tap in a row.
        std::vector<bool> byPerson(legs->legs.size(), false);
        std::ifstream in(file);
        const std::string marker = "# person legs:";
        for (std::string line; std::getline(in, line);)
            if (line.rfind(marker, 0) == 0) {
                std::istringstream numbers(line.substr(marker.size()));
                for (std::size_t leg = 0; numbers >> leg;)
                    if (leg >= 1 && leg <= byPerson.size())
                        byPerson[leg - 1] = true;
            }
        int legStart = 0;
        for (std::size_t leg = 0; leg < legs->legs.size(); ++leg) {
            const PersonLeg& played = legs->legs[leg];
            int lastTap = -MinTapGap;
            for (const LegEvent& e : played.events)
                if (byPerson[leg] && e.press && e.key == sf::Keyboard::Key::W) {
                    EXPECT_GE(e.at - lastTap, MinTapGap)
                        << "taps at " << legStart + lastTap << " and " << legStart + e.at;
                    lastTap = e.at;
                }
            legStart += played.frames;
        }
    }
}

} // namespace
} // namespace gx::proof
