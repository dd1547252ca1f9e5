#pragma once

#include "Moves.hpp"

#include <vector>

namespace gx::autoplay {

struct Goal;
struct TrialResult;

/// A worker process of a tool, and this process's ends of the pipes to it (see PipeIo.hpp).
struct WorkerProcess {
    int pid;
    int toWorker;
    int fromWorker;
};

/// Worker processes that play trials for a TrialPool, each with a game of its own on a hidden
/// window, talking to this process through pipes.
///
/// Only POSIX systems can fork them (TrialWorkersPosix.cpp). On Windows none are started
/// (TrialWorkersWindows.cpp): size() is 0 and the pool plays every trial in its own process,
/// one at a time, with the same results.
class TrialWorkers {
public:
    /// Starts `count` workers where the system allows, each playing frames `step` long; fork
    /// them before this process opens any window or display connection. SIGPIPE is ignored
    /// once there are workers, so that a dead one is told by a failed write.
    TrialWorkers(int count, float step);
    /// Ends the workers and waits for them.
    ~TrialWorkers();
    TrialWorkers(const TrialWorkers&) = delete;
    TrialWorkers& operator=(const TrialWorkers&) = delete;

    int size() const { return static_cast<int>(workers.size()); }

    /// One result per leg, in the order of the legs; size() must not be 0. A worker that dies
    /// makes this and resolve throw std::runtime_error saying which worker and how it ended.
    std::vector<TrialResult> run(int level, const Moves& prefix, const std::vector<Moves>& legs,
                                 const Goal& goal);
    /// The moves as played from a fresh level; size() must not be 0.
    Moves resolve(int level, const Moves& moves);

private:
    std::vector<WorkerProcess> workers;
};

} // namespace gx::autoplay
