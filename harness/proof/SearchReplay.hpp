#pragma once

#include "Search.hpp"

#include <cstdint>
#include <iosfwd>

namespace gx::proof {

/// How much a search may spend on a level, and which of its deterministic courses it takes.
struct SearchBudget {
    std::uint32_t seed = 1;
    /// The most trials spent on one leg of the route.
    int trialsPerLeg = 480;
    /// Only the first legs of the route, then what was found.
    int legs = 1000;
};

/// Searches a level with the pool's games (at the pool's step) and returns the moves found as
/// a replay from a fresh level, its hops resolved into taps of Jump. Its endFrame is the frame
/// in which the exit is reached, or -1 when the search got stuck; then the replay holds what
/// was found up to there. Logs the search's progress and its trials to `log`.
Replay searchReplay(TrialPool& trials, int level, const SearchBudget& budget, std::ostream& log);

} // namespace gx::proof
