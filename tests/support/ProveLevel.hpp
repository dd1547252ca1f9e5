#pragma once

// What the replay test and the drift test prove the levels with: the committed replays, and the
// budget of the autopilot's drift fallback (autoplay::proveLevel, the tool's own code).

#include "autoplay/SearchReplay.hpp"
#include "harness/Replay.hpp"

#include <filesystem>

namespace gx::test {

/// The committed replay of a level for this system (tests/replays/level<N>.txt, on Windows
/// tests/replays/windows/level<N>.txt).
inline harness::Replay committedReplay(int level) {
    return harness::readReplayFile(harness::replayFileOf(
        std::filesystem::path(ZORVANE_TESTS_DIR) / harness::ReplayFolder, level));
}

/// The search the proof falls back to first: two workers, as many as the smallest machine the
/// suite runs on has cores, and a budget that completes both levels at the drift test's step,
/// where seed 5, or seed 2 with 600 trials a leg, get stuck in Level 2. Where it gets stuck too,
/// the fallback goes on with the seeds after it and more trials (autoplay::fallbackBudget). The
/// same workers, seed and trials always search the same way.
inline constexpr int FallbackWorkers = 2;
inline autoplay::SearchBudget proofBudget() {
    autoplay::SearchBudget budget;
#ifdef _WIN32
    // At 1/59.9 s the Windows build's search gets stuck in Level 2 with seed 2, not with seed 3.
    budget.seed = 3;
#else
    budget.seed = 2;
#endif
    budget.trialsPerLeg = 1000;
    return budget;
}

} // namespace gx::test
