#include "TrialWorkers.hpp"

#include "Trials.hpp"

#include <stdexcept>

namespace gx::autoplay {

// Windows cannot fork a process that carries on where its parent was, game and all; the pool
// plays its trials in its own process instead, one at a time, in batches as large as the workers
// asked for (see TrialPool), so that the search goes the same way as on Linux.
TrialWorkers::TrialWorkers(int, float) {}

TrialWorkers::~TrialWorkers() = default;

std::vector<TrialResult> TrialWorkers::run(int, const Moves&, const std::vector<Moves>&,
                                           const Goal&) {
    throw std::logic_error("There are no trial workers on Windows.");
}

Moves TrialWorkers::resolve(int, const Moves&) {
    throw std::logic_error("There are no trial workers on Windows.");
}

} // namespace gx::autoplay
