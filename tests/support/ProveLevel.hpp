#pragma once

// The proof of play of one level as the replay test and the drift test run it: the committed
// replay, and where it drifted on this build without reaching the exit, the autopilot's search.

#include "autoplay/SearchReplay.hpp"
#include "autoplay/Trials.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace gx::test {

/// The committed replay of a level for this system (tests/replays/level<N>.txt, on Windows
/// tests/replays/windows/level<N>.txt).
inline harness::Replay committedReplay(int level) {
    return harness::readReplayFile(harness::replayFileOf(
        std::filesystem::path(ZORVANE_TESTS_DIR) / harness::ReplayFolder, level));
}

/// The search the proof falls back to: two workers, as many as the smallest machine the suite
/// runs on has cores, and a budget that the drift test shows to complete both levels at another
/// step, where seed 5, or seed 2 with 600 trials a leg, get stuck in Level 2. The same
/// workers, seed and trials always search the same way.
inline constexpr int FallbackWorkers = 2;
inline autoplay::SearchBudget fallbackBudget() {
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

/// What the level's watch saw of the run that counts.
struct LevelProof {
    harness::LevelRun replayRun;
    /// Whether the search was asked, and the replay it found.
    bool searched = false;
    harness::Replay found;
    /// The run that counts: the replay's, or the found replay's when the search was asked.
    harness::LevelRun run;
    int keysAtStart = 0;
    std::size_t pickups = 0;
    int keysLeftAtFinish = -1;
    int closedDoorsAtFinish = -1;
};

/// Plays the replay from the level's first frame, the driver's next, at the driver's step. When
/// it drifted and reached no exit, the search proves the level on this build instead, with the
/// pool's games at the pool's step (which must be the driver's), and what it found is played
/// from a fresh level. The drift and the search go to the log.
inline LevelProof proveLevel(FrameDriver& driver, autoplay::TrialPool& pool, int level,
                             const harness::Replay& replay, const autoplay::SearchBudget& budget,
                             std::ostream& log = std::cout) {
    LevelProof proof;
    const auto play = [&](const harness::Replay& played) {
        harness::LevelWatch watch(driver.game());
        proof.run = harness::playReplay(driver, played, watch);
        proof.keysAtStart = watch.keysAtStart;
        proof.pickups = watch.pickups.size();
        proof.keysLeftAtFinish = watch.keysLeftAtFinish;
        proof.closedDoorsAtFinish = watch.closedDoorsAtFinish;
    };
    play(replay);
    proof.replayRun = proof.run;
    if (proof.run.outcome == harness::Outcome::Finished || proof.run.driftFrame < 0)
        return proof;
    log << "level " << level << ": replay drifted at frame " << proof.run.driftFrame
        << " on this build; searching the level on this build" << std::endl;
    proof.searched = true;
    proof.found = autoplay::searchReplay(pool, level, budget, log);
    if (proof.found.endFrame < 0)
        return proof;
    autoplay::startLevel(driver, level);
    play(proof.found);
    return proof;
}

} // namespace gx::test
