#pragma once

// What the replay test and the drift test prove the levels with: the committed replays, and the
// budget of the drift fallback (proof::proveLevel, which the tools run too).

#include "harness/Replay.hpp"
#include "harness/proof/SearchReplay.hpp"
#include "support/TestsFolder.hpp"

#include <filesystem>

namespace gx::test {

/// The committed replay of a level (tests/replays/level<N>.txt).
inline harness::Replay committedReplay(int level) {
    return harness::readReplayFile(
        harness::replayFileOf(testsFolder() / harness::ReplayFolder, level));
}

/// The search the proof falls back to first: two workers, as many as the smallest machine the
/// suite runs on has cores, and a budget that completes both levels at the drift test's step,
/// where seed 5, or seed 2 with 600 trials a leg, get stuck in Level 2. Where it gets stuck too,
/// the fallback goes on with the seeds after it and more trials (proof::fallbackBudget). The
/// same workers, seed and trials always search the same way.
inline constexpr int FallbackWorkers = 2;
inline proof::SearchBudget proofBudget() {
    proof::SearchBudget budget;
    budget.seed = 2;
    budget.trialsPerLeg = 1000;
    return budget;
}

} // namespace gx::test
