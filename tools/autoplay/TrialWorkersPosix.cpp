/*
 * Hands trials to forked worker processes and collects what they send back. Each worker sits in a
 * loop with one game of its own: it reads a job from its pipe, plays it with playTrial and writes
 * back the result followed by the moves as played. The parent writes one job to each worker of a
 * round before it reads the answers, so the trials of a round run side by side. Both ends must
 * read fields in exactly the order the other writes them, as nothing in the stream marks where a
 * job or an answer begins.
 */
#include "TrialWorkers.hpp"

#include "PipeIo.hpp"
#include "Trials.hpp"
#include "harness/FrameDriver.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gx::autoplay {

// The pipes carry plain bytes: a job is the level, the goal's numbers, the prefix and the leg
// (one byte per move); an answer is a TrialResult.

namespace {

// The part of a Goal that can cross a pipe as raw bytes; its text cannot, since a std::string
// keeps a pointer into its own process.
struct GoalNumbers {
    Box region;
    std::int32_t keys;
    float maxSpeed;
    std::int32_t exit;
    std::int32_t frames;
};

// Sends the count, then one byte per move: dir + 1 in the low two bits, jump as 4, hop as 8. A
// move with dir 1 and hop becomes 2 | 8 = 10.
bool writeMoves(int fd, const Moves& moves) {
    std::vector<std::uint8_t> bytes(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((moves[i].dir + 1) | (moves[i].jump ? 4 : 0) |
                                             (moves[i].hop ? 8 : 0));
    const auto count = static_cast<std::uint32_t>(bytes.size());
    return writeAll(fd, &count, sizeof count) && writeAll(fd, bytes.data(), bytes.size());
}

bool writeJob(int fd, std::int32_t level, const GoalNumbers& numbers, const Moves& prefix,
              const Moves& leg) {
    return writeAll(fd, &level, sizeof level) && writeAll(fd, &numbers, sizeof numbers) &&
           writeMoves(fd, prefix) && writeMoves(fd, leg);
}

/// What became of a worker whose pipe broke, reaped so that it is waited for only once.
std::runtime_error workerDied(std::size_t index, std::size_t count, int& pid) {
    int status = 0;
    std::string how = "stopped answering";
    // Without the check for a positive pid, a second call after the reset to -1 would make waitpid
    // wait for any child at all.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFSIGNALED(status))
            how = "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  ::strsignal(WTERMSIG(status)) + ")";
        else if (WIFEXITED(status))
            how = "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    // Built before pid is overwritten, so that the message names the real process.
    const std::string which = "search worker " + std::to_string(index + 1) + " of " +
                              std::to_string(count) + " (process " + std::to_string(pid) + ")";
    pid = -1;
    return std::runtime_error(which + " " + how + "; the search cannot go on without it");
}

// The reverse of writeMoves: byte 10 gives dir (10 & 3) - 1 = 1, no jump, and hop. On false,
// `moves` is left as it was.
bool readMoves(int fd, Moves& moves) {
    std::uint32_t count = 0;
    if (!readAll(fd, &count, sizeof count))
        return false;
    std::vector<std::uint8_t> bytes(count);
    if (!readAll(fd, bytes.data(), count))
        return false;
    moves.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        moves[i] = {static_cast<std::int8_t>((bytes[i] & 3) - 1), (bytes[i] & 4) != 0,
                    (bytes[i] & 8) != 0};
    return true;
}

[[noreturn]] void serve(int in, int out, float step) {
    harness::FrameDriver driver;
    driver.setStep(step);
    // Trials are never looked at: they run undrawn, which changes nothing in the game.
    driver.setPresenting(false);
    for (;;) {
        std::int32_t level = 0;
        GoalNumbers numbers{};
        Moves prefix, leg;
        // A failed read, as when the parent has closed its end, is how a worker learns that there
        // are no more jobs. _Exit leaves without running the exit handlers and static destructors
        // copied from the parent.
        if (!readAll(in, &level, sizeof level) || !readAll(in, &numbers, sizeof numbers) ||
            !readMoves(in, prefix) || !readMoves(in, leg))
            std::_Exit(0);
        Goal goal{
            "", numbers.region, numbers.keys, numbers.maxSpeed, numbers.exit != 0, numbers.frames};
        Moves played;
        const TrialResult result = playTrial(driver, level, prefix, leg, goal, &played);
        if (!writeAll(out, &result, sizeof result) || !writeMoves(out, played))
            std::_Exit(1);
    }
}

} // namespace

TrialWorkers::TrialWorkers(int count, float step)
    : workers(startWorkers(count, "trial", [step](int in, int out) { serve(in, out, step); })) {}

TrialWorkers::~TrialWorkers() {
    stopWorkers(workers);
}

std::vector<TrialResult> TrialWorkers::run(int level, const Moves& prefix,
                                           const std::vector<Moves>& legs, const Goal& goal) {
    std::vector<TrialResult> results(legs.size());
    const GoalNumbers numbers{goal.region, goal.keys, goal.maxSpeed, goal.exit ? 1 : 0,
                              goal.frames};
    const std::int32_t levelNumber = level;
    // Five legs on two workers go in rounds 0-1, 2-3 and 4; a round ends only when its slowest
    // trial has.
    for (std::size_t first = 0; first < legs.size(); first += workers.size()) {
        const std::size_t last = std::min(legs.size(), first + workers.size());
        for (std::size_t i = first; i < last; ++i) {
            WorkerProcess& w = workers[i - first];
            if (!writeJob(w.toWorker, levelNumber, numbers, prefix, legs[i]))
                throw workerDied(i - first, workers.size(), w.pid);
        }
        for (std::size_t i = first; i < last; ++i) {
            WorkerProcess& w = workers[i - first];
            // Not needed here, but serve sends the moves after every result; left in the pipe,
            // they would be read as the start of the next answer.
            Moves played;
            if (!readAll(w.fromWorker, &results[i], sizeof results[i]) ||
                !readMoves(w.fromWorker, played))
                throw workerDied(i - first, workers.size(), w.pid);
        }
    }
    return results;
}

Moves TrialWorkers::resolve(int level, const Moves& moves) {
    WorkerProcess& w = workers.front();
    // All the moves go as the prefix with an empty leg, so playTrial never tests these goal
    // numbers and plays every move, even past a death.
    const GoalNumbers numbers{Box{0, 0, 0, 0}, 0, 1e9f, 0, 0};
    TrialResult result;
    Moves played;
    if (!writeJob(w.toWorker, level, numbers, moves, {}) ||
        !readAll(w.fromWorker, &result, sizeof result) || !readMoves(w.fromWorker, played))
        throw workerDied(0, workers.size(), w.pid);
    return played;
}

} // namespace gx::autoplay
