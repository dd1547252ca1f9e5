/*
 * Proves a level by playing its replay and, where that drifts short of completion and a pool was
 * given, by searching for another and playing that instead. proveLevel fills its result from a
 * watch on each run, while searchUntilCompleted supplies the replacement, taking each attempt's
 * seed and trial count from fallbackBudget. The driver must stand at the level's first frame when
 * the proof begins, and the level is started afresh before the second run.
 */
#include "ProveLevel.hpp"

#include "harness/FrameDriver.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace gx::proof {

SearchBudget fallbackBudget(const SearchBudget& first, int attempt) {
    SearchBudget budget = first;
    budget.seed = first.seed + static_cast<std::uint32_t>(attempt);
    long long trials = first.trialsPerLeg;
    // Attempt 5 doubles twice, so 1000 trials a leg become 4000, with the seed 5 higher. The last
    // doubling may pass the cap (600000 gives 1200000), which the min below cuts back before the
    // value is narrowed to int.
    for (int doubling = 0; doubling < attempt / 2 && trials < MaxFallbackTrials; ++doubling)
        trials *= 2;
    budget.trialsPerLeg = static_cast<int>(std::min<long long>(trials, MaxFallbackTrials));
    return budget;
}

Fallback searchUntilCompleted(TrialPool& trials, int level, const SearchBudget& first,
                              std::ostream& log, std::ostream& searchLog) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Fallback fallback;
    Replay& found = fallback.found;
    for (int attempt = 0; attempt < FallbackAttempts; ++attempt) {
        if (attempt > 0 && Clock::now() - start >= FallbackTimeLimit) {
            log << "level " << level << ": no further search: the fallback's "
                << FallbackTimeLimit.count() << " minutes have passed" << std::endl;
            break;
        }
        const SearchBudget budget = fallbackBudget(first, attempt);
        const Clock::time_point began = Clock::now();
        found = searchReplay(trials, level, budget, searchLog);
        fallback.attempts.push_back({budget, found.endFrame >= 0});
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s",
                      std::chrono::duration<double>(Clock::now() - began).count());
        log << "level " << level << ": search attempt " << attempt + 1 << " of at most "
            << FallbackAttempts << " (seed " << budget.seed << ", " << budget.trialsPerLeg
            << " trials a leg): ";
        // endFrame counts from 0, so an exit reached in frame 599 is logged as 600 frames; a
        // negative one means no completion.
        if (found.endFrame >= 0) {
            log << "completed in " << found.endFrame + 1 << " frames, " << seconds << std::endl;
            break;
        }
        log << "not completed, " << seconds << std::endl;
    }
    return fallback;
}

bool LevelProof::completed() const {
    return run.outcome == harness::Outcome::Finished && keysLeftAtFinish == 0 &&
           closedDoorsAtFinish == 0;
}

LevelProof proveLevel(harness::FrameDriver& driver, TrialPool* pool, int level,
                      const Replay& replay, const SearchBudget& budget, std::ostream& log,
                      std::ostream& searchLog, const harness::AfterReplayFrame& afterFrame) {
    LevelProof proof;
    const auto play = [&](const Replay& played) {
        // A new watch for each run keeps the deaths and pickups of a drifted replay out of the
        // result of the run that replaces it.
        harness::LevelWatch watch(driver.game());
        proof.run = harness::playReplay(driver, played, watch, afterFrame);
        proof.keysAtStart = watch.keysAtStart;
        proof.deaths = watch.deaths;
        proof.pickups = watch.pickups;
        proof.path = watch.path;
        proof.keysLeftAtFinish = watch.keysLeftAtFinish;
        proof.closedDoorsAtFinish = watch.closedDoorsAtFinish;
        proof.played = {};
        // Events the run ended before are dropped: after 600 frames, only those at frames 0 to 599
        // were played.
        for (const harness::ReplayEvent& e : played.events)
            if (e.frame < proof.run.frames)
                proof.played.events.push_back(e);
        proof.played.checks = proof.run.checks;
        proof.played.endFrame =
            proof.run.outcome == harness::Outcome::Finished ? proof.run.frames - 1 : -1;
    };
    play(replay);
    // Kept apart because a second play overwrites proof.run.
    proof.replayRun = proof.run;
    if (proof.run.driftFrame < 0)
        return proof;
    log << "level " << level << ": replay drifted at frame " << proof.run.driftFrame
        << " on this build";
    if (proof.completed() || !pool) {
        log << std::endl;
        return proof;
    }
    // This build's arithmetic took the ball off the recorded path: the replay proves nothing
    // here either way, so the level is proved afresh by searching it here.
    log << "; searching the level on this build" << std::endl;
    proof.searched = true;
    proof.fallback = searchUntilCompleted(*pool, level, budget, log, searchLog);
    // The drifted replay has left the level in some later state, while the found moves only fit a
    // level played from its first frame.
    startLevel(driver, level);
    play(proof.fallback.found);
    return proof;
}

} // namespace gx::proof
