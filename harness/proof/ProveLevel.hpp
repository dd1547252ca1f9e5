#pragma once

// The proof of play of one level, as the tools and the tests run it: the replay, and where it
// drifted without completing the level on a build whose Box2D computes differently from the
// recording's (its fingerprint differs, harness/fingerprint/), the search on this build, tried with
// further seeds and larger budgets until one completes the level or the fallback's bounds run out.

#include "SearchReplay.hpp"

#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"
#include "harness/fingerprint/Box2dFingerprint.hpp"

#include <box2d/b2_math.h>

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <vector>

namespace gx::proof {

/// Whether this build plays the committed replays to the bit, as its Box2D fingerprint tells:
/// there a replay that drifts is a regression, which the proof tells and fails on, not searched
/// again.
using harness::replaysPlayExactly;

/// The most searches the fallback runs on one level.
inline constexpr int FallbackAttempts = 8;
/// No further search starts once this long has passed since the fallback's first one started;
/// a search already running is not cut short.
inline constexpr std::chrono::minutes FallbackTimeLimit{10};

/// The budget of the fallback's search number `attempt` (0 is the first): the first budget with
/// the seed counted up by one each time and the trials a leg doubled every second time
/// (t, t, 2t, 2t, 4t, ...), at most MaxFallbackTrials.
inline constexpr int MaxFallbackTrials = 1000000;
SearchBudget fallbackBudget(const SearchBudget& first, int attempt);

/// What the fallback's searches did: each attempt's budget and whether it completed the level,
/// and the replay of the last one (endFrame -1 when none completed the level).
struct Fallback {
    struct Attempt {
        SearchBudget budget;
        bool completed;
    };
    std::vector<Attempt> attempts;
    Replay found;
};

/// Searches the level with the fallback's budgets in turn until one completes it, all
/// FallbackAttempts were spent or FallbackTimeLimit has passed. Each attempt gives one line to
/// `log`: "level N: search attempt A (seed S, T trials a leg): completed in F frames, X s" or
/// "...: not completed, X s"; the searches' own progress goes to `searchLog`.
Fallback searchUntilCompleted(TrialPool& trials, int level, const SearchBudget& first,
                              std::ostream& log, std::ostream& searchLog);

/// What one level's proof saw of the run that counts.
struct LevelProof {
    harness::LevelRun replayRun;
    /// Whether the replay drifted without completing the level, so that the search was asked,
    /// and what it did.
    bool searched = false;
    Fallback fallback;
    /// The run that counts: the replay's, or the found replay's when the search was asked.
    harness::LevelRun run;
    int keysAtStart = 0;
    int deaths = 0;
    std::vector<harness::Pickup> pickups;
    std::vector<b2Vec2> path;
    int keysLeftAtFinish = -1;
    int closedDoorsAtFinish = -1;
    /// What the run that counts played, with the checks it saw: a replay of this build.
    Replay played;

    /// The exit was reached with no key left and no door shut.
    bool completed() const;
};

/// Plays the replay from the level's first frame, the driver's next, at the driver's step, with
/// `afterFrame` called after each frame as playReplay does. A drift goes to `log`. When the
/// replay drifted and did not complete the level, and there is a `pool` to search with, the
/// level is started afresh and proved by searchUntilCompleted with the pool's games (at the
/// pool's step, which must be the driver's), and what it found is played in its place; the
/// attempts go to `log`, the searches' progress to `searchLog`. Without a pool the proof is the
/// replay's alone.
LevelProof proveLevel(harness::FrameDriver& driver, TrialPool* pool, int level,
                      const Replay& replay, const SearchBudget& budget, std::ostream& log,
                      std::ostream& searchLog, const harness::AfterReplayFrame& afterFrame = {});

} // namespace gx::proof
