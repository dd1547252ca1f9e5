#pragma once

#include "Person.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>

namespace gx::autoplay {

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
    /// Whether legs are searched to slow goals first (see PersonGoalSpeed). Off: on these levels
    /// they made the legs after them no easier, and took twice the time.
    bool slowGoals = false;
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

/// Searches the legs of a level's route one after another for moves a person can follow: few,
/// long key holds, taps of W at least MinTapGap frames apart, and the rate the person model
/// measures as high as can be found. A leg's candidates are measured on the runs in which the
/// legs kept before reached their goals. `hints` (the autopilot's own route, split into legs)
/// gives each leg a starting point, its taps thinned out to what a person can do.
///
/// Where a leg cannot be searched (too few runs get to it, or no candidate reaches its goal
/// played exactly), `finish` is asked for the rest of the route after the legs found, as exact
/// moves (the autopilot's search): the route is then complete, those legs' rates unmeasured.
using FinishRoute =
    std::function<std::optional<PersonRoute>(const PersonRoute& found, int firstLeg)>;
PersonSearchResult searchPersonRoute(PersonPool& pool, int level,
                                     const std::optional<PersonRoute>& hints,
                                     const PersonSearchSettings& settings, std::ostream& log,
                                     const FinishRoute& finish = {});

/// The moves of a replay, frame by frame up to its end: the direction held and the taps of W.
Moves movesOf(const Replay& replay);

/// Taps of W closer together than this (100 ms) are more than a person can time.
inline constexpr int MinTapGap = 6;

} // namespace gx::autoplay
