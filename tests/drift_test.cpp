// The proof of play on a build whose arithmetic differs from the one the replays were recorded
// on. A frame time of 1/59.9 s instead of 1/60 s changes every result of the physics the way
// another compiler or maths library would: the replays' checks must tell that they drifted, and
// the search, which such a build's proof falls back to, must complete both levels at that step.

#include "harness/FrameDriver.hpp"
#include "harness/proof/ProveLevel.hpp"
#include "harness/proof/Trials.hpp"
#include "levels/LevelRegistry.hpp"
#include "support/ExactPlay.hpp"
#include "support/ProveLevel.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace gx::test {
namespace {

constexpr float DriftingStep = 1.0f / 59.9f;

// At this step seeds 3 and 4 with 120 trials a leg get stuck in Level 1, and seed 5 with 240
// completes it: the fallback must not give up where a search gets stuck, as it once did on a real
// other build of the physics, and must take the next seed and more trials each time. Its workers
// are forked before this process opens any window (see TrialPool), and it opens none itself.
// Which seeds get stuck depends on the system's arithmetic: measured on Linux with the Box2D the
// replays were recorded on, it is skipped where Box2D computes otherwise (on Debian's arm64
// Box2D seed 3 completes the level) and left out of the Windows build; the other test here still
// runs the fallback on both.
#ifndef _WIN32
TEST(DriftFallback, GoesOnWithFurtherSeedsWhereTheFirstSearchGetsStuck) {
    ZORVANE_SKIP_UNLESS_EXACT_PLAY();
    proof::TrialPool pool(FallbackWorkers, DriftingStep);
    std::ostringstream log;
    const proof::Fallback fallback = proof::searchUntilCompleted(pool, 1, {3, 120, 1000}, log, log);
    ASSERT_EQ(fallback.attempts.size(), 3u) << log.str();
    const struct {
        std::uint32_t seed;
        int trials;
        bool completed;
    } expected[] = {{3, 120, false}, {4, 120, false}, {5, 240, true}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("attempt " + std::to_string(i + 1));
        EXPECT_EQ(fallback.attempts[i].budget.seed, expected[i].seed);
        EXPECT_EQ(fallback.attempts[i].budget.trialsPerLeg, expected[i].trials);
        EXPECT_EQ(fallback.attempts[i].completed, expected[i].completed);
    }
    // The result is the replay of the search that completed the level.
    EXPECT_GE(fallback.found.endFrame, 0) << "no search completed the level";
}
#endif

// Both replays drift at this step: each drift is told, the level proved by the search, and what
// it found played in the replay's place, to the frame. Without a search to fall back to, the
// drifted replay is the proof, and fails.
TEST(DriftFallback, DriftedReplaysAreToldAndTheSearchCompletesBothLevelsAtThatStep) {
    // The search the proof of play falls back to, on as many workers as the smallest machine
    // the suite runs on has cores. Forked before this process opens its first window.
    proof::TrialPool pool(FallbackWorkers, DriftingStep);
    harness::FrameDriver driver;
    driver.setStep(DriftingStep);
    // Nobody looks at these frames; undrawn, the game runs the same, only faster.
    driver.setPresenting(false);

    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::ostringstream log;
        proof::startLevel(driver, level);
        const proof::LevelProof alone = proof::proveLevel(
            driver, nullptr, level, committedReplay(level), proofBudget(), log, log);
        EXPECT_GE(alone.replayRun.driftFrame, 0) << "the replay's checks did not tell the drift";
        EXPECT_FALSE(alone.searched);
        EXPECT_FALSE(alone.completed());

        proof::startLevel(driver, level);
        const proof::LevelProof proof = proof::proveLevel(
            driver, &pool, level, committedReplay(level), proofBudget(), log, log);
        EXPECT_EQ(proof.replayRun.driftFrame, alone.replayRun.driftFrame);
        EXPECT_NE(proof.replayRun.outcome, harness::Outcome::Finished);
        ASSERT_TRUE(proof.searched) << log.str();
        ASSERT_FALSE(proof.fallback.attempts.empty());
        EXPECT_EQ(proof.fallback.attempts[0].budget.seed, proofBudget().seed);
        ASSERT_GE(proof.fallback.found.endFrame, 0) << "the search did not complete the level";
        ASSERT_EQ(proof.run.outcome, harness::Outcome::Finished);
        // Deterministic at this step too: the exit in the very frame the search reached it.
        EXPECT_EQ(proof.run.frames - 1, proof.fallback.found.endFrame);
        EXPECT_TRUE(proof.completed());
        EXPECT_EQ(proof.pickups.size(), 5u);
        EXPECT_EQ(proof.keysLeftAtFinish, 0);
        EXPECT_EQ(proof.closedDoorsAtFinish, 0);
    }
}

TEST(DriftFallback, EachFurtherSearchTakesTheNextSeedAndDoublesTheTrialsEverySecondTime) {
    const proof::SearchBudget first{7, 300, 12};
    const struct {
        int attempt;
        std::uint32_t seed;
        int trials;
    } schedule[] = {{0, 7, 300},  {1, 8, 300},   {2, 9, 600},
                    {3, 10, 600}, {4, 11, 1200}, {7, 14, 2400}};
    for (const auto& row : schedule) {
        SCOPED_TRACE("attempt " + std::to_string(row.attempt));
        const proof::SearchBudget budget = proof::fallbackBudget(first, row.attempt);
        EXPECT_EQ(budget.seed, row.seed);
        EXPECT_EQ(budget.trialsPerLeg, row.trials);
        EXPECT_EQ(budget.legs, first.legs);
    }
    // Never beyond the bound, however large the first budget.
    EXPECT_EQ(proof::fallbackBudget({1, 900000, 1000}, 7).trialsPerLeg, proof::MaxFallbackTrials);
}

} // namespace
} // namespace gx::test
