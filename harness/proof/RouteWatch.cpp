/*
 * Follows a route frame by frame, with the number of leg ends recorded doubling as the index of
 * the goal to check next, so that clearing them on a death returns to the first goal.
 */
#include "RouteWatch.hpp"

namespace gx::proof {

// Both are held by reference and must outlive the watch.
RouteWatch::RouteWatch(const Route& givenRoute, const Game& watched)
    : route(givenRoute), game(watched) {}

void RouteWatch::afterFrame(int frame, Outcome outcome, const LevelWatch& watch) {
    if (outcome == Outcome::Died) {
        ends.clear();
        return;
    }
    if (complete())
        return;
    const Goal& goal = route.goals[ends.size()];
    bool reached = false;
    if (goal.exit) {
        reached = outcome == Outcome::Finished;
    } else if (const auto ball = readBall(game)) {
        reached = static_cast<int>(watch.pickups.size()) >= goal.keys &&
                  goal.region.contains(ball->position) && ball->velocity.Length() <= goal.maxSpeed;
    }
    // At most one leg ends per frame, even where the next goal already holds.
    if (reached)
        ends.push_back({frame, watch.path.size(), watch.pickups.size()});
}

} // namespace gx::proof
