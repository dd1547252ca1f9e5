#include "WorkerPool.hpp"

namespace gx::proof {

// Windows cannot fork a process that carries on where its parent was, game and all: every job is
// played in this process, one after another, in batches as large as the workers asked for, so
// that a search goes the same way as on Linux.
struct WorkerPool::Processes {};

WorkerPool::WorkerPool(int workers, float givenStep, std::string givenKind, ServeJob givenServe)
    : asked(workers), step(givenStep), kind(std::move(givenKind)), serve(std::move(givenServe)) {}

WorkerPool::~WorkerPool() = default;

std::vector<Message> WorkerPool::run(const std::vector<Message>& jobs) {
    return runHere(jobs);
}

} // namespace gx::proof
