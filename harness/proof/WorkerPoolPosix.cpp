#include "WorkerPool.hpp"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gx::proof {

namespace {

struct Worker {
    int pid;
    int toWorker;
    int fromWorker;
};

/// Writes all `size` bytes, however many write calls that takes; false when the pipe fails or
/// closes first.
bool writeAll(int fd, const void* data, std::size_t size) {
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
bool readAll(int fd, void* data, std::size_t size) {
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

bool send(int fd, const Message& message) {
    const auto length = static_cast<std::uint32_t>(message.bytes.size());
    return writeAll(fd, &length, sizeof length) &&
           writeAll(fd, message.bytes.data(), message.bytes.size());
}

bool receive(int fd, Message& message) {
    std::uint32_t length = 0;
    if (!readAll(fd, &length, sizeof length))
        return false;
    message.bytes.resize(length);
    return readAll(fd, message.bytes.data(), length);
}

/// A worker's life: jobs in, answers out, until this process closes the pipe. Its game, and so
/// its window, is made for the first job: a pool made before this process found the display
/// unusable then ends without touching it (SFML waits for good for a window the display refused).
[[noreturn]] void serveJobs(int in, int out, float step, const ServeJob& serve) {
    std::unique_ptr<harness::FrameDriver> driver;
    for (Message job; receive(in, job); job = {}) {
        if (!driver)
            driver = workerGame(step);
        Message answer;
        serve(*driver, job, answer);
        if (!send(out, answer))
            std::_Exit(1);
    }
    std::_Exit(0);
}

/// What became of a worker whose pipe broke, reaped so that it is waited for only once.
std::runtime_error workerDied(const std::string& kind, std::size_t index, std::size_t count,
                              int& pid) {
    int status = 0;
    std::string how = "stopped answering";
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFSIGNALED(status))
            how = "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  ::strsignal(WTERMSIG(status)) + ")";
        else if (WIFEXITED(status))
            how = "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    const std::string which = kind + " worker " + std::to_string(index + 1) + " of " +
                              std::to_string(count) + " (process " + std::to_string(pid) + ")";
    pid = -1;
    return std::runtime_error(which + " " + how + "; the " + kind + " cannot go on without it");
}

} // namespace

struct WorkerPool::Processes {
    std::vector<Worker> workers;
};

WorkerPool::WorkerPool(int workers, float givenStep, std::string givenKind, ServeJob givenServe)
    : asked(workers), step(givenStep), kind(std::move(givenKind)), serve(std::move(givenServe)),
      processes(std::make_unique<Processes>()) {
    std::vector<Worker>& started = processes->workers;
    if (workers > 0)
        std::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < workers; ++i) {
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
            for (const Worker& w : started) {
                ::close(w.toWorker);
                ::close(w.fromWorker);
            }
            try {
                serveJobs(toWorker[0], fromWorker[1], step, serve);
            } catch (...) {
            }
            std::_Exit(1);
        }
        ::close(toWorker[0]);
        ::close(fromWorker[1]);
        started.push_back({pid, toWorker[1], fromWorker[0]});
    }
}

WorkerPool::~WorkerPool() {
    // Closed pipes end the workers; those not already reaped are waited for.
    for (const Worker& w : processes->workers) {
        ::close(w.toWorker);
        ::close(w.fromWorker);
    }
    for (const Worker& w : processes->workers)
        if (w.pid > 0)
            ::waitpid(w.pid, nullptr, 0);
}

std::vector<Message> WorkerPool::run(const std::vector<Message>& jobs) {
    std::vector<Worker>& workers = processes->workers;
    if (workers.empty())
        return runHere(jobs);
    std::vector<Message> answers(jobs.size());
    for (std::size_t first = 0; first < jobs.size(); first += workers.size()) {
        const std::size_t last = std::min(jobs.size(), first + workers.size());
        for (std::size_t i = first; i < last; ++i)
            if (!send(workers[i - first].toWorker, jobs[i]))
                throw workerDied(kind, i - first, workers.size(), workers[i - first].pid);
        for (std::size_t i = first; i < last; ++i)
            if (!receive(workers[i - first].fromWorker, answers[i]))
                throw workerDied(kind, i - first, workers.size(), workers[i - first].pid);
    }
    return answers;
}

} // namespace gx::proof
