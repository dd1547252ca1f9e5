#pragma once

#include "harness/proof/Person.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>

namespace gx::walkthrough {

using namespace proof;

/// How the search for routes a person can follow spends its runs.
struct PersonSearchSettings {
    std::uint64_t seed = 1;
    /// Runs each candidate leg is screened with, and runs the best few are then measured with.
    int screenRuns = 48;
    int measureRuns = 300;
    /// Candidates tried per leg beyond the simple plans, in rounds of variations of the best.
    int variations = 360;
    /// The rate a leg is kept at without trying further.
    double enough = 0.9;
    /// Plans played once exactly per leg, steered by how close they come to the goal, before
    /// the screening: they find ways to goals that no simple plan reaches.
    int explored = 6000;
    /// The first legs of the hints are kept as they are, as person legs, and the search starts
    /// after them, without the hints' later legs.
    int keptLegs = 0;
};

/// What the search found for one leg: the rate its runs measured (those in which the legs
/// before reached their goals).
struct PersonLegFound {
    double rate = 0.0;
    int tried = 0;
};

struct PersonSearchResult {
    PersonRoute route;
    std::vector<PersonLegFound> legs;
    /// Every leg found (each plays exactly to its goal): the route reaches the exit.
    bool complete = false;
};

/// Searches the legs of a level's route, `goals`, one after another for moves a person can follow:
/// few, long key holds, taps of W at least MinTapGap frames apart, and the rate the person model
/// measures as high as can be found. A leg's candidates are measured on the runs in which the
/// legs kept before reached their goals. `hints` (a route split into its legs) gives each leg
/// whose goal it shares a starting point, its taps thinned out to what a person can do.
///
/// Where no candidate reaches a leg's goal played exactly, `finish` is asked for `legs` legs
/// after the legs found, as exact moves (the autopilot's search): that leg and the next, so that
/// it ends where there is a way on. The search keeps the first and goes on after it; the legs after
/// such a leg are searched from its end played exactly, since few runs of the model get there.
/// Where `finish` finds no such leg either, it is asked for the whole rest of the route (legs 0),
/// from fewer legs where it finds none. After legs kept it never goes back over the legs found:
/// where `finish` finds no way on from them, the result is the route found so far.
using FinishRoute =
    std::function<std::optional<PersonRoute>(const PersonRoute& found, int firstLeg, int legs)>;
PersonSearchResult searchPersonRoute(PersonPool& pool, const Route& goals,
                                     const std::optional<PersonRoute>& hints,
                                     const PersonSearchSettings& settings, std::ostream& log,
                                     const FinishRoute& finish = {});

/// The moves of a replay, frame by frame up to its end: the direction held and the taps of W.
Moves movesOf(const Replay& replay);

} // namespace gx::walkthrough
