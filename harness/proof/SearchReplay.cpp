#include "SearchReplay.hpp"

#include <ostream>

namespace gx::proof {

Replay searchReplay(TrialPool& trials, int level, const SearchBudget& budget, std::ostream& log) {
    Search search(trials, level, budget.seed, log);
    const Search::Found found = search.run(budget.trialsPerLeg, budget.legs);
    const Search::Stats& stats = search.getStats();
    log << "level " << level << " search: " << stats.trials << " trials, " << stats.deaths
        << " of them died" << std::endl;
    // Hops were decided from the ball's state while playing; the replay holds the taps of Jump
    // they became.
    const Moves played = trials.resolve(level, found.moves);
    const int frames = static_cast<int>(played.size());
    return toReplay(played, found.complete ? frames - 1 : -1);
}

} // namespace gx::proof
