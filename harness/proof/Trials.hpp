#pragma once

#include "Moves.hpp"
#include "WorkerPool.hpp"

#include <box2d/b2_math.h>

#include <limits>
#include <string>
#include <vector>

namespace gx::proof {

/// An axis-parallel box in level metres.
struct Box {
    float x0, y0, x1, y1;

    bool contains(b2Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    float distance(b2Vec2 p) const;
};

/// The speed limit of a goal that any speed will do for.
inline constexpr float NoSpeedLimit = std::numeric_limits<float>::infinity();

/// One leg of a route: where the ball has to get to next.
struct Goal {
    std::string what;
    /// The ball's centre must be inside...
    Box region;
    /// ...with at least this many of the level's keys collected...
    int keys = 0;
    /// ...and no faster than this, in m/s.
    float maxSpeed = NoSpeedLimit;
    /// The leg is over when the level's exit has been reached instead.
    bool exit = false;
    /// The most frames the leg may take.
    int frames = 240;
};

/// How one trial of a leg went.
struct TrialResult {
    bool reached = false;
    /// Frames of the leg played, up to the one in which the goal was reached.
    int frames = 0;
    /// The least distance from the goal, in metres; 5 m more while keys were missing.
    float closest = 1e9f;
    bool died = false;
    /// Where the ball was when the prefix had been replayed: the same in every trial, since the
    /// game is deterministic at a fixed step.
    b2Vec2 prefixEnd{0.0f, 0.0f};
    /// Where the ball was at the end of the leg.
    b2Vec2 end{0.0f, 0.0f};
};

/// A fresh instance of level 1 or 2 becomes the current scene at once (outside a frame), the
/// way the game starts.
void startLevel(harness::FrameDriver& driver, int level);

/// A trial: a fresh level, the moves found so far, then the leg, stopped as soon as the goal is
/// reached, the ball dies, or the leg makes no progress for a while. The moves as played, with
/// hops turned into taps of Jump, go to `played` if given.
TrialResult playTrial(harness::FrameDriver& driver, int level, const Moves& prefix,
                      const Moves& leg, const Goal& goal, Moves* played = nullptr);

/// Plays trials in a WorkerPool: in worker processes, or in this process where there are none
/// (always on Windows). Its size, the trials the search plays at once, is the number of workers
/// asked for (at least one) either way: a search with the same workers, seed and trials searches
/// the same on every system. Make it before this process opens any window or display connection.
/// Every trial's frame is `step` long. A worker that dies makes run and resolve throw
/// std::runtime_error saying which worker and how it ended.
class TrialPool {
public:
    explicit TrialPool(int workers, float step = harness::FrameDriver::DefaultStep);

    int size() const { return pool.size(); }

    /// One result per leg, in the order of the legs.
    std::vector<TrialResult> run(int level, const Moves& prefix, const std::vector<Moves>& legs,
                                 const Goal& goal);
    /// The moves as played from a fresh level, with hops turned into taps of Jump.
    Moves resolve(int level, const Moves& moves);

private:
    WorkerPool pool;
};

} // namespace gx::proof
