// The proof of play on a build whose arithmetic differs from the one the replays were recorded
// on. A frame time of 1/59.9 s instead of 1/60 s changes every result of the physics the way
// another compiler or maths library would: the replays' checks must tell that they drifted, and
// the search, which such a build's proof falls back to, must complete both levels at that step.

#include "harness/FrameDriver.hpp"
#include "harness/proof/ProveLevel.hpp"
#include "harness/proof/Trials.hpp"
#include "levels/LevelRegistry.hpp"
#include "support/ProveLevel.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace gx::test {
namespace {

constexpr float DriftingStep = 1.0f / 59.9f;

// Seed 2 with 600 trials a leg gets stuck in Level 2 at this step; the fallback must not give up
// there, as it once did on a real other build of the physics. Its workers are forked before this
// process opens any window (see TrialPool), and it opens none itself. Which seeds get stuck
// depends on the system's arithmetic: measured on Linux only, it is left out of the Windows
// build, whose other test here still runs the fallback.
#ifndef _WIN32
TEST(DriftFallback, GoesOnWithFurtherSeedsWhereTheFirstSearchGetsStuck) {
    proof::TrialPool pool(FallbackWorkers, DriftingStep);
    std::ostringstream log;
    const proof::Fallback fallback = proof::searchUntilCompleted(pool, 2, {2, 600, 1000}, log, log);
    ASSERT_GE(fallback.attempts.size(), 2u) << log.str();
    EXPECT_FALSE(fallback.attempts[0].completed);
    EXPECT_EQ(fallback.attempts[1].budget.seed, 3u);
    EXPECT_EQ(fallback.attempts[1].budget.trialsPerLeg, 600);
    // It stops at the first that completes the level, and that one's replay is the result.
    for (std::size_t i = 0; i + 1 < fallback.attempts.size(); ++i)
        EXPECT_FALSE(fallback.attempts[i].completed) << "attempt " << i + 1;
    EXPECT_TRUE(fallback.attempts.back().completed);
    EXPECT_GE(fallback.found.endFrame, 0) << "no search completed the level";
}
#endif

// Both replays drift at this step. Level 1 is proved through the whole fallback: told, searched,
// and what was found played in its place, to the frame. Level 2's search is the test above's.
TEST(DriftFallback, DriftedReplaysAreToldAndTheSearchCompletesTheLevelAtThatStep) {
    // The search the proof of play falls back to, on as many workers as the smallest machine
    // the suite runs on has cores. Forked before this process opens its first window.
    proof::TrialPool pool(FallbackWorkers, DriftingStep);
    harness::FrameDriver driver;
    driver.setStep(DriftingStep);
    // Nobody looks at these frames; undrawn, the game runs the same, only faster.
    driver.setPresenting(false);

    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        proof::startLevel(driver, level);
        std::ostringstream log;
        const bool search = level == 1;
        const proof::LevelProof proof =
            proof::proveLevel(driver, search ? &pool : nullptr, level, committedReplay(level),
                              proofBudget(), log, log);

        EXPECT_GE(proof.replayRun.driftFrame, 0) << "the replay's checks did not tell the drift";
        EXPECT_NE(proof.replayRun.outcome, harness::Outcome::Finished);
        ASSERT_EQ(proof.searched, search) << log.str();
        if (!search) {
            // Without a search to fall back to, the drifted replay is the proof, and fails.
            EXPECT_FALSE(proof.completed());
            continue;
        }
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
