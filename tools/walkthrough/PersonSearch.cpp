#include "PersonSearch.hpp"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <random>
#include <set>
#include <tuple>

namespace gx::walkthrough {

namespace {

// --- Tuning ----------------------------------------------------------------------------------
// The committed person routes were found with exactly these numbers and the settings the
// walkthrough names: a change to any of them changes what the search finds.

/// A key held for less than this is as hard to time as a second tap.
constexpr int MinHold = MinTapGap;
/// The simple plans tap once at every TapEvery-th frame of the first LatestTap, and twice at
/// every SecondTapEvery-th frame of the first LatestPair with the gaps below.
constexpr int TapEvery = 4;
constexpr int LatestTap = 120;
constexpr int SecondTapEvery = 8;
constexpr int LatestPair = 64;
constexpr int pairGaps[] = {12, 24, 40};
/// Waits with nothing held before rolling: a ball that comes to rest starts the same each time.
constexpr int waits[] = {15, 30, 60, 90};
constexpr int tapsAfterWait[] = {0, 10, 20};
/// Rolls one way, then the other (to brake): how long the first way is held.
constexpr int brakesAfter[] = {10, 20, 40, 60};
/// How many candidates are kept to vary, and how many of the best are varied most.
constexpr std::size_t PoolSize = 12;
constexpr std::size_t BestFew = 3;
/// A variation shifts a tap or a change of key by up to this many frames.
constexpr int MostShift = 8;
/// How many of the best screened candidates are measured with all the measuring runs.
constexpr std::size_t Finalists = 6;
/// The prefix is played by at most this many runs to find the ones that reach the leg.
constexpr int MostPrefixRuns = 20000;
/// Fewer measuring runs than this tell too little.
constexpr int MinMeasureRuns = 40;
/// The exploration keeps this many of the plans that came closest, to vary; it draws a new plan
/// instead for every fifth, and hands at most MostHits of those that reach the goal to the
/// screening, the simplest first.
constexpr std::size_t ExplorePool = 40;
constexpr std::size_t MostHits = 48;
/// A leg whose runs get there less often than this in a row is followed by legs searched from
/// its end played exactly: too few runs would reach them otherwise.
constexpr double FewInARow = 0.25;
/// Where the autopilot finds no way through a leg after the legs kept, it takes over at most this
/// many of them before it.
constexpr std::size_t MostTakenBack = 2;
/// Three taps in a row, this far apart, for climbing on bounces.
constexpr int tripleGaps[] = {8, 14, 20};

struct Segment {
    std::int8_t dir;
    int frames;
};

/// A leg as a person is told it: which way to roll from when, and when to tap W. The last
/// segment is held on into the next leg.
struct Plan {
    std::vector<Segment> segments;
    std::vector<int> taps;

    int changes() const { return static_cast<int>(segments.size() + taps.size()); }
};

/// Whether a hint's leg ends where the leg searched for does.
bool sameGoal(const Goal& a, const Goal& b) {
    const auto box = [](const Box& r) { return std::tie(r.x0, r.y0, r.x1, r.y1); };
    return a.exit == b.exit && a.keys == b.keys && a.maxSpeed == b.maxSpeed &&
           box(a.region) == box(b.region);
}

sf::Keyboard::Key keyOf(std::int8_t dir) {
    return dir < 0 ? sf::Keyboard::Key::A : sf::Keyboard::Key::D;
}

/// Taps in order and at least MinTapGap apart, holds at least MinHold long, no two holds of
/// the same way in a row.
void tidy(Plan& plan) {
    std::sort(plan.taps.begin(), plan.taps.end());
    std::vector<int> taps;
    for (const int t : plan.taps)
        if (t >= 0 && (taps.empty() || t - taps.back() >= MinTapGap))
            taps.push_back(t);
    plan.taps = taps;
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < plan.segments.size(); ++i) {
        Segment s = plan.segments[i];
        const bool last = i + 1 == plan.segments.size();
        if (!last)
            s.frames = std::max(s.frames, MinHold);
        if (!segments.empty() && segments.back().dir == s.dir)
            segments.back().frames += s.frames;
        else
            segments.push_back(s);
    }
    if (segments.empty())
        segments.push_back({0, 0});
    plan.segments = segments;
}

std::int8_t heldAfter(const std::vector<LegEvent>& events, std::int8_t before) {
    bool left = before < 0;
    bool right = before > 0;
    for (const LegEvent& e : events) {
        if (e.key == sf::Keyboard::Key::A)
            left = e.press;
        if (e.key == sf::Keyboard::Key::D)
            right = e.press;
    }
    return static_cast<std::int8_t>(left == right ? 0 : left ? -1 : 1);
}

/// A plan's events count from the person's reaction to the leg's start: in the route they come
/// as late as the person model assumes a person reacts.
const int Reaction = PersonModel{}.reactionAssumed;

std::vector<LegEvent> eventsOf(const Plan& plan, std::int8_t before) {
    std::vector<LegEvent> events;
    int t = Reaction;
    std::int8_t held = before;
    for (std::size_t i = 0; i < plan.segments.size(); ++i) {
        const Segment& s = plan.segments[i];
        if (s.dir != held) {
            if (held != 0)
                events.push_back({t, false, keyOf(held)});
            if (s.dir != 0)
                events.push_back({t, true, keyOf(s.dir)});
            held = s.dir;
        }
        t += s.frames;
    }
    for (const int tap : plan.taps) {
        events.push_back({Reaction + tap, true, sf::Keyboard::Key::W});
        events.push_back({Reaction + tap, false, sf::Keyboard::Key::W});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const LegEvent& a, const LegEvent& b) { return a.at < b.at; });
    return events;
}

/// The autopilot's leg as a plan, its taps thinned out to what a person can time.
Plan planOf(const PersonLeg& leg, std::int8_t before) {
    Plan plan;
    bool left = before < 0;
    bool right = before > 0;
    std::int8_t held = before;
    int since = 0;
    for (const LegEvent& e : leg.events) {
        // What the leg has sooner than a person reacts comes with the reaction.
        const int at = std::max(0, e.at - Reaction);
        if (e.key == sf::Keyboard::Key::W) {
            if (e.press)
                plan.taps.push_back(at);
            continue;
        }
        (e.key == sf::Keyboard::Key::A ? left : right) = e.press;
        const auto now = static_cast<std::int8_t>(left == right ? 0 : left ? -1 : 1);
        if (now != held) {
            plan.segments.push_back({held, at - since});
            since = at;
            held = now;
        }
    }
    plan.segments.push_back({held, 0});
    // The first segment holds what the leg before left held, for as long as it was held.
    if (plan.segments.size() > 1 && plan.segments.front().frames == 0)
        plan.segments.erase(plan.segments.begin());
    tidy(plan);
    return plan;
}

std::vector<Plan> simplePlans() {
    std::vector<Plan> plans;
    for (const std::int8_t d : {std::int8_t{1}, std::int8_t{-1}, std::int8_t{0}}) {
        plans.push_back({{{d, 0}}, {}});
        for (int t = 0; t <= LatestTap; t += TapEvery)
            plans.push_back({{{d, 0}}, {t}});
        for (int t = 0; t <= LatestPair; t += SecondTapEvery)
            for (const int gap : pairGaps)
                plans.push_back({{{d, 0}}, {t, t + gap}});
        for (int t = 0; t <= LatestPair; t += SecondTapEvery)
            for (const int gap : tripleGaps)
                plans.push_back({{{d, 0}}, {t, t + gap, t + 2 * gap}});
        if (d == 0)
            continue;
        for (const int w : waits)
            for (const int tap : tapsAfterWait)
                plans.push_back({{{0, w}, {d, 0}}, {w + tap}});
        for (const int h : brakesAfter)
            for (const int tap : {h, h + 10, h + 20})
                plans.push_back({{{d, h}, {0, 0}}, {tap}});
        for (const int h : brakesAfter) {
            const auto back = static_cast<std::int8_t>(-d);
            plans.push_back({{{d, h}, {back, 0}}, {0}});
            plans.push_back({{{d, h}, {back, 0}}, {h}});
        }
    }
    return plans;
}

int draw(std::mt19937_64& random, int lo, int hi) {
    return lo + static_cast<int>(random() % static_cast<std::uint64_t>(hi - lo + 1));
}

Plan vary(const Plan& from, int frames, std::mt19937_64& random) {
    Plan plan = from;
    const int changes = draw(random, 1, 2);
    for (int c = 0; c < changes; ++c) {
        const int shift = draw(random, 1, MostShift) * (draw(random, 0, 1) ? 1 : -1);
        switch (draw(random, 0, 6)) {
        case 0: // move a tap
            if (!plan.taps.empty())
                plan.taps[static_cast<std::size_t>(
                    draw(random, 0, static_cast<int>(plan.taps.size()) - 1))] += shift;
            break;
        case 1: // drop a tap
            if (!plan.taps.empty())
                plan.taps.erase(plan.taps.begin() +
                                draw(random, 0, static_cast<int>(plan.taps.size()) - 1));
            break;
        case 2: // add a tap
            plan.taps.push_back(draw(random, 0, std::max(frames, MinHold)));
            break;
        case 3: // move a change of key
            if (plan.segments.size() > 1) {
                Segment& s = plan.segments[static_cast<std::size_t>(
                    draw(random, 0, static_cast<int>(plan.segments.size()) - 2))];
                s.frames = std::max(MinHold, s.frames + shift);
            }
            break;
        case 4: { // roll another way
            Segment& s = plan.segments[static_cast<std::size_t>(
                draw(random, 0, static_cast<int>(plan.segments.size()) - 1))];
            s.dir = static_cast<std::int8_t>(draw(random, -1, 1));
            break;
        }
        case 5: { // split a hold in two, the second part another way
            const auto at = static_cast<std::size_t>(
                draw(random, 0, static_cast<int>(plan.segments.size()) - 1));
            const Segment s = plan.segments[at];
            const bool last = at + 1 == plan.segments.size();
            const int first = last ? draw(random, MinHold, std::max(frames, MinHold))
                                   : std::max(MinHold, s.frames / 2);
            plan.segments[at].frames = first;
            plan.segments.insert(plan.segments.begin() + static_cast<long>(at) + 1,
                                 {static_cast<std::int8_t>(draw(random, -1, 1)),
                                  last ? 0 : std::max(MinHold, s.frames - first)});
            break;
        }
        default: // merge two holds
            if (plan.segments.size() > 1) {
                const auto at = static_cast<std::size_t>(
                    draw(random, 0, static_cast<int>(plan.segments.size()) - 2));
                plan.segments[at].frames += plan.segments[at + 1].frames;
                plan.segments.erase(plan.segments.begin() + static_cast<long>(at) + 1);
                if (at + 1 == plan.segments.size())
                    plan.segments[at].frames = 0;
            }
            break;
        }
    }
    tidy(plan);
    return plan;
}

/// One to three holds of up to two seconds each and up to four taps, anywhere in the leg.
Plan randomPlan(int frames, std::mt19937_64& random) {
    Plan plan;
    const int holds = draw(random, 1, 3);
    for (int i = 0; i < holds; ++i)
        plan.segments.push_back({static_cast<std::int8_t>(draw(random, -1, 1)),
                                 i + 1 < holds ? draw(random, 1, 120) : 0});
    const int taps = draw(random, 0, 4);
    for (int i = 0; i < taps; ++i)
        plan.taps.push_back(draw(random, 0, std::max(frames, MinHold)));
    tidy(plan);
    return plan;
}

struct Candidate {
    Plan plan;
    PersonLeg leg;
    /// Of the screening runs, how many reached the goal; then of the measuring runs.
    int screened = -1;
    double rate = -1.0;
    /// The most frames a screening run took to reach the goal.
    int typical = 0;
    /// How close the screening runs came to the goal on average, in millimetres.
    double closest = 0.0;
    /// Played exactly, it reaches the goal: then the leg as it goes into the replay.
    bool exact = false;
    PersonLeg exactLeg;
};

/// Better: more screening runs reaching the goal, then fewer holds and taps, then sooner.
bool better(const Candidate& a, const Candidate& b) {
    if (a.screened != b.screened)
        return a.screened > b.screened;
    // None of their runs got there: the closer ones are the better start for variations.
    if (a.screened == 0 && a.closest != b.closest)
        return a.closest < b.closest;
    if (a.plan.changes() != b.plan.changes())
        return a.plan.changes() < b.plan.changes();
    return a.typical < b.typical;
}

class LegSearch {
public:
    LegSearch(PersonPool& givenPool, const PersonRoute& before, const Goal& legGoal,
              std::int8_t heldBefore, const std::vector<int>& screen,
              const std::vector<int>& measure, const PersonModel& givenModel,
              const PersonSearchSettings& given)
        : pool(givenPool), prefix(before), goal(legGoal), held(heldBefore), screenRuns(screen),
          measureRuns(measure), model(givenModel), settings(given) {}

    /// Screens each plan with the screening runs.
    std::vector<Candidate> screen(const std::vector<Plan>& plans) {
        const int legs = static_cast<int>(prefix.legs.size()) + 1;
        std::vector<Candidate> kept;
        std::vector<PersonJob> jobs;
        for (const Plan& plan : plans) {
            Candidate c;
            c.plan = plan;
            c.leg = {eventsOf(plan, held), 0, {}};
            if (!seen.insert(c.leg.events).second)
                continue;
            kept.push_back(c);
            jobs.push_back({routeWith(c.leg), legs, model, settings.seed, screenRuns});
        }
        const auto runs = pool.play(jobs);
        playExactly(kept);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            kept[i].screened = static_cast<int>(
                std::count_if(runs[i].begin(), runs[i].end(),
                              [&](const PersonRun& r) { return r.legsDone == legs; }));
            // How long the leg takes, for the variations' new taps.
            int longest = 0;
            double closest = 0.0;
            for (const PersonRun& r : runs[i]) {
                longest = std::max(longest, r.legsDone == legs ? r.lastLegFrames : 0);
                closest += r.legsDone == legs ? 0.0 : r.closest;
            }
            kept[i].typical = longest;
            kept[i].closest =
                closest / static_cast<double>(std::max<std::size_t>(1, runs[i].size()));
            ++tried;
        }
        return kept;
    }

    /// Plays each candidate exactly: a leg that does not reach its goal so cannot go into a
    /// replay. For one that does, its length is then known, and whatever it lists after its
    /// goal is dropped (it would belong to the next leg).
    void playExactly(std::vector<Candidate>& candidates) {
        const int legs = static_cast<int>(prefix.legs.size()) + 1;
        PersonModel exact;
        exact.exactBefore = legs;
        std::vector<PersonJob> jobs;
        for (const Candidate& c : candidates)
            jobs.push_back({routeWith(c.leg), legs, exact, settings.seed, {0}});
        const auto exactRuns = pool.play(jobs);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            Candidate& c = candidates[i];
            const PersonRun& run = exactRuns[i].front();
            c.exact = run.legsDone == legs;
            if (c.exact) {
                c.exactLeg = c.leg;
                c.exactLeg.frames = run.lastLegFrames;
                std::erase_if(c.exactLeg.events,
                              [&](const LegEvent& e) { return e.at >= run.lastLegFrames; });
            }
        }
    }

    /// Measures each candidate's exact form with the measuring runs.
    void measure(std::vector<Candidate>& candidates) {
        const int legs = static_cast<int>(prefix.legs.size()) + 1;
        std::vector<PersonJob> jobs;
        for (const Candidate& c : candidates)
            jobs.push_back({routeWith(c.exactLeg), legs, model, settings.seed, measureRuns});
        const auto runs = pool.play(jobs);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const auto reached =
                std::count_if(runs[i].begin(), runs[i].end(),
                              [&](const PersonRun& r) { return r.legsDone == legs; });
            candidates[i].rate = static_cast<double>(reached) / static_cast<double>(runs[i].size());
        }
    }

    /// Plays plans once each exactly, varying those that came closest to the goal, and returns
    /// the ones that reached it (at most MostHits, the fewest holds and taps first).
    std::vector<Plan> explore(const std::vector<Plan>& from, int count, int frames,
                              std::mt19937_64& random) {
        const int legs = static_cast<int>(prefix.legs.size()) + 1;
        PersonModel exact;
        exact.exactBefore = legs;
        std::vector<std::pair<int, Plan>> closest;
        std::vector<Plan> hits;
        std::set<std::vector<LegEvent>> played;
        const auto playAll = [&](const std::vector<Plan>& plans) {
            std::vector<PersonJob> jobs;
            std::vector<Plan> kept;
            for (const Plan& plan : plans) {
                const std::vector<LegEvent> events = eventsOf(plan, held);
                if (!played.insert(events).second)
                    continue;
                kept.push_back(plan);
                jobs.push_back({routeWith({events, 0, {}}), legs, exact, settings.seed, {0}});
            }
            const auto runs = pool.play(jobs);
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const PersonRun& run = runs[i].front();
                if (run.legsDone == legs)
                    hits.push_back(kept[i]);
                else
                    closest.emplace_back(run.closest, kept[i]);
            }
            std::stable_sort(closest.begin(), closest.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (closest.size() > ExplorePool)
                closest.resize(ExplorePool);
        };
        playAll(from);
        const int batch = 8 * pool.size();
        for (int spent = 0; spent < count && !closest.empty(); spent += batch) {
            std::vector<Plan> plans;
            for (int i = 0; i < batch; ++i) {
                if (draw(random, 0, 4) == 0) {
                    plans.push_back(randomPlan(frames, random));
                    continue;
                }
                const auto at = static_cast<std::size_t>(draw(
                    random, 0, static_cast<int>(std::min<std::size_t>(8, closest.size())) - 1));
                plans.push_back(vary(closest[at].second, frames, random));
            }
            playAll(plans);
        }
        std::stable_sort(hits.begin(), hits.end(),
                         [](const Plan& a, const Plan& b) { return a.changes() < b.changes(); });
        if (hits.size() > MostHits)
            hits.resize(MostHits);
        return hits;
    }

    int tried = 0;

private:
    PersonRoute routeWith(const PersonLeg& leg) const {
        PersonRoute route = prefix;
        route.legs.push_back(leg);
        route.legs.back().goal = goal;
        return route;
    }

    PersonPool& pool;
    const PersonRoute& prefix;
    const Goal& goal;
    std::int8_t held;
    const std::vector<int>& screenRuns;
    const std::vector<int>& measureRuns;
    PersonModel model;
    const PersonSearchSettings& settings;
    std::set<std::vector<LegEvent>> seen;
};

/// A search after legs kept (--keep-legs) is one leg or a few searched again: what it found is
/// what it is for, so the autopilot may finish the route after those legs but never replace them.
bool keepsFound(const PersonSearchSettings& settings) {
    return settings.keptLegs > 0;
}

/// The route completed by `finish` from leg `firstLeg` on, when it can; where it cannot and the
/// legs found are kept, the route searched part of the way.
PersonSearchResult finishedBy(const FinishRoute& finish, const std::optional<PersonRoute>& hints,
                              PersonSearchResult result, int firstLeg, bool keepFound,
                              std::ostream& log) {
    if (!finish)
        return result;
    log << "level " << result.route.level << ": the rest of the route from leg " << firstLeg + 1
        << " by the autopilot's search, played exactly" << std::endl;
    std::optional<PersonRoute> rest;
    int used = 0;
    // Where the autopilot finds no way on from the legs found, from fewer of them.
    const int fewest = keepFound ? firstLeg : 1;
    for (int from = firstLeg; from >= fewest && from > 0 && !rest; --from) {
        used = from;
        PersonRoute found = result.route;
        found.legs.resize(static_cast<std::size_t>(from));
        rest = finish(found, from, 0);
        if (!rest)
            log << "level " << result.route.level << ": not from leg " << from + 1 << " either"
                << std::endl;
    }
    if (rest)
        result.legs.resize(static_cast<std::size_t>(used));
    if (!rest && !keepFound && hints && !hints->legs.empty() && hints->legs.back().goal.exit) {
        // Not even the autopilot finds the rest from there: its own route, from the start.
        log << "level " << result.route.level << ": the autopilot's own route instead\n";
        rest = hints;
        result.legs.clear();
    }
    if (!rest)
        return result;
    result.route = *rest;
    result.legs.resize(rest->legs.size(), PersonLegFound{-1.0, 0});
    result.complete = true;
    return result;
}

} // namespace

Moves movesOf(const Replay& replay) {
    Moves moves;
    bool left = false, right = false;
    std::size_t next = 0;
    for (int frame = 0; frame <= replay.endFrame; ++frame) {
        bool tap = false;
        for (; next < replay.events.size() && replay.events[next].frame == frame; ++next) {
            const ReplayEvent& e = replay.events[next];
            if (e.key == sf::Keyboard::Key::A)
                left = e.press;
            else if (e.key == sf::Keyboard::Key::D)
                right = e.press;
            else if (e.press)
                tap = true;
        }
        moves.push_back({static_cast<std::int8_t>(left == right ? 0 : left ? -1 : 1), tap});
    }
    return moves;
}

namespace {

/// The first legs of the hints as they are (--keep-legs): a route improved from a leg on.
void keepHintLegs(PersonSearchResult& result, const std::optional<PersonRoute>& hints,
                  const PersonSearchSettings& settings, std::int8_t& held, std::ostream& log) {
    for (std::size_t leg = 0; hints && leg < hints->legs.size() &&
                              leg < static_cast<std::size_t>(std::max(0, settings.keptLegs));
         ++leg) {
        result.route.legs.push_back(hints->legs[leg]);
        result.legs.push_back({0.0, 0});
        held = heldAfter(hints->legs[leg].events, held);
        log << "level " << result.route.level << " leg " << leg + 1 << " ("
            << hints->legs[leg].goal.what << "): kept from the replay" << std::endl;
    }
}

/// The runs in which every leg of `prefix` reached its goal: the next leg starts from each of
/// them as the model's person would get there. Where too few get there for the search to afford
/// the runs it needs, the legs before are played exactly from then on (`exactBefore`).
std::vector<int> survivingRuns(PersonPool& pool, const PersonRoute& prefix, const Goal& next,
                               PersonModel& model, const PersonSearchSettings& settings,
                               int& exactBefore, std::ostream& log) {
    const int legsBefore = static_cast<int>(prefix.legs.size());
    const int wanted = settings.screenRuns + settings.measureRuns;
    std::vector<int> survivors;
    for (int first = 0; static_cast<int>(survivors.size()) < wanted && first < MostPrefixRuns;) {
        const int count = std::max(wanted, first);
        if (legsBefore == exactBefore) {
            for (int r = first; r < first + count; ++r)
                survivors.push_back(r);
            first += count;
            continue;
        }
        const int n = pool.size();
        std::vector<PersonJob> jobs;
        for (int w = 0; w < n; ++w) {
            PersonJob job{prefix, legsBefore, model, settings.seed, {}};
            for (int r = first + w; r < first + count; r += n)
                job.runs.push_back(r);
            jobs.push_back(std::move(job));
        }
        const auto runs = pool.play(jobs);
        for (std::size_t w = 0; w < runs.size(); ++w)
            for (std::size_t i = 0; i < runs[w].size(); ++i)
                if (runs[w][i].legsDone == legsBefore)
                    survivors.push_back(jobs[w].runs[i]);
        if (first == 0 && static_cast<double>(survivors.size()) < FewInARow * count) {
            exactBefore = legsBefore;
            model.exactBefore = exactBefore;
            log << "level " << prefix.level << ": " << survivors.size() << " of " << count
                << " runs reach " << next.what
                << "; it is searched from the legs before played exactly\n";
            survivors.clear();
            continue;
        }
        first += count;
    }
    std::sort(survivors.begin(), survivors.end());
    return survivors;
}

/// The best candidates screened so far, and the best of those that reach the goal played exactly.
struct Shortlist {
    std::vector<Candidate> keep, finalists;

    void add(const std::vector<Candidate>& found) {
        keep.insert(keep.end(), found.begin(), found.end());
        std::sort(keep.begin(), keep.end(), better);
        if (keep.size() > PoolSize)
            keep.resize(PoolSize);
        for (const Candidate& c : found)
            if (c.exact)
                finalists.push_back(c);
        std::sort(finalists.begin(), finalists.end(), better);
        if (finalists.size() > Finalists)
            finalists.resize(Finalists);
    }

    /// A finalist got every screening run through: no need to look further.
    bool settled(const PersonSearchSettings& settings) const {
        return !finalists.empty() && finalists.front().screened >= settings.screenRuns;
    }
};

/// Screens the first plans, explores where none of them settles the leg, then varies the best.
Shortlist screenLeg(LegSearch& search, const std::vector<Plan>& first, int legFrames, int batch,
                    const PersonSearchSettings& settings, std::mt19937_64& random) {
    Shortlist list;
    list.add(search.screen(first));
    // Plans steered to the goal played exactly, for legs no simple plan gets a person to.
    if (!list.settled(settings)) {
        std::vector<Plan> from;
        for (const Candidate& c : list.keep)
            from.push_back(c.plan);
        list.add(search.screen(search.explore(from, settings.explored, legFrames, random)));
    }
    for (int spent = 0;
         spent < settings.variations && !list.keep.empty() && !list.settled(settings);
         spent += batch) {
        std::vector<Plan> plans;
        for (int i = 0; i < batch; ++i) {
            const auto best = static_cast<int>(std::min(BestFew, list.keep.size()));
            const std::size_t from = draw(random, 0, 9) < 8
                                         ? static_cast<std::size_t>(draw(random, 0, best - 1))
                                         : static_cast<std::size_t>(draw(
                                               random, 0, static_cast<int>(list.keep.size()) - 1));
            plans.push_back(vary(list.keep[from].plan, list.keep[from].typical, random));
        }
        list.add(search.screen(plans));
    }
    return list;
}

/// Where no plan reaches leg `leg` played exactly: the autopilot's moves for it, found with the
/// next one so that it ends where there is a way on; where it finds none after the legs kept,
/// it takes over up to MostTakenBack legs before this one too, unless the legs found are kept.
/// False when it finds none.
bool takeOver(PersonSearchResult& result, const Route& route, std::size_t leg,
              const FinishRoute& finish, bool keepFound, std::int8_t& held, std::ostream& log) {
    std::optional<PersonRoute> taken;
    std::size_t from = leg;
    const std::size_t mostBack = keepFound ? 0 : MostTakenBack;
    for (std::size_t back = 0; finish && !taken && back <= mostBack && back <= leg; ++back) {
        from = leg - back;
        PersonRoute kept = result.route;
        kept.legs.resize(from);
        const std::size_t count = std::min(leg - from + 2, route.goals.size() - from);
        taken = finish(kept, static_cast<int>(from), static_cast<int>(count));
    }
    if (!taken || taken->legs.size() <= leg)
        return false;
    result.route.legs.resize(from);
    result.legs.resize(from);
    held = 0;
    for (const PersonLeg& kept : result.route.legs)
        held = heldAfter(kept.events, held);
    for (std::size_t l = from; l <= leg; ++l) {
        result.route.legs.push_back(taken->legs[l]);
        result.legs.push_back({-1.0, 0});
        held = heldAfter(taken->legs[l].events, held);
        log << "level " << result.route.level << " leg " << l + 1 << " (" << route.goals[l].what
            << "): the autopilot's, " << taken->legs[l].frames << " frames" << std::endl;
    }
    return true;
}

} // namespace

PersonSearchResult searchPersonRoute(PersonPool& pool, const Route& route,
                                     const std::optional<PersonRoute>& hints,
                                     const PersonSearchSettings& settings, std::ostream& log,
                                     const FinishRoute& finish) {
    const int level = route.level;
    PersonSearchResult result;
    result.route.level = level;
    std::mt19937_64 random(settings.seed);
    std::int8_t held = 0;
    // From this leg on the legs before are played exactly: one of them is more than a person can
    // follow often enough for the runs that get past it to be searched on.
    int exactBefore = 0;
    keepHintLegs(result, hints, settings, held, log);
    for (std::size_t leg = result.route.legs.size(); leg < route.goals.size(); ++leg) {
        sf::Clock clock;
        const PersonRoute& prefix = result.route;
        const int legsBefore = static_cast<int>(leg);
        PersonModel model;
        model.frameTimes = pool.getFrameTimes();
        model.exactBefore = exactBefore;
        std::vector<int> survivors =
            survivingRuns(pool, prefix, route.goals[leg], model, settings, exactBefore, log);
        if (static_cast<int>(survivors.size()) < settings.screenRuns + MinMeasureRuns) {
            log << "level " << level << ": too few runs reach " << route.goals[leg].what
                << " to search it\n";
            return finishedBy(finish, hints, result, legsBefore, keepsFound(settings), log);
        }
        survivors.resize(std::min<std::size_t>(
            survivors.size(),
            static_cast<std::size_t>(settings.screenRuns + settings.measureRuns)));
        const auto split = survivors.begin() + settings.screenRuns;
        const std::vector<int> screenRuns(survivors.begin(), split);
        const std::vector<int> measureRuns(split, survivors.end());
        LegSearch search(pool, prefix, route.goals[leg], held, screenRuns, measureRuns, model,
                         settings);
        std::vector<Plan> first = simplePlans();
        // With legs kept, the hints' later legs are not used: the search after them then goes
        // the same way whatever the replay's later legs are. A hint for another goal than the
        // leg's would lead elsewhere.
        if (hints && leg < hints->legs.size() && settings.keptLegs == 0 &&
            sameGoal(hints->legs[leg].goal, route.goals[leg]))
            first.insert(first.begin(), planOf(hints->legs[leg], held));
        Shortlist list =
            screenLeg(search, first, route.goals[leg].frames, 4 * pool.size(), settings, random);
        if (list.finalists.empty()) {
            log << "level " << level << ": no way found to " << route.goals[leg].what
                << " that also reaches it played exactly\n";
            if (!takeOver(result, route, leg, finish, keepsFound(settings), held, log))
                return finishedBy(finish, hints, result, legsBefore, keepsFound(settings), log);
            exactBefore = legsBefore + 1;
            continue;
        }
        search.measure(list.finalists);
        std::stable_sort(list.finalists.begin(), list.finalists.end(),
                         [](const Candidate& a, const Candidate& b) { return a.rate > b.rate; });
        const Candidate& best = list.finalists.front();
        result.route.legs.push_back(best.exactLeg);
        result.route.legs.back().goal = route.goals[leg];
        result.legs.push_back({best.rate, static_cast<int>(measureRuns.size())});
        held = heldAfter(best.exactLeg.events, held);
        char line[200];
        std::snprintf(line, sizeof line,
                      "level %d leg %zu (%s): %.1f %% of %zu runs, %d holds and taps, %d frames; "
                      "%d candidates, %.1f s",
                      level, leg + 1, route.goals[leg].what.c_str(), 100.0 * best.rate,
                      measureRuns.size(), best.plan.changes(), best.exactLeg.frames, search.tried,
                      clock.getElapsedTime().asSeconds());
        log << line << std::endl;
    }
    result.complete = true;
    return result;
}

} // namespace gx::walkthrough
