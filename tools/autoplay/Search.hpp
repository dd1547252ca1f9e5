#pragma once

#include "Trials.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <random>
#include <vector>

namespace gx::autoplay {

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

    struct Found {
        /// From the level's first frame to the end of the last leg found.
        Moves moves;
        /// All legs found: the moves end in the frame in which the exit is reached.
        bool complete = false;
    };

    /// Searches the level's legs in order, at most `legLimit` of them, and stops at the first
    /// leg that none of its trials reaches.
    Found run(int trialsPerLeg = 480, int legLimit = 1000);

    const Stats& getStats() const { return stats; }

private:
    /// Hold a direction for some frames, tapping Jump in the first one if asked, and hopping
    /// all along if asked.
    struct Step {
        std::int8_t dir;
        int frames;
        bool jump;
        bool hop = false;
    };
    using Plan = std::vector<Step>;

    static float score(const TrialResult& result);
    static std::vector<Plan> simplePlans(int towards);
    Plan randomPlan(int towards);
    Plan mutate(const Plan& plan);
    static Moves expand(const Plan& plan, int frames);

    TrialPool& trials;
    int level;
    std::mt19937 random;
    std::ostream& log;
    Stats stats;
};

} // namespace gx::autoplay
