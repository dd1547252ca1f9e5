/*
 * Plays a recorded level through the driver. Each turn queues the frame's events, runs the frame,
 * lets the watch judge it, compares or records the ball's checksum and then asks the hook whether
 * to go on. The indexes into events and checks only move forward, so both lists must be in frame
 * order.
 */
#include "harness/PlayReplay.hpp"

#include "harness/FrameDriver.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace gx::harness {

LevelRun playReplay(FrameDriver& driver, const Replay& replay, LevelWatch& watch,
                    const AfterReplayFrame& afterFrame) {
    const int lastEvent = replay.events.empty() ? 0 : replay.events.back().frame;
    // An end at 2280 gives a last frame of 2880. Without an end, endFrame is -1 and the last event
    // counts instead.
    const int limit = std::max(replay.endFrame, lastEvent) + ReplaySlack;
    LevelRun run;
    std::size_t next = 0;
    std::size_t nextCheck = 0;
    for (int frame = 0; frame <= limit; ++frame) {
        // Nothing is held when a level starts, whatever the level before ended with.
        if (frame == 0)
            releaseAll(driver);
        queueFrame(driver, replay, frame, next);
        driver.frame();
        run.frames = frame + 1;
        run.outcome = watch.afterFrame(frame);
        while (nextCheck < replay.checks.size() && replay.checks[nextCheck].frame < frame)
            ++nextCheck;
        const bool checked =
            nextCheck < replay.checks.size() && replay.checks[nextCheck].frame == frame;
        if (checked || frame % CheckInterval == 0) {
            const std::optional<std::uint64_t> sum = ballChecksum(driver.game());
            if (frame % CheckInterval == 0 && sum)
                run.checks.push_back({frame, *sum});
            // Only the first drift is kept. An empty sum differs from every recorded one, so a
            // missing ball counts too.
            if (checked && run.driftFrame < 0 && sum != replay.checks[nextCheck].sum)
                run.driftFrame = frame;
        }
        const bool goOn = !afterFrame || afterFrame(frame, run.outcome);
        if (!goOn || run.outcome == Outcome::Finished)
            break;
    }
    if (run.outcome != Outcome::Finished)
        run.outcome = Outcome::Running;
    return run;
}

} // namespace gx::harness
