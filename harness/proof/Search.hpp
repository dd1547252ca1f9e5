#pragma once

#include "Trials.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <random>
#include <vector>

namespace gx::proof {

struct Route {
    int level;
    std::vector<Goal> goals;
};

/// The legs the autopilot plays each level in: the keys in an order the doors allow, with
/// waypoints where the straight line to the next key would mislead, and then the exit.
const Route& routeOf(int level);

/// Finds the moves of a whole level by search on the deterministic game: leg by leg it tries
/// sequences of moves, each in a fresh level that first replays the moves found so far, and
/// keeps the first that reaches the leg's goal.
class Search {
public:
    struct Stats {
        int trials = 0;
        int deaths = 0;
    };

    Search(TrialPool& trials, int level, std::uint32_t seed, std::ostream& log);
    /// The same for legs of its own, `goals`, instead of the level's route.
    Search(TrialPool& trials, Route goals, std::uint32_t seed, std::ostream& log);

    struct Found {
        /// From the level's first frame to the end of the last leg found.
        Moves moves;
        /// All legs found: the moves end in the frame in which the exit is reached.
        bool complete = false;
    };

    /// Searches the level's legs in order, at most `legLimit` of them. When no trial reaches a
    /// leg's goal, the leg before is found again another way, at most twice for each leg; then
    /// the search stops there.
    Found run(int trialsPerLeg = 480, int legLimit = 1000);

    /// The same from leg `firstLeg` on, after `start`: moves that reach the goals of the legs
    /// before it in order. The search goes back no further than `firstLeg`.
    Found runFrom(const Moves& start, int firstLeg, int trialsPerLeg, int legLimit = 1000);

    const Stats& getStats() const { return stats; }

private:
    /// How the search of one leg ended.
    struct LegOutcome {
        /// The leg's moves, hops still intents, when a trial reached the goal.
        std::optional<Moves> moves;
        /// Where the ball was at the end of those moves.
        b2Vec2 end{0.0f, 0.0f};
        /// The least distance from the goal that any trial came to, in metres.
        float closest = 0.0f;
    };

    Found search(int trialsPerLeg, int legLimit, const Moves& start, int firstLeg);

    /// Tries batches of plans for one leg from the end of `prefix` until one reaches the goal
    /// at an end that is not one of `deadEnds`, or `trialsPerLeg` trials have been spent.
    LegOutcome findLeg(const Goal& goal, const Moves& prefix, const std::vector<b2Vec2>& deadEnds,
                       int trialsPerLeg);

    /// Plays one batch of tries of a leg after `prefix` and counts them; throws
    /// std::runtime_error when a replay of the prefix ended elsewhere than at `prefixEnd`.
    std::vector<TrialResult> playBatch(const Moves& prefix, const std::vector<Moves>& tries,
                                       const Goal& goal, b2Vec2 prefixEnd);

    TrialPool& trials;
    Route route;
    int level;
    std::mt19937 random;
    std::ostream& log;
    Stats stats;
};

} // namespace gx::proof
