#include "TrialWorkers.hpp"

#include "Trials.hpp"

#include <cstdio>
#include <stdexcept>

namespace gx::autoplay {

// Windows cannot fork a process that carries on where its parent was, game and all; the pool
// plays its trials in its own process instead, which finds the same moves, only slower.
TrialWorkers::TrialWorkers(int count) {
    if (count > 1)
        std::fprintf(stderr, "zorvane-autoplay: on Windows the search plays one trial at a time, "
                             "in this process.\n");
}

TrialWorkers::~TrialWorkers() = default;

std::vector<TrialResult> TrialWorkers::run(int, const Moves&, const std::vector<Moves>&,
                                           const Goal&) {
    throw std::logic_error("There are no trial workers on Windows.");
}

Moves TrialWorkers::resolve(int, const Moves&) {
    throw std::logic_error("There are no trial workers on Windows.");
}

} // namespace gx::autoplay
