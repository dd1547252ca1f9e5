#pragma once

// Playing a replay through the real game: the one loop that the autopilot's runs and the replay
// test share. Header-only for that reason.

#include "LevelWatch.hpp"
#include "Replay.hpp"

#include <algorithm>
#include <cstddef>

namespace gx::autoplay {

struct LevelRun {
    /// Finished when the level's exit was reached; Running when the frames ran out first, or
    /// the frame hook asked to stop.
    Outcome outcome = Outcome::Running;
    /// Frames played, up to and including the one in which the exit was reached.
    int frames = 0;
};

/// Plays a replay from the level's first frame, which is the driver's next frame, until the
/// level's exit has been reached, or until 600 frames (10 s) after the replay's end. Deaths
/// restart the level and the replay plays on. After each frame, `afterFrame(frame, watch)` is
/// called; it returns false to stop. The level that follows becomes current in the next frame.
template <typename AfterFrame>
LevelRun playReplay(FrameDriver& driver, const Replay& replay, LevelWatch& watch,
                    AfterFrame&& afterFrame) {
    const int lastEvent = replay.events.empty() ? 0 : replay.events.back().frame;
    const int limit = std::max(replay.endFrame, lastEvent) + 600;
    LevelRun run;
    std::size_t next = 0;
    for (int frame = 0; frame <= limit; ++frame) {
        // Nothing is held when a level starts, whatever the level before ended with.
        if (frame == 0)
            releaseAll(driver);
        queueFrame(driver, replay, frame, next);
        driver.frame();
        run.frames = frame + 1;
        run.outcome = watch.afterFrame(frame);
        if (!afterFrame(frame, watch) || run.outcome == Outcome::Finished)
            break;
    }
    if (run.outcome != Outcome::Finished)
        run.outcome = Outcome::Running;
    return run;
}

} // namespace gx::autoplay
