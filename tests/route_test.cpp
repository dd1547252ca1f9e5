// The autopilot's routes against the committed replays: each replay reaches the goals of its
// level's route in order, leg by leg, the way the search found them; and the person routes that
// the walkthrough (docs/walkthrough.md) shows and describes reach the goals of their own legs. A
// replay searched again on a changed route, or a route changed without searching again, fails here
// before the walkthrough goes stale.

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
#include <set>
#include <sstream>
#include <stdexcept>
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

RoutePlay playAlongRoute(harness::FrameDriver& driver, const Route& goals, const Replay& replay) {
    startLevel(driver, goals.level);
    LevelWatch watch(driver.game());
    RouteWatch route(goals, driver.game());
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
        const auto [run, deaths, route] = playAlongRoute(driver, routeOf(level), replay);

        ASSERT_EQ(run.outcome, Outcome::Finished);
        const auto& ends = route.getLegEnds();
        ASSERT_EQ(ends.size(), routeOf(level).goals.size())
            << "the replay missed " << routeOf(level).goals[ends.size()].what;
        // The route ends with the exit, in the frame the replay ends.
        EXPECT_EQ(ends.back().frame, replay.endFrame);
    }
}

// The routes a person can follow (tests/replays/person/, the walkthrough's), played exactly:
// they complete their levels through every goal their own goal lines give, and never ask for a
// second tap of W sooner than a person can give one.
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
        // Its goals are its own, from its goal lines: a file that lost its leg marks would be
        // split by the autopilot's route instead.
        std::ifstream marks(file);
        const Route marked = markedGoals(level, marks, file.string());
        ASSERT_EQ(marked.goals.size(), legs->legs.size());
        EXPECT_TRUE(marked.goals.back().exit);
        // Played whole, it reaches those goals in order and then the exit.
        const auto [run, deaths, route] = playAlongRoute(driver, marked, replay);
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

// The goal lines of a person route file: what each leg must reach, for any reader of the file.
TEST(PersonRouteFile, GoalLinesReadBackAsWritten) {
    PersonRoute route{2, {}};
    Goal pad{.what = "the ball lands on the pad", .region = {1.5f, 8.5f, 4.0f, 10.5f}};
    Goal shelf{.what = "the ball rests on the shelf",
               .region = {10.1f, 11.6f, 16.3f, 13.0f},
               .keys = 1,
               .maxSpeed = 0.25f};
    Goal exit{.what = "the exit", .region = {}, .exit = true};
    route.legs = {
        {{{0, true, sf::Keyboard::Key::D}}, 30, pad},
        {{{12, true, sf::Keyboard::Key::W}, {12, false, sf::Keyboard::Key::W}}, 50, shelf},
        {{}, 20, exit}};
    std::stringstream file;
    writePersonRoute(file, route, "a test route");
    EXPECT_NE(file.str().find("# leg 2, the ball rests on the shelf: frames 30 to 79\n"
                              "# goal box 10.1 11.6 16.3 13 speed 0.25 keys 1\n"),
              std::string::npos)
        << file.str();
    const Route read = markedGoals(2, file, "test");
    ASSERT_EQ(read.goals.size(), 3u);
    for (std::size_t leg = 0; leg < 2; ++leg) {
        const Goal& want = route.legs[leg].goal;
        const Goal& got = read.goals[leg];
        EXPECT_EQ(got.what, want.what);
        EXPECT_EQ(got.region.x0, want.region.x0);
        EXPECT_EQ(got.region.y0, want.region.y0);
        EXPECT_EQ(got.region.x1, want.region.x1);
        EXPECT_EQ(got.region.y1, want.region.y1);
        EXPECT_EQ(got.maxSpeed, want.maxSpeed);
        EXPECT_EQ(got.keys, want.keys);
        EXPECT_FALSE(got.exit);
    }
    EXPECT_TRUE(read.goals[2].exit);
}

TEST(PersonRouteFile, ALegWithoutAGoalOrAGoalThatDoesNotReadIsRefused) {
    const std::string first = "# leg 1, a: frames 0 to 9\n";
    const std::string last = "# leg 2, the exit: frames 10 to 19\n5 press D\n19 end\n";
    const struct {
        std::string file, says;
    } cases[] = {
        {first + last, "2: the leg before has no goal line"},
        {first + "# goal box 1 2 3\n" + last, "2: not a goal line"},
        {first + "# goal box 3 2 1 4\n" + last, "2: not a goal line"},
        {first + "# goal box 1 2 3 4 speed -1\n" + last, "2: not a goal line"},
        {first + "# goal box 1 2 3 4 keys 1 speed 2\n" + last, "2: not a goal line"},
        {first + "# goal box 1 2 3 4 colour red\n" + last, "2: not a goal line"},
        {first + "# goal box 1 2 3 4\n# leg 2, the exit: frames 10 to 19\n# goal box 1 2 3 4\n",
         "4: the last leg's goal is the exit"},
        {first + "# goal box 1 2 3 4\n" + last + "# goal box 1 2 3 4\n",
         "6: a goal line that follows no leg mark"},
        {"# goal box 1 2 3 4\n" + last, "1: a goal line that follows no leg mark"},
        {first + "# goal box 1 2 3 4\n# leg 3, c: frames 10 to 19\n", "3: leg 2 is due"},
        {first + "# goal box 1 2 3 4\n# leg 2, c: frames 12 to 19\n",
         "3: the leg does not start after the leg before"},
        {"# leg 1, a: frames 3 to 9\n", "1: the first leg does not start at frame 0"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.file);
        try {
            markedGoals(1, in, "route.txt");
            ADD_FAILURE() << "read: " << c.file;
        } catch (const std::runtime_error& refused) {
            EXPECT_NE(std::string(refused.what()).find("route.txt:" + c.says), std::string::npos)
                << refused.what();
        }
    }
}

// A person starts a leg from what the screen shows, 150 to 250 ms late: a press the route has
// at the leg's first frame comes 9 to 15 frames later, and the route's own times when the leg is
// played exactly.
TEST(PersonModel, StartsEachLegAReactionLate) {
    harness::FrameDriver driver;
    driver.setPresenting(false);
    PersonRoute route{1,
                      {{{{0, true, sf::Keyboard::Key::D}, {30, false, sf::Keyboard::Key::D}},
                        40,
                        {.what = "nowhere", .region = {-1.0f, -1.0f, -1.0f, -1.0f}}}}};
    const auto firstHeld = [&](const PersonModel& model, std::uint64_t run) {
        int first = -1, last = -1;
        playAsPerson(driver, route, 1, model, 1, run, [&](int frame, int, HeldKeys held) {
            if (held.right && first < 0)
                first = frame;
            if (held.right)
                last = frame;
        });
        return std::pair{first, last - first + 1};
    };
    PersonModel person;
    person.mistake = 0;
    std::set<int> starts;
    for (std::uint64_t run = 0; run < 40; ++run) {
        const auto [start, held] = firstHeld(person, run);
        EXPECT_GE(start, 9);
        EXPECT_LE(start, 15);
        // The release is timed from the person's start, not from the leg's.
        EXPECT_EQ(held, 30);
        starts.insert(start);
    }
    EXPECT_GT(starts.size(), 3u) << "the reaction is not drawn per run";
    PersonModel exact;
    exact.exactBefore = 1;
    EXPECT_EQ(firstHeld(exact, 0), std::pair(0, 30));
}

} // namespace
} // namespace gx::proof
