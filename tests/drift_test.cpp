// The proof of play on a build whose arithmetic differs from the one the replays were recorded
// on. A frame time of 1/59.9 s instead of 1/60 s changes every result of the physics the way
// another compiler or maths library would: the replays' checks must tell that they drifted, and
// the search, which the proof falls back to, must still complete both levels at that step.

#include "autoplay/ProveLevel.hpp"
#include "autoplay/Trials.hpp"
#include "harness/FrameDriver.hpp"
#include "levels/LevelRegistry.hpp"
#include "support/ProveLevel.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace gx::test {
namespace {

constexpr float DriftingStep = 1.0f / 59.9f;

// Seed 2 with 600 trials a leg gets stuck in Level 2 at this step; the fallback must not give up
// there, as it once did on a real other build of the physics. First in this file: its workers
// are forked before this process opens any window (see TrialPool), and it opens none itself.
// Which seeds get stuck depends on the system's arithmetic: measured on Linux only, it is left
// out of the Windows build, whose other test here still runs the fallback.
#ifndef _WIN32
TEST(DriftFallback, GoesOnWithFurtherSeedsWhereTheFirstSearchGetsStuck) {
    autoplay::TrialPool pool(FallbackWorkers, DriftingStep);
    std::ostringstream log;
    std::ostringstream searchLog;
    const harness::Replay found =
        autoplay::searchUntilCompleted(pool, 2, {2, 600, 1000}, log, searchLog);
    std::cout << log.str();
    EXPECT_NE(log.str().find("level 2: search attempt 1 of at most 8 (seed 2, 600 trials a leg): "
                             "not completed"),
              std::string::npos);
    EXPECT_NE(log.str().find("level 2: search attempt 2 of at most 8 (seed 3, 600 trials a leg): "),
              std::string::npos);
    EXPECT_GE(found.endFrame, 0) << "no search completed the level";
    // One line an attempt, the last the one that completed it.
    const std::string lines = log.str();
    EXPECT_NE(lines.substr(lines.rfind("level 2: search attempt")).find("completed in"),
              std::string::npos);
}
#endif

TEST(DriftFallback, DriftedReplaysAreToldAndTheSearchCompletesBothLevelsAtThatStep) {
    // The search the proof of play falls back to, on as many workers as the smallest machine
    // the suite runs on has cores. Forked before this process opens its first window.
    autoplay::TrialPool pool(FallbackWorkers, DriftingStep);
    harness::FrameDriver driver;
    driver.setStep(DriftingStep);
    // Nobody looks at these frames; undrawn, the game runs the same, only faster.
    driver.setPresenting(false);

    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        autoplay::startLevel(driver, level);
        std::ostringstream log;
        const autoplay::LevelProof proof = autoplay::proveLevel(
            driver, pool, level, committedReplay(level), proofBudget(), log, log);
        std::cout << log.str();

        EXPECT_GE(proof.replayRun.driftFrame, 0) << "the replay's checks did not tell the drift";
        EXPECT_NE(proof.replayRun.outcome, harness::Outcome::Finished);
        ASSERT_TRUE(proof.searched);
        EXPECT_NE(log.str().find("level " + std::to_string(level) + ": replay drifted at frame " +
                                 std::to_string(proof.replayRun.driftFrame) + " on this build"),
                  std::string::npos);
        EXPECT_NE(
            log.str().find("level " + std::to_string(level) + ": search attempt 1 of at most"),
            std::string::npos);
        ASSERT_GE(proof.found.endFrame, 0) << "the search did not complete the level";
        ASSERT_EQ(proof.run.outcome, harness::Outcome::Finished);
        // Deterministic at this step too: the exit in the very frame the search reached it.
        EXPECT_EQ(proof.run.frames - 1, proof.found.endFrame);
        EXPECT_TRUE(proof.completed());
        EXPECT_EQ(proof.pickups.size(), 5u);
        EXPECT_EQ(proof.keysLeftAtFinish, 0);
        EXPECT_EQ(proof.closedDoorsAtFinish, 0);
    }
}

TEST(DriftFallback, EachFurtherSearchTakesTheNextSeedAndDoublesTheTrialsEverySecondTime) {
    const autoplay::SearchBudget first{7, 300, 12};
    const struct {
        int attempt;
        std::uint32_t seed;
        int trials;
    } schedule[] = {{0, 7, 300},  {1, 8, 300},   {2, 9, 600},
                    {3, 10, 600}, {4, 11, 1200}, {7, 14, 2400}};
    for (const auto& row : schedule) {
        SCOPED_TRACE("attempt " + std::to_string(row.attempt));
        const autoplay::SearchBudget budget = autoplay::fallbackBudget(first, row.attempt);
        EXPECT_EQ(budget.seed, row.seed);
        EXPECT_EQ(budget.trialsPerLeg, row.trials);
        EXPECT_EQ(budget.legs, first.legs);
    }
    // Never beyond the bound, however large the first budget.
    EXPECT_EQ(autoplay::fallbackBudget({1, 900000, 1000}, 7).trialsPerLeg,
              autoplay::MaxFallbackTrials);
}

} // namespace
} // namespace gx::test
