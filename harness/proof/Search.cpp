#include "Search.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace gx::proof {

namespace {

// --- Tuning ----------------------------------------------------------------------------------
// The committed replays were found with exactly these numbers: a change to any of them changes
// the moves the search finds.

/// How often the search goes back to the leg before when a leg cannot be found from its end.
constexpr int MaxBacktracks = 2;

/// Added to the score of every trial that missed its goal, so that reaching it always wins.
constexpr float MissedScore = 100000.0f;
/// A metre nearer the goal is worth as much as a hundred frames sooner.
constexpr float ScorePerMetre = 100.0f;
/// A death costs as much as two metres: getting close and dying beats staying far and safe.
constexpr float DeathMetres = 2.0f;

/// Longer than any leg may take: a step this long holds until the leg's frames run out.
constexpr int RestOfTheLeg = 1000;
/// The simple plans jump at every JumpEvery-th frame of the first LatestJump, 2.5 s.
constexpr int LatestJump = 150;
constexpr int JumpEvery = 5;
/// Hops on the spot for two seconds, enough to climb to full height, then up to one second
/// longer in steps of HopLongerBy, before hopping towards the goal.
constexpr int HopOnTheSpot = 120;
constexpr int HopLongest = 60;
constexpr int HopLongerBy = 10;

/// Chances are drawn as tenths, 0 to 9.
constexpr int Tenths = 10;
/// A random plan has one to six steps of four frames to a second each: long enough to matter,
/// short enough to turn.
constexpr int MostRandomSteps = 6;
constexpr int ShortestStep = 4;
constexpr int LongestStep = 60;
/// Its steps roll towards the goal in six tenths, coast in two and roll away (a run-up) in the
/// rest; a step taps Jump at its start in three tenths, and hops in three.
constexpr int TowardsTenths = 6;
constexpr int CoastTenths = 2;
constexpr int JumpTenths = 3;
constexpr int HopTenths = 3;

/// A mutation makes one or two changes; a step grows or shrinks by up to 8 frames, at most to
/// RestOfTheLeg; a plan grows to at most 10 steps, by steps of 2 to 40 frames.
constexpr int MostChanges = 2;
constexpr int MostNudge = 8;
constexpr std::size_t MostPlanSteps = 10;
constexpr int ShortestInserted = 2;
constexpr int LongestInserted = 40;

/// Fresh random plans only, until this many have been tried: variations of too few plans stay
/// where they started.
constexpr std::size_t PoolBeforeVariations = 12;
/// Afterwards two plans in ten are still fresh ones...
constexpr int FreshTenths = 2;
/// ...and of the rest, eight in ten vary one of the best four, the others any plan kept.
constexpr std::size_t BestFew = 4;
constexpr int BestFewTenths = 8;
/// The best plans kept to vary.
constexpr std::size_t PoolSize = 24;

// --- Plans -----------------------------------------------------------------------------------

/// Hold a direction for some frames, tapping Jump in the first one if asked, and hopping all
/// along if asked.
struct Step {
    std::int8_t dir;
    int frames;
    bool jump;
    bool hop = false;
};
using Plan = std::vector<Step>;

struct Candidate {
    Plan plan;
    TrialResult result;
};

b2Vec2 centreOf(const Box& box) {
    return {(box.x0 + box.x1) / 2.0f, (box.y0 + box.y1) / 2.0f};
}

/// Lower is better: the frames a trial took to reach the goal, or for one that missed it, how
/// close it came.
float score(const TrialResult& result) {
    if (result.reached)
        return static_cast<float>(result.frames);
    return MissedScore + ScorePerMetre * (result.closest + (result.died ? DeathMetres : 0.0f));
}

bool endsAtOneOf(const TrialResult& result, const std::vector<b2Vec2>& ends) {
    return std::any_of(ends.begin(), ends.end(),
                       [&](b2Vec2 end) { return end.x == result.end.x && end.y == result.end.y; });
}

/// The plan as moves of exactly `frames` frames: cut, or filled up with coasting.
Moves expand(const Plan& plan, int frames) {
    Moves moves;
    for (const Step& step : plan)
        for (int i = 0; i < step.frames && static_cast<int>(moves.size()) < frames; ++i)
            moves.push_back({step.dir, step.jump && i == 0, step.hop});
    while (static_cast<int>(moves.size()) < frames)
        moves.push_back({0, false});
    return moves;
}

/// What a person tries first: roll towards the goal, and jump at some moment on the way; then
/// hops in a row, on the spot and on the move.
std::vector<Plan> simplePlans(int towards) {
    const auto dir = static_cast<std::int8_t>(towards);
    std::vector<Plan> plans{{{dir, RestOfTheLeg, false}}};
    for (int at = 0; at <= LatestJump; at += JumpEvery)
        plans.push_back({{dir, at, false}, {dir, RestOfTheLeg, true}});
    for (int longer = 0; longer <= HopLongest; longer += HopLongerBy)
        plans.push_back(
            {{0, HopOnTheSpot + longer, false, true}, {dir, RestOfTheLeg, false, true}});
    plans.push_back({{dir, RestOfTheLeg, false, true}});
    return plans;
}

Plan randomPlan(int towards, std::mt19937& random) {
    std::uniform_int_distribution<int> steps(1, MostRandomSteps), length(ShortestStep, LongestStep),
        tenth(0, Tenths - 1);
    Plan plan(steps(random));
    for (Step& step : plan) {
        const int way = tenth(random);
        step.dir = static_cast<std::int8_t>(way < TowardsTenths                 ? towards
                                            : way < TowardsTenths + CoastTenths ? 0
                                                                                : -towards);
        step.frames = length(random);
        step.jump = tenth(random) < JumpTenths;
        step.hop = tenth(random) < HopTenths;
    }
    return plan;
}

enum class Change { Turn, Stretch, Toggle, Insert, Remove };

/// The changes a mutation draws from, each as likely as the others: stretching a step comes
/// twice, since the timing of a move matters most.
constexpr Change changes[] = {Change::Turn,   Change::Stretch, Change::Stretch,
                              Change::Toggle, Change::Insert,  Change::Remove};

Plan mutate(const Plan& plan, std::mt19937& random) {
    Plan next = plan;
    std::uniform_int_distribution<std::size_t> change(0, std::size(changes) - 1);
    std::uniform_int_distribution<int> dir(-1, 1), coin(0, 1), count(1, MostChanges);
    const int changeCount = count(random);
    for (int c = 0; c < changeCount; ++c) {
        std::uniform_int_distribution<std::size_t> at(0, next.size() - 1);
        Step& step = next[at(random)];
        switch (changes[change(random)]) {
        case Change::Turn:
            step.dir = static_cast<std::int8_t>(dir(random));
            break;
        case Change::Stretch: {
            std::uniform_int_distribution<int> nudge(-MostNudge, MostNudge);
            step.frames = std::clamp(step.frames + nudge(random), 1, RestOfTheLeg);
            break;
        }
        case Change::Toggle:
            if (coin(random))
                step.jump = !step.jump;
            else
                step.hop = !step.hop;
            break;
        case Change::Insert:
            if (next.size() < MostPlanSteps) {
                // The new step is drawn before the place it goes to.
                std::uniform_int_distribution<int> length(ShortestInserted, LongestInserted);
                const auto newDir = static_cast<std::int8_t>(dir(random));
                const int newFrames = length(random);
                const bool newJump = coin(random) == 1;
                const auto where = static_cast<long>(at(random));
                next.insert(next.begin() + where, Step{newDir, newFrames, newJump});
            }
            break;
        case Change::Remove:
            if (next.size() > 1)
                next.erase(next.begin() + static_cast<long>(at(random)));
            break;
        }
    }
    return next;
}

/// The plans of one leg, batch by batch: the simple plans first, then fresh random plans until
/// enough have been tried, then mostly variations of the best tried so far.
class LegPlans {
public:
    explicit LegPlans(int givenTowards) : towards(givenTowards), simple(simplePlans(towards)) {}

    std::vector<Plan> nextBatch(int size, std::mt19937& random) {
        std::vector<Plan> batch;
        std::uniform_int_distribution<int> tenth(0, Tenths - 1);
        for (int i = 0; i < size; ++i) {
            if (nextSimple < simple.size())
                batch.push_back(simple[nextSimple++]);
            else if (pool.size() < PoolBeforeVariations || tenth(random) < FreshTenths)
                batch.push_back(randomPlan(towards, random));
            else
                batch.push_back(mutate(choose(tenth(random), random), random));
        }
        return batch;
    }

    /// Keeps the tried plans, the best first, up to PoolSize of them.
    void keep(const std::vector<Candidate>& tried) {
        pool.insert(pool.end(), tried.begin(), tried.end());
        std::sort(pool.begin(), pool.end(), [](const Candidate& a, const Candidate& b) {
            return score(a.result) < score(b.result);
        });
        if (pool.size() > PoolSize)
            pool.resize(PoolSize);
    }

    float closest() const {
        return pool.empty() ? TrialResult{}.closest : pool.front().result.closest;
    }

private:
    const Plan& choose(int tenth, std::mt19937& random) const {
        std::uniform_int_distribution<std::size_t> best(0, std::min(BestFew, pool.size()) - 1);
        std::uniform_int_distribution<std::size_t> any(0, pool.size() - 1);
        return pool[tenth < BestFewTenths ? best(random) : any(random)].plan;
    }

    int towards;
    std::vector<Plan> simple;
    std::size_t nextSimple = 0;
    std::vector<Candidate> pool;
};

// --- Backtracking ----------------------------------------------------------------------------

/// The legs found so far, and the ways found that led nowhere. When a leg cannot be found, the
/// leg before is found again another way: its end is marked a dead end and its moves dropped.
class Trail {
public:
    explicit Trail(int legs)
        : legStart(legs, 0), legEnd(legs), deadEnds(legs), backtracks(legs, 0) {}

    /// From the level's first frame to the end of the last leg kept.
    Moves moves;

    const std::vector<b2Vec2>& deadEndsOf(int leg) const { return deadEnds[leg]; }

    void keep(int leg, const Moves& legMoves, b2Vec2 end) {
        legStart[leg] = moves.size();
        legEnd[leg] = end;
        moves.insert(moves.end(), legMoves.begin(), legMoves.end());
    }

    bool canGoBack(int leg) const { return leg > firstLeg && backtracks[leg] < MaxBacktracks; }

    /// Moves found before the search began, which it never goes back into.
    void startWith(const Moves& start, int leg) {
        moves = start;
        firstLeg = leg;
    }

    /// Drops the leg before `leg` and returns it, the leg to find next.
    int goBack(int leg) {
        ++backtracks[leg];
        const int before = leg - 1;
        deadEnds[before].push_back(legEnd[before]);
        moves.resize(legStart[before]);
        return before;
    }

private:
    std::vector<std::size_t> legStart;
    std::vector<b2Vec2> legEnd;
    std::vector<std::vector<b2Vec2>> deadEnds;
    /// How often the search has gone back from each leg.
    std::vector<int> backtracks;
    int firstLeg = 0;
};

} // namespace

Search::Search(TrialPool& givenTrials, int givenLevel, std::uint32_t seed, std::ostream& givenLog)
    : Search(givenTrials, routeOf(givenLevel), seed, givenLog) {}

Search::Search(TrialPool& givenTrials, Route goals, std::uint32_t seed, std::ostream& givenLog)
    : trials(givenTrials), route(std::move(goals)), level(route.level), random(seed),
      log(givenLog) {}

std::vector<TrialResult> Search::playBatch(const Moves& prefix, const std::vector<Moves>& tries,
                                           const Goal& goal, b2Vec2 prefixEnd) {
    std::vector<TrialResult> results = trials.run(level, prefix, tries, goal);
    for (const TrialResult& r : results) {
        ++stats.trials;
        stats.deaths += r.died ? 1 : 0;
        // The game is deterministic at a fixed step: every replay of the moves found so far must
        // end in the same place, or nothing found from there can be trusted.
        if (r.prefixEnd.x != prefixEnd.x || r.prefixEnd.y != prefixEnd.y)
            throw std::runtime_error("The same moves from a fresh level ended elsewhere.");
    }
    return results;
}

Search::LegOutcome Search::findLeg(const Goal& goal, const Moves& prefix,
                                   const std::vector<b2Vec2>& deadEnds, int trialsPerLeg) {
    // Which way the goal lies from where the ball is when the leg starts.
    const TrialResult start = trials.run(level, prefix, {Moves(1)}, goal).front();
    LegPlans plans(centreOf(goal.region).x >= start.end.x ? 1 : -1);
    for (int spent = 0; spent < trialsPerLeg; spent += trials.size()) {
        const std::vector<Plan> batch = plans.nextBatch(trials.size(), random);
        std::vector<Moves> tries;
        for (const Plan& plan : batch)
            tries.push_back(expand(plan, goal.frames));
        const std::vector<TrialResult> results = playBatch(prefix, tries, goal, start.prefixEnd);

        std::vector<Candidate> tried;
        std::optional<Candidate> best;
        for (std::size_t i = 0; i < results.size(); ++i) {
            tried.push_back({batch[i], results[i]});
            const TrialResult& r = results[i];
            if (r.reached && !endsAtOneOf(r, deadEnds) && (!best || score(r) < score(best->result)))
                best = tried.back();
        }
        plans.keep(tried);
        if (best)
            return {expand(best->plan, best->result.frames), best->result.end, 0.0f};
    }
    return {std::nullopt, {0.0f, 0.0f}, plans.closest()};
}

Search::Found Search::run(int trialsPerLeg, int legLimit) {
    return search(trialsPerLeg, legLimit, {}, 0);
}

Search::Found Search::runFrom(const Moves& start, int firstLeg, int trialsPerLeg, int legLimit) {
    return search(trialsPerLeg, legLimit, start, firstLeg);
}

Search::Found Search::search(int trialsPerLeg, int legLimit, const Moves& start, int firstLeg) {
    const int legCount = std::min(static_cast<int>(route.goals.size()), legLimit);
    Trail trail(legCount);
    trail.startWith(start, firstLeg);
    int leg = firstLeg;
    while (leg < legCount) {
        const Goal& goal = route.goals[leg];
        const LegOutcome outcome = findLeg(goal, trail.moves, trail.deadEndsOf(leg), trialsPerLeg);
        if (outcome.moves) {
            trail.keep(leg, *outcome.moves, outcome.end);
            log << "level " << level << ": " << goal.what << " at frame " << trail.moves.size()
                << " (" << stats.trials << " trials so far)" << std::endl;
            ++leg;
        } else if (trail.canGoBack(leg)) {
            // Perhaps the leg before ended badly for this one: find it another way, then retry.
            log << "level " << level << ": no way found to " << goal.what << " (closest "
                << outcome.closest << " m), trying the leg before another way\n";
            leg = trail.goBack(leg);
        } else {
            log << "level " << level << ": no way found to " << goal.what << " (closest "
                << outcome.closest << " m)\n";
            return {trail.moves, false};
        }
    }
    return {trail.moves, true};
}

} // namespace gx::proof
