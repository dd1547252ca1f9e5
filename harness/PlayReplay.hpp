#pragma once

// Playing a replay through the real game: the one loop that the autopilot, the replay test and
// the soak share.

#include "harness/LevelWatch.hpp"
#include "harness/Replay.hpp"

#include <functional>
#include <vector>

namespace gx::harness {

class FrameDriver;

/// How much longer than recorded a replay plays before its level counts as not finished:
/// 600 frames, 10 s of game time.
inline constexpr int ReplaySlack = 600;

struct LevelRun {
    /// Finished when the level's exit was reached; Running when the frames ran out first, or
    /// the frame hook asked to stop.
    Outcome outcome = Outcome::Running;
    /// Frames played, up to and including the one in which the exit was reached.
    int frames = 0;
    /// The first frame whose check differs from the replay's, or in which the ball was gone
    /// where the replay has a check: from there on this build's arithmetic took the ball
    /// elsewhere than the recording's. -1 when every check played agreed, or there were none.
    int driftFrame = -1;
    /// The checks of the frames played, every CheckInterval frames: those of a new recording.
    std::vector<ReplayCheck> checks;
};

/// Called after each frame with the frame's number (from the level's first) and what the watch
/// made of it; returns false to stop playing.
using AfterReplayFrame = std::function<bool(int frame, Outcome outcome)>;

/// Plays a replay at the driver's step from the level's first frame, which is the driver's next
/// frame, until the level's exit has been reached, or until ReplaySlack frames after the
/// replay's end, and compares the replay's checks with the ball's. Deaths
/// restart the level and the replay plays on, unless the hook stops it. The level that follows
/// becomes current in the next frame.
LevelRun playReplay(FrameDriver& driver, const Replay& replay, LevelWatch& watch,
                    const AfterReplayFrame& afterFrame = {});

} // namespace gx::harness
