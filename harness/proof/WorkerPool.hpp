#pragma once

// The one pool of worker processes that every parallel run of the proof, the search and the
// person model is played in, and the one form of the messages to and from them.

#include "harness/FrameDriver.hpp"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace gx::proof {

/// What goes to a worker and back: plain values one after another, as their bytes. Both ends
/// are the same program, so no value needs converting; on the pipe each message goes as its
/// length (32 bits) and then its bytes.
class Message {
public:
    template <typename T> Message& put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* from = reinterpret_cast<const char*>(&value);
        bytes.append(from, sizeof value);
        return *this;
    }

    /// The next value; throws std::runtime_error when the message ends first.
    template <typename T> T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        if (bytes.size() - read < sizeof(T))
            throw std::runtime_error("a worker's message ended early");
        T value;
        std::memcpy(&value, bytes.data() + read, sizeof value);
        read += sizeof value;
        return value;
    }

    std::string bytes;

private:
    std::size_t read = 0;
};

/// Plays one job in a game of the pool's: reads it from `job` and writes what it found to
/// `answer`.
using ServeJob = std::function<void(harness::FrameDriver&, Message& job, Message& answer)>;

/// Plays jobs in worker processes, each with a game of its own on a hidden window, undrawn (which
/// changes nothing in the game) at a frame time of `step`. Where there are no workers (none asked
/// for, and always on Windows: WorkerPoolWindows.cpp) every job is played in this process, one
/// after another, with the same results. size() is the number of workers asked for, at least
/// one, on every system: callers that share work out by it do the same everywhere.
///
/// Workers are forked when the pool is made, so make it before this process opens any window or
/// display connection. Once there are workers SIGPIPE is ignored in this process, so that a dead
/// one is told: run() then throws std::runtime_error saying which worker and how it ended.
class WorkerPool {
public:
    /// `kind` names the work in messages: "search" gives "search worker 2 of 4 ...".
    WorkerPool(int workers, float step, std::string kind, ServeJob serve);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return asked > 1 ? asked : 1; }

    /// One answer per job, in order: the jobs are shared out between the workers, one each in
    /// turn, so that a worker's answer never waits on a full pipe.
    std::vector<Message> run(const std::vector<Message>& jobs);

private:
    /// The worker processes, and how they are talked to: WorkerPoolPosix.cpp or
    /// WorkerPoolWindows.cpp, which also define the constructor, the destructor and run().
    struct Processes;
    /// Every job played in this process's own game, made on first use.
    std::vector<Message> runHere(const std::vector<Message>& jobs);

    int asked;
    float step;
    std::string kind;
    ServeJob serve;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<harness::FrameDriver> local;
};

/// A game as the workers play in: undrawn, at `step`.
std::unique_ptr<harness::FrameDriver> workerGame(float step);

} // namespace gx::proof
