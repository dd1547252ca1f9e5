#include "WorkerPool.hpp"

namespace gx::proof {

std::unique_ptr<harness::FrameDriver> workerGame(float step) {
    auto driver = std::make_unique<harness::FrameDriver>();
    driver->setStep(step);
    // Nobody looks at a worker's frames: undrawn, the game runs the same, only faster.
    driver->setPresenting(false);
    return driver;
}

std::vector<Message> WorkerPool::runHere(const std::vector<Message>& jobs) {
    if (!local)
        local = workerGame(step);
    std::vector<Message> answers(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Message job = jobs[i];
        serve(*local, job, answers[i]);
    }
    return answers;
}

} // namespace gx::proof
