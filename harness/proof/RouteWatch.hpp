#pragma once

#include "Search.hpp"

#include <cstddef>
#include <vector>

namespace gx::proof {

/// Follows the legs of a route through a level being played: in which frame each leg's goal is
/// reached, in order, checked as a trial checks it (the ball's centre in the region with the
/// keys collected and no faster than the limit, or the exit reached). Only the current leg's
/// goal is checked, from the frame after the leg before ended.
class RouteWatch {
public:
    /// Where a leg ended: the frame (from the level's first), and how much of the level watch's
    /// path and pickups there were by then.
    struct LegEnd {
        int frame;
        std::size_t pathLength;
        std::size_t pickups;
    };

    RouteWatch(const Route& route, const Game& game);

    /// To be called after every frame, after `watch` has seen it. A death starts the route
    /// again, as it restarts the level.
    void afterFrame(int frame, Outcome outcome, const LevelWatch& watch);

    const Route& getRoute() const { return route; }
    /// The legs whose goals have been reached, in order.
    const std::vector<LegEnd>& getLegEnds() const { return ends; }
    bool complete() const { return ends.size() == route.goals.size(); }

private:
    const Route& route;
    const Game& game;
    std::vector<LegEnd> ends;
};

} // namespace gx::proof
