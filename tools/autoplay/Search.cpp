#include "Search.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace gx::autoplay {

namespace {

/// How often the search goes back to the leg before when a leg cannot be found.
constexpr int MaxBacktracks = 2;

b2Vec2 centreOf(const Box& box) {
    return {(box.x0 + box.x1) / 2.0f, (box.y0 + box.y1) / 2.0f};
}

} // namespace

Search::Search(TrialPool& givenTrials, int givenLevel, std::uint32_t seed, std::ostream& givenLog)
    : trials(givenTrials), level(givenLevel), random(seed), log(givenLog) {}

float Search::score(const TrialResult& result) {
    if (result.reached)
        return static_cast<float>(result.frames);
    // A death costs as much as two metres: getting close and dying beats staying far and safe.
    return 100000.0f + 100.0f * (result.closest + (result.died ? 2.0f : 0.0f));
}

Moves Search::expand(const Plan& plan, int frames) {
    Moves moves;
    for (const Step& step : plan)
        for (int i = 0; i < step.frames && static_cast<int>(moves.size()) < frames; ++i)
            moves.push_back({step.dir, step.jump && i == 0, step.hop});
    while (static_cast<int>(moves.size()) < frames)
        moves.push_back({0, false});
    return moves;
}

std::vector<Search::Plan> Search::simplePlans(int towards) {
    // What a person tries first: roll towards the goal, and jump at some moment on the way.
    const auto dir = static_cast<std::int8_t>(towards);
    std::vector<Plan> plans{{{dir, 1000, false}}};
    for (int at = 0; at <= 150; at += 5)
        plans.push_back({{dir, at, false}, {dir, 1000, true}});
    // Hops in a row, on the spot and on the move.
    for (int at = 0; at <= 60; at += 10)
        plans.push_back({{0, 120 + at, false, true}, {dir, 1000, false, true}});
    plans.push_back({{dir, 1000, false, true}});
    return plans;
}

Search::Plan Search::randomPlan(int towards) {
    std::uniform_int_distribution<int> steps(1, 6), length(4, 60), pick(0, 9);
    Plan plan(steps(random));
    for (Step& step : plan) {
        const int p = pick(random);
        // Mostly towards the goal, sometimes away (a run-up), sometimes coasting.
        step.dir = static_cast<std::int8_t>(p < 6 ? towards : p < 8 ? 0 : -towards);
        step.frames = length(random);
        step.jump = pick(random) < 3;
        step.hop = pick(random) < 3;
    }
    return plan;
}

Search::Plan Search::mutate(const Plan& plan) {
    Plan next = plan;
    std::uniform_int_distribution<int> kind(0, 5), dir(-1, 1), coin(0, 1);
    const int changes = 1 + coin(random);
    for (int c = 0; c < changes; ++c) {
        std::uniform_int_distribution<std::size_t> at(0, next.size() - 1);
        Step& step = next[at(random)];
        switch (kind(random)) {
        case 0:
            step.dir = static_cast<std::int8_t>(dir(random));
            break;
        case 1:
        case 2: {
            std::uniform_int_distribution<int> delta(-8, 8);
            step.frames = std::clamp(step.frames + delta(random), 1, 1000);
            break;
        }
        case 3:
            if (coin(random))
                step.jump = !step.jump;
            else
                step.hop = !step.hop;
            break;
        case 4:
            if (next.size() < 10) {
                std::uniform_int_distribution<int> length(2, 40);
                next.insert(
                    next.begin() + static_cast<long>(at(random)),
                    Step{static_cast<std::int8_t>(dir(random)), length(random), coin(random) == 1});
            }
            break;
        default:
            if (next.size() > 1)
                next.erase(next.begin() + static_cast<long>(at(random)));
            break;
        }
    }
    return next;
}

Search::Found Search::run(int trialsPerLeg, int legLimit) {
    const Route& route = routeOf(level);
    Found result;
    Moves& found = result.moves;
    const int legs = std::min(static_cast<int>(route.goals.size()), legLimit);
    // Where each leg started in the moves, the ends of the ways found for it that led nowhere,
    // and how often the search has gone back from it.
    std::vector<std::size_t> legStart(legs, 0);
    std::vector<b2Vec2> legEnd(legs);
    std::vector<std::vector<b2Vec2>> deadEnds(legs);
    std::vector<int> backtracks(legs, 0);
    for (int leg = 0; leg < legs; ++leg) {
        const Goal& goal = route.goals[leg];
        legStart[leg] = found.size();
        // Which way the goal lies from where the ball is now.
        const TrialResult now = trials.run(level, found, {Moves(1)}, goal).front();
        const int towards = centreOf(goal.region).x >= now.end.x ? 1 : -1;

        struct Candidate {
            Plan plan;
            TrialResult result;
        };
        std::vector<Candidate> pool;
        std::optional<Candidate> success;
        const std::vector<Plan> simple = simplePlans(towards);
        std::size_t nextSimple = 0;
        for (int t = 0; t < trialsPerLeg && !success; t += trials.size()) {
            std::vector<Plan> plans;
            std::vector<Moves> tries;
            std::uniform_int_distribution<int> pick(0, 9);
            for (int i = 0; i < trials.size(); ++i) {
                if (nextSimple < simple.size()) {
                    plans.push_back(simple[nextSimple++]);
                } else if (pool.size() < 12 || pick(random) < 2) {
                    plans.push_back(randomPlan(towards));
                } else {
                    // Mostly one of the best few, now and then any of the rest.
                    std::uniform_int_distribution<std::size_t> best(
                        0, std::min<std::size_t>(3, pool.size() - 1));
                    std::uniform_int_distribution<std::size_t> any(0, pool.size() - 1);
                    plans.push_back(
                        mutate(pool[pick(random) < 8 ? best(random) : any(random)].plan));
                }
                tries.push_back(expand(plans.back(), goal.frames));
            }
            const std::vector<TrialResult> results = trials.run(level, found, tries, goal);
            for (std::size_t i = 0; i < results.size(); ++i) {
                const TrialResult& r = results[i];
                ++stats.trials;
                stats.deaths += r.died ? 1 : 0;
                // The game is deterministic at a fixed step: every replay of the moves found so
                // far must end in the same place, or nothing found from there can be trusted.
                if (r.prefixEnd.x != now.prefixEnd.x || r.prefixEnd.y != now.prefixEnd.y)
                    throw std::runtime_error("The same moves from a fresh level ended elsewhere.");
                Candidate candidate{plans[i], r};
                const bool deadEnd =
                    std::any_of(deadEnds[leg].begin(), deadEnds[leg].end(),
                                [&](b2Vec2 end) { return end.x == r.end.x && end.y == r.end.y; });
                if (r.reached && !deadEnd && (!success || score(r) < score(success->result)))
                    success = candidate;
                pool.push_back(candidate);
            }
            std::sort(pool.begin(), pool.end(), [](const Candidate& a, const Candidate& b) {
                return score(a.result) < score(b.result);
            });
            if (pool.size() > 24)
                pool.resize(24);
        }
        if (!success && leg > 0 && backtracks[leg] < MaxBacktracks) {
            // Perhaps the leg before ended badly for this one: find it another way, then retry.
            log << "level " << level << ": no way found to " << goal.what << " (closest "
                << pool.front().result.closest << " m), trying the leg before another way\n";
            ++backtracks[leg];
            deadEnds[leg - 1].push_back(legEnd[leg - 1]);
            found.resize(legStart[leg - 1]);
            leg -= 2;
            continue;
        }
        if (!success) {
            log << "level " << level << ": no way found to " << goal.what << " (closest "
                << pool.front().result.closest << " m)\n";
            return result;
        }
        legEnd[leg] = success->result.end;
        const Moves moves = expand(success->plan, success->result.frames);
        found.insert(found.end(), moves.begin(), moves.end());
        log << "level " << level << ": " << goal.what << " at frame " << found.size() << " ("
            << stats.trials << " trials so far)" << std::endl;
    }
    result.complete = true;
    return result;
}

} // namespace gx::autoplay
