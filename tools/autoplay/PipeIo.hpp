#pragma once

// A tool's worker processes, and whole messages over the pipes to them (POSIX only).

#include "TrialWorkers.hpp"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace gx::autoplay {

/// Forks `count` workers, each of which calls `serve(in, out)` with its ends of its pipes and
/// never returns from it (an exception ends it with status 1); call it before this process opens
/// any window or display connection. Once there are workers SIGPIPE is ignored, so that a dead
/// one is told by a failed write. Throws std::runtime_error, naming the `kind` of worker, when a
/// pipe or a process cannot be made.
template <typename Serve>
std::vector<WorkerProcess> startWorkers(int count, const std::string& kind, const Serve& serve) {
    std::vector<WorkerProcess> workers;
    if (count > 0)
        std::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < count; ++i) {
        int toWorker[2], fromWorker[2];
        if (::pipe(toWorker) != 0 || ::pipe(fromWorker) != 0)
            throw std::runtime_error("Cannot make the pipes of a " + kind + " worker.");
        const int pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("Cannot start a " + kind + " worker.");
        if (pid == 0) {
            ::close(toWorker[1]);
            ::close(fromWorker[0]);
            // The pipes to the workers forked before this one belong to the parent.
            for (const WorkerProcess& w : workers) {
                ::close(w.toWorker);
                ::close(w.fromWorker);
            }
            try {
                serve(toWorker[0], fromWorker[1]);
            } catch (...) {
            }
            std::_Exit(1);
        }
        ::close(toWorker[0]);
        ::close(fromWorker[1]);
        workers.push_back({pid, toWorker[1], fromWorker[0]});
    }
    return workers;
}

/// Closes the pipes, which ends the workers, and waits for those not already reaped.
inline void stopWorkers(const std::vector<WorkerProcess>& workers) {
    for (const WorkerProcess& w : workers) {
        ::close(w.toWorker);
        ::close(w.fromWorker);
    }
    for (const WorkerProcess& w : workers)
        if (w.pid > 0)
            ::waitpid(w.pid, nullptr, 0);
}

/// Writes all `size` bytes, however many write calls that takes; false when the pipe fails or
/// closes first.
inline bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Reads exactly `size` bytes; false when the pipe fails or closes first.
inline bool readAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace gx::autoplay
