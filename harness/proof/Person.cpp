/*
 * Turns recorded play into legs, replays them with a person's lateness and scatter, and counts how
 * often each leg is reached. A route comes from a replay file, whose marks are checked against
 * exact play, and is cut into legs whose events count from the leg's first frame. Each run then
 * schedules one leg at a time, feeds the due keys to the driver before each frame, and stops at a
 * death or a missed goal. The pool carries the same runs to worker processes as messages, and
 * since a run's random stream depends on nothing but the seed and the run number, the split
 * between workers does not change the results.
 */
#include "Person.hpp"

#include "RouteWatch.hpp"
#include "objects/ColoredKey.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace gx::proof {

namespace {

/// A whole number from 0 to n - 1. Drawn from the generator's raw output rather than through a
/// standard distribution, whose results differ between standard libraries: the rates a seed
/// gives are the same on every system.
std::uint64_t below(std::mt19937_64& random, std::uint64_t n) {
    // Each call takes one raw value from the generator, so adding, dropping or reordering calls
    // changes what a seed gives. n must not be 0. The remainder slightly favours small numbers,
    // which does not show for an n tiny beside 2^64.
    return random() % n;
}

int keysLeft(const Game& game) {
    return static_cast<int>(harness::objectsOf<ColoredKey>(game).size());
}

// One key event due in a run, with its frame counted from the start of the run rather than of the
// leg.
struct Scheduled {
    int frame;
    /// The order within a frame: as the leg lists them, legs in order.
    int order;
    bool press;
    sf::Keyboard::Key key;
};

/// The leg's events as a person plays them (as the route has them when `exact`): started a
/// reaction time late, each off by -mistake to +mistake frames, none before the leg's first
/// frame, a tap released tapFrames after its press, and every key's events kept in their order
/// (a release never comes before the press it follows).
std::vector<Scheduled> personTimes(const PersonLeg& leg, int legStart, int orderFrom,
                                   const PersonModel& model, bool exact, std::mt19937_64& random) {
    std::vector<Scheduled> out;
    // The frame of each key's latest event so far, counted from the start of the leg.
    std::map<sf::Keyboard::Key, int> lastOfKey;
    // The number of possible offsets: a mistake of 2 gives 5, and the draw 0 to 4 less 2 gives -2
    // to +2. The mistake must not be negative, or the cast makes a huge span.
    const auto span = static_cast<std::uint64_t>(2 * model.mistake + 1);
    // Drawn once per leg, for exact legs as well, so the reaction uses up a random number even
    // where it is not applied. If reactionTo lies below reactionFrom, the result is reactionFrom.
    const int reaction =
        model.reactionFrom +
        static_cast<int>(below(
            random,
            static_cast<std::uint64_t>(std::max(0, model.reactionTo - model.reactionFrom) + 1)));
    // The whole leg comes that much later than the route assumes, and its first event never
    // sooner than the reaction: a route that has it sooner asks for more than a person can do.
    const int shift =
        reaction -
        (leg.events.empty() ? 0 : std::min(leg.events.front().at, model.reactionAssumed));
    // Suppose the reaction drawn is 15 and the assumed one 12. A first event at 20 gives a shift
    // of 15 - 12 = 3 and moves to 23; a first event at 5 gives a shift of 15 - 5 = 10 and moves to
    // 15. The scatter comes on top of that.
    for (std::size_t i = 0; i < leg.events.size(); ++i) {
        const LegEvent& e = leg.events[i];
        // A tap is a press and a release of one key next to each other in the same frame, the form
        // appendEvents gives a jump. Scattered separately, the two would often collapse into no
        // hold at all or stretch into a long one.
        const bool tapRelease = !e.press && i > 0 && leg.events[i - 1].press &&
                                leg.events[i - 1].key == e.key && leg.events[i - 1].at == e.at;
        int at;
        if (tapRelease) {
            // Let go before the next press of the key, in case the leg asks for one sooner.
            int hold = model.tapFrames;
            for (std::size_t j = i + 1; j < leg.events.size(); ++j)
                if (leg.events[j].key == e.key) {
                    // With a hold of 6 frames and the key's next event 4 frames after this tap,
                    // the hold shrinks to 4.
                    hold = std::min(hold, leg.events[j].at - e.at);
                    break;
                }
            // The entry before this one is the tap's press, already shifted and scattered, so the
            // hold is measured from where the press really landed. This branch comes before the
            // exact one, so taps in an exact leg are held too.
            at = out.back().frame - legStart + hold;
        } else if (exact) {
            at = e.at;
        } else {
            const int off = static_cast<int>(below(random, span)) - model.mistake;
            at = std::max(0, e.at + shift + off);
        }
        // Scatter can move an event ahead of an earlier one of the same key. It is then put in the
        // same frame as that one, where the order number still plays them in sequence.
        if (const auto last = lastOfKey.find(e.key); last != lastOfKey.end())
            at = std::max(at, last->second);
        lastOfKey[e.key] = at;
        out.push_back({legStart + at, orderFrom + static_cast<int>(i), e.press, e.key});
    }
    return out;
}

// The keys count from the start of the level, not of the leg, so a goal's key number includes
// those collected on earlier legs. For an exit, a pending scene counts unless it is the restart
// that follows a death.
bool reachedGoal(const Game& game, const Goal& goal, int keysAtStart) {
    if (goal.exit)
        return game.getPendingScene() != nullptr && !harness::restartPending(game);
    const auto ball = readBall(game);
    return ball && goal.region.contains(ball->position) &&
           ball->velocity.Length() <= goal.maxSpeed && keysAtStart - keysLeft(game) >= goal.keys;
}

/// How far the ball is from the goal, in metres: its distance from the region, 5 m more while
/// keys are missing, and what it is too fast by. 0 only at the goal.
float distanceFrom(const Game& game, const Goal& goal, int keysAtStart) {
    const auto ball = readBall(game);
    if (!ball)
        return 1e6f;
    // The exit has no speed limit to keep. Elsewhere each m/s over the limit weighs as much as a
    // metre, which makes the sum a measure for comparing runs rather than a true length.
    const float tooFast =
        goal.exit ? 0.0f : std::max(0.0f, ball->velocity.Length() - goal.maxSpeed);
    return goal.region.distance(ball->position) +
           (keysAtStart - keysLeft(game) < goal.keys ? 5.0f : 0.0f) + tooFast;
}

} // namespace

// --- Frame times -----------------------------------------------------------------------------

FrameTimes::FrameTimes(const std::filesystem::path& table) {
    // A file that cannot be opened yields no lines, so it ends in the same exception as an empty
    // table.
    std::ifstream in(table);
    std::int64_t total = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::int64_t us = 0, count = 0;
        if (line.empty() || line[0] == '#')
            continue;
        if (!(words >> us >> count) || us <= 0 || count <= 0)
            throw std::runtime_error(table.string() + ": not a table of frame times: " + line);
        // Running totals make the draw a search: the rows "16000 3" and "17000 1" give upTo 3 and
        // 4. Counts of 0 are refused above, so the totals rise from row to row.
        total += count;
        micros.push_back(us);
        upTo.push_back(total);
    }
    if (micros.empty())
        throw std::runtime_error(table.string() + ": holds no frame times");
}

float FrameTimes::draw(std::mt19937_64& random) const {
    const auto n =
        static_cast<std::int64_t>(below(random, static_cast<std::uint64_t>(upTo.back())));
    // Finds the first total above n. With totals 3 and 4, n from 0 to 2 picks the first row and 3
    // the second, a chance of 3 in 4 against 1 in 4. As n is below the last total, the search
    // cannot run off the end.
    const auto at = std::upper_bound(upTo.begin(), upTo.end(), n) - upTo.begin();
    return static_cast<float>(micros[static_cast<std::size_t>(at)]) * 1e-6f;
}

double FrameTimes::mean() const {
    double sum = 0.0;
    std::int64_t before = 0;
    for (std::size_t i = 0; i < micros.size(); ++i) {
        // The difference of neighbouring totals gives back the row's own count. For 16000 three
        // times and 17000 once the mean is 65000 / 4 = 16250 microseconds, returned as 0.01625 s.
        sum += static_cast<double>(micros[i]) * static_cast<double>(upTo[i] - before);
        before = upTo[i];
    }
    return sum / static_cast<double>(upTo.back()) * 1e-6;
}

// --- Routes as legs --------------------------------------------------------------------------

namespace {

/// The text of a float that reads back as the same float.
std::string exactText(float value) {
    char text[32];
    // to_chars writes the shortest digits that restore the value, ignores the locale and adds no
    // terminating zero, so the end must come from the returned pointer.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// Throws with "name:number: what: line". Being noreturn, it lets the parsing code go on after a
// call as if the check had passed.
[[noreturn]] void badLine(const std::string& name, int number, const std::string& what,
                          const std::string& line) {
    throw std::runtime_error(name + ":" + std::to_string(number) + ": " + what + ": " + line);
}

/// A number of the goal line, all of the word.
template <typename T> bool readNumber(const std::string& word, T& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && ptr == end;
}

/// "goal box X0 Y0 X1 Y1 [speed V] [keys N]" after the "# ", into `goal`: false when it does not
/// read.
bool readGoalLine(const std::string& text, Goal& goal) {
    std::istringstream words(text);
    std::string word, box;
    if (!(words >> word >> box) || word != "goal" || box != "box")
        return false;
    float corners[4];
    // from_chars also accepts "inf" and "nan", which would make a region that cannot be compared,
    // hence the check for finite values.
    for (float& c : corners)
        if (!(words >> word) || !readNumber(word, c) || !std::isfinite(c))
            return false;
    goal.region = {corners[0], corners[1], corners[2], corners[3]};
    // Equal corners pass, so a region may shrink to a line or a point.
    if (goal.region.x0 > goal.region.x1 || goal.region.y0 > goal.region.y1)
        return false;
    bool speed = false, keys = false;
    // The options come in word and value pairs, speed before keys and each at most once; a repeat,
    // another order or an unknown word fails. An option left out leaves the goal's field as it
    // was.
    while (words >> word) {
        std::string value;
        if (!(words >> value))
            return false;
        if (word == "speed" && !speed && !keys) {
            speed = true;
            if (!readNumber(value, goal.maxSpeed) || !(goal.maxSpeed >= 0.0f) ||
                !std::isfinite(goal.maxSpeed))
                return false;
        } else if (word == "keys" && !keys) {
            keys = true;
            if (!readNumber(value, goal.keys) || goal.keys < 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

struct LegMark {
    Goal goal;
    // Both ends are inclusive and count from the start of the run, so frames 0 to 59 make a leg of
    // 60 frames.
    int first = 0, last = 0;
    /// The line of its goal, 0 when it has none.
    int goalLine = 0;
};

} // namespace

// Reads the leg and goal marks out of a route file's comment lines. goalDue is set from a leg mark
// until the next line, which must be the goal line unless the leg is the last. A file without leg
// marks gives a route without goals, which readPersonRoute takes as unmarked.
Route markedGoals(int level, std::istream& in, const std::string& name) {
    std::vector<LegMark> marks;
    bool goalDue = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // The file is opened in binary mode, so the carriage return of a Windows line end arrives
        // here and would spoil the last number of a mark.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string legWord = "# leg ";
        const std::string goalWord = "# goal ";
        if (line.rfind(legWord, 0) == 0) {
            if (goalDue)
                badLine(name, number, "the leg before has no goal line", line);
            LegMark mark;
            const auto comma = line.find(", ");
            // Searching the comma from the front and the frames from the back leaves the
            // description free to contain either. "# leg 2, top ledge, left: frames 60 to 119"
            // reads as leg 2, "top ledge, left", frames 60 to 119.
            const auto frames = line.rfind(": frames ");
            std::size_t k = 0;
            if (comma == std::string::npos || frames == std::string::npos || frames < comma ||
                !readNumber(line.substr(legWord.size(), comma - legWord.size()), k))
                badLine(name, number, "not a leg mark", line);
            // 9 is the length of ": frames ". Trailing text after the last number makes the
            // extraction into rest succeed, and so refuses the line.
            std::istringstream range(line.substr(frames + 9));
            std::string to, rest;
            if (!(range >> mark.first >> to >> mark.last) || to != "to" || range >> rest ||
                mark.first > mark.last)
                badLine(name, number, "not a leg mark", line);
            // Legs are numbered from 1 without gaps, which ties a mark's number to its index in
            // the route.
            if (k != marks.size() + 1)
                badLine(name, number, "leg " + std::to_string(marks.size() + 1) + " is due", line);
            if (marks.empty() && mark.first != 0)
                badLine(name, number, "the first leg does not start at frame 0", line);
            // The marks must cover the run without gap or overlap: after a leg that ends in frame
            // 59 the next starts at 60.
            if (!marks.empty() && mark.first != marks.back().last + 1)
                badLine(name, number, "the leg does not start after the leg before", line);
            mark.goal.what = line.substr(comma + 2, frames - comma - 2);
            mark.goal.frames = mark.last - mark.first + 1;
            marks.push_back(std::move(mark));
            goalDue = true;
        } else if (line.rfind(goalWord, 0) == 0) {
            if (!goalDue)
                badLine(name, number, "a goal line that follows no leg mark", line);
            // Drops only the "# ", since readGoalLine checks the word "goal" itself.
            if (!readGoalLine(line.substr(2), marks.back().goal))
                badLine(name, number,
                        "not a goal line (goal box X0 Y0 X1 Y1 [speed V] [keys N], x0 <= x1, "
                        "y0 <= y1)",
                        line);
            marks.back().goalLine = number;
            goalDue = false;
        } else if (goalDue) {
            // The leg mark just read is the last leg's: its goal is the exit. A leg mark after
            // this one says otherwise.
            marks.back().goal.exit = true;
            goalDue = false;
        }
    }
    // The last leg, whether a goal line followed it or not, is the exit.
    if (!marks.empty()) {
        // The goal's own line number was kept for this message, because the reader already stands
        // at the end of the file.
        if (marks.back().goalLine > 0)
            badLine(name, marks.back().goalLine,
                    "the last leg's goal is the exit, which has no goal line", "# goal ...");
        marks.back().goal.exit = true;
    }
    Route route{level, {}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // A leg was taken for the exit when no goal line followed its mark. Finding another leg
        // behind it shows that its goal line is absent.
        if (marks[i].goal.exit && i + 1 < marks.size())
            badLine(name, number, "leg " + std::to_string(i + 1) + " has no goal line",
                    "# leg " + std::to_string(i + 1));
        route.goals.push_back(marks[i].goal);
    }
    return route;
}

// Reads the file twice, once for its key events and once for the marks in its comments. Without
// marks the level's own route supplies the goals. Returns nothing when exact play dies or does not
// reach every goal, and throws when the marks themselves do not fit.
std::optional<PersonRoute> readPersonRoute(harness::FrameDriver& driver, int level,
                                           const std::filesystem::path& path) {
    const Replay replay = harness::readReplayFile(path);
    std::ifstream in(path, std::ios::binary);
    const Route marked = markedGoals(level, in, path.string());
    if (marked.goals.empty())
        return splitIntoLegs(driver, level, replay);
    auto route = splitIntoLegs(driver, marked, replay);
    if (!route)
        return route;
    // Compares each marked last frame with the one exact play gives. A leg marked 0 to 59 that
    // reaches its goal in frame 57 throws, so edited events cannot keep outdated marks.
    int first = 0;
    for (std::size_t leg = 0; leg < route->legs.size(); ++leg) {
        const int last = first + route->legs[leg].frames - 1;
        const Goal& goal = marked.goals[leg];
        if (first + goal.frames - 1 != last)
            throw std::runtime_error(
                path.string() + ": leg " + std::to_string(leg + 1) + " is marked as frames " +
                std::to_string(first) + " to " + std::to_string(first + goal.frames - 1) +
                ", but played exactly it reaches its goal in frame " + std::to_string(last));
        first = last + 1;
    }
    return route;
}

std::optional<PersonRoute> splitIntoLegs(harness::FrameDriver& driver, int level,
                                         const Replay& replay, int legs) {
    return splitIntoLegs(driver, routeOf(level), replay, legs);
}

std::optional<PersonRoute> splitIntoLegs(harness::FrameDriver& driver, const Route& all,
                                         const Replay& replay, int legs) {
    const int level = all.level;
    // The level has to be started before the watches are built, since both are given the driver's
    // game.
    startLevel(driver, level);
    LevelWatch watch(driver.game());
    Route goals = all;
    // A negative number of legs, or one beyond the route's length, keeps the whole route.
    if (legs >= 0 && legs < static_cast<int>(goals.goals.size()))
        goals.goals.resize(static_cast<std::size_t>(legs));
    RouteWatch route(goals, driver.game());
    bool died = false;
    harness::playReplay(driver, replay, watch, [&](int frame, Outcome outcome) {
        died = died || outcome == Outcome::Died;
        route.afterFrame(frame, outcome, watch);
        return !route.complete() && !died;
    });
    // A death in the very frame that completes the route still refuses it.
    if (!route.complete() || died)
        return std::nullopt;
    PersonRoute split{level, {}};
    int start = 0;
    // Runs on across the legs, so each event goes to the first leg that ends in or after its
    // frame. This needs events in frame order. With leg ends 59 and 119, an event in frame 60
    // becomes frame 0 of the second leg; events after the last end are dropped.
    std::size_t next = 0;
    for (const RouteWatch::LegEnd& end : route.getLegEnds()) {
        PersonLeg leg;
        for (; next < replay.events.size() && replay.events[next].frame <= end.frame; ++next) {
            const ReplayEvent& e = replay.events[next];
            leg.events.push_back({e.frame - start, e.press, e.key});
        }
        leg.frames = end.frame - start + 1;
        // The leg is not yet added, so the size is its index.
        leg.goal = goals.goals[split.legs.size()];
        split.legs.push_back(std::move(leg));
        start = end.frame + 1;
    }
    return split;
}

// Undoes the split by adding each leg's start to its events. Legs of 60 and 45 frames end the
// replay in frame 104, the last one played.
Replay toReplay(const PersonRoute& route) {
    Replay replay;
    int start = 0;
    for (const PersonLeg& leg : route.legs) {
        for (const LegEvent& e : leg.events)
            replay.events.push_back({start + e.at, e.press, e.key});
        start += leg.frames;
    }
    replay.endFrame = start - 1;
    return replay;
}

// Writes the form that markedGoals reads back. A comment line must not begin with "leg " or "goal
// ", since behind the "# " it would be read as a mark.
void writePersonRoute(std::ostream& out, const PersonRoute& route, const std::string& comment) {
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);)
        out << "# " << line << '\n';
    int start = 0;
    for (std::size_t i = 0; i < route.legs.size(); ++i) {
        const PersonLeg& leg = route.legs[i];
        const Goal& goal = leg.goal;
        out << "# leg " << i + 1 << ", " << goal.what << ": frames " << start << " to "
            << start + leg.frames - 1 << '\n';
        // The last leg gets no goal line, because markedGoals refuses one there. A route cut short
        // therefore reads back with its last leg as the exit.
        if (i + 1 < route.legs.size()) {
            const Box& b = goal.region;
            out << "# goal box " << exactText(b.x0) << ' ' << exactText(b.y0) << ' '
                << exactText(b.x1) << ' ' << exactText(b.y1);
            // The speed goes before the keys, the only order readGoalLine accepts.
            if (goal.maxSpeed != NoSpeedLimit)
                out << " speed " << exactText(goal.maxSpeed);
            if (goal.keys > 0)
                out << " keys " << goal.keys;
            out << '\n';
        }
        for (const LegEvent& e : leg.events)
            out << start + e.at << (e.press ? " press " : " release ") << harness::keyName(e.key)
                << '\n';
        start += leg.frames;
    }
    out << start - 1 << " end\n";
}

// --- Runs ------------------------------------------------------------------------------------

PersonRun playAsPerson(harness::FrameDriver& driver, const PersonRoute& route, int legs,
                       const PersonModel& model, std::uint64_t seed, std::uint64_t run) {
    return playAsPerson(driver, route, legs, model, seed, run, {});
}

PersonRun playAsPerson(harness::FrameDriver& driver, const PersonRoute& route, int legs,
                       const PersonModel& model, std::uint64_t seed, std::uint64_t run,
                       const std::function<void(int, int, HeldKeys)>& afterFrame) {
    // seed_seq keeps 32 bits of each value, so both numbers are passed in halves. Every run gets
    // its own stream and can be repeated alone, in any process.
    std::seed_seq seeds{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                        static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(run >> 32)};
    std::mt19937_64 random(seeds);
    legs = std::min(legs, static_cast<int>(route.legs.size()));

    startLevel(driver, route.level);
    Game& game = driver.game();
    const int keysAtStart = keysLeft(game);
    // The driver serves one run after another, and keys still down from the last one would steer
    // this one.
    releaseAll(driver);
    // Kept across legs: a goal reached early leaves events of its leg waiting, such as the release
    // of a held key, and they are still played in the next leg.
    std::vector<Scheduled> pending;
    HeldKeys held;
    int frame = 0;
    int order = 0;
    PersonRun result;
    for (int leg = 0; leg < legs; ++leg) {
        const PersonLeg& events = route.legs[static_cast<std::size_t>(leg)];
        const Goal& goal = events.goal;
        const bool exact = leg < model.exactBefore;
        for (const Scheduled& s : personTimes(events, frame, order, model, exact, random))
            pending.push_back(s);
        // Later legs get higher numbers, so in a shared frame the events left from an earlier leg
        // come first.
        order += static_cast<int>(events.events.size());
        // Scatter can swap events of different keys, and leftovers mix with the new leg's events.
        // The feeding loop below stops at the first event not yet due, so it needs them sorted.
        std::sort(pending.begin(), pending.end(), [](const Scheduled& a, const Scheduled& b) {
            return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
        });
        const int legStartFrame = frame;
        // A leg recorded at 60 frames with a slack of 30 may take 90. A leg without a length of
        // its own uses its goal's.
        const int limit = (events.frames > 0 ? events.frames : goal.frames) + model.slack;
        bool reached = false;
        float closest = 1e6f;
        // frame advances together with f after each pass, so when the loop ends it is already the
        // first frame of the next leg.
        for (int f = 0; f < limit && !reached; ++f, ++frame) {
            std::size_t fed = 0;
            for (; fed < pending.size() && pending[fed].frame <= frame; ++fed) {
                const Scheduled& s = pending[fed];
                s.press ? driver.pressKey(s.key) : driver.releaseKey(s.key);
                bool& down = s.key == sf::Keyboard::Key::A   ? held.left
                             : s.key == sf::Keyboard::Key::D ? held.right
                                                             : held.jump;
                down = s.press;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(fed));
            // Drawn frame times come from the same generator as the scatter, so the length of one
            // leg also affects the scatter of the next. Exact legs keep the fixed step, without
            // which the recorded keys would not give the recorded path.
            driver.frame(model.frameTimes && !exact ? model.frameTimes->draw(random)
                                                    : harness::FrameDriver::DefaultStep);
            if (afterFrame)
                afterFrame(frame, leg, held);

            // Checked before the goal, so a frame that brings a restart counts as a death. This
            // return skips the loop's increment, hence the frame + 1 in the leg's length.
            if (harness::restartPending(game)) {
                result.died = 1;
                result.lastLegFrames = frame + 1 - legStartFrame;
                result.closest = static_cast<std::int32_t>(std::min(closest, 1e6f) * 1000.0f);
                return result;
            }
            reached = reachedGoal(game, goal, keysAtStart);
            closest = reached ? 0.0f : std::min(closest, distanceFrom(game, goal, keysAtStart));
        }
        result.lastLegFrames = frame - legStartFrame;
        // Stored in thousandths, so 1.25 becomes 1250. The cap of 1e6 keeps the product at 1e9,
        // within 32 bits.
        result.closest = static_cast<std::int32_t>(std::min(closest, 1e6f) * 1000.0f);
        if (!reached)
            return result;
        ++result.legsDone;
    }
    return result;
}

LegRates ratesOf(const std::vector<PersonRun>& runs, int legs) {
    LegRates rates;
    rates.runs = static_cast<int>(runs.size());
    rates.tried.assign(static_cast<std::size_t>(legs), 0);
    rates.reached.assign(static_cast<std::size_t>(legs), 0);
    // A run tries the legs it finished and the one it stopped in. With 3 legs and legsDone 1, the
    // first counts as tried and reached, the second as tried, the third not at all.
    for (const PersonRun& r : runs)
        for (int leg = 0; leg < legs && leg <= r.legsDone; ++leg) {
            ++rates.tried[static_cast<std::size_t>(leg)];
            if (leg < r.legsDone)
                ++rates.reached[static_cast<std::size_t>(leg)];
        }
    return rates;
}

// --- Runs in the worker pool -----------------------------------------------------------------
// A job is the route, the model and the runs to play; an answer is one PersonRun per run. The
// frame times are the pool's own, read before its workers were forked.

namespace {

// The fields have no names in the message, so order and types must match readPersonJob exactly; a
// field added here has to be added there in the same place. The goal's description is not sent.
Message personJob(const PersonJob& job) {
    Message out;
    const PersonModel& m = job.model;
    out.put(std::int32_t{job.route.level}).put(std::int32_t{job.legs}).put(std::int32_t{m.mistake});
    // A pointer means nothing in another process, so only whether frame times are wanted is sent.
    out.put(m.frameTimes != nullptr).put(std::int32_t{m.tapFrames}).put(std::int32_t{m.slack});
    out.put(std::int32_t{m.exactBefore}).put(std::int32_t{m.reactionFrom});
    out.put(std::int32_t{m.reactionTo}).put(std::int32_t{m.reactionAssumed}).put(job.seed);
    out.put(static_cast<std::uint32_t>(job.route.legs.size()));
    for (const PersonLeg& leg : job.route.legs) {
        const Goal& g = leg.goal;
        out.put(g.region).put(std::int32_t{g.keys}).put(g.maxSpeed).put(g.exit);
        out.put(std::int32_t{g.frames});
        out.put(std::int32_t{leg.frames}).put(static_cast<std::uint32_t>(leg.events.size()));
        for (const LegEvent& e : leg.events)
            out.put(e);
    }
    out.put(static_cast<std::uint32_t>(job.runs.size()));
    for (const int r : job.runs)
        out.put(std::int32_t{r});
    return out;
}

PersonJob readPersonJob(Message& in, const FrameTimes* frameTimes) {
    PersonJob job;
    job.route.level = in.get<std::int32_t>();
    job.legs = in.get<std::int32_t>();
    job.model.mistake = in.get<std::int32_t>();
    // Points to the worker's own table, whichever one the job's model named. If the pool was built
    // without a table, the run falls back to the fixed step.
    job.model.frameTimes = in.get<bool>() ? frameTimes : nullptr;
    job.model.tapFrames = in.get<std::int32_t>();
    job.model.slack = in.get<std::int32_t>();
    job.model.exactBefore = in.get<std::int32_t>();
    job.model.reactionFrom = in.get<std::int32_t>();
    job.model.reactionTo = in.get<std::int32_t>();
    job.model.reactionAssumed = in.get<std::int32_t>();
    job.seed = in.get<std::uint64_t>();
    job.route.legs.resize(in.get<std::uint32_t>());
    for (PersonLeg& leg : job.route.legs) {
        Goal& g = leg.goal;
        g.region = in.get<Box>();
        g.keys = in.get<std::int32_t>();
        g.maxSpeed = in.get<float>();
        g.exit = in.get<bool>();
        g.frames = in.get<std::int32_t>();
        leg.frames = in.get<std::int32_t>();
        leg.events.resize(in.get<std::uint32_t>());
        for (LegEvent& e : leg.events)
            e = in.get<LegEvent>();
    }
    job.runs.resize(in.get<std::uint32_t>());
    for (int& r : job.runs)
        r = in.get<std::int32_t>();
    return job;
}

} // namespace

PersonPool::PersonPool(int workers, std::optional<FrameTimes> times)
    : frameTimes(std::move(times)),
      pool(workers, harness::FrameDriver::DefaultStep, "person model",
           [this](harness::FrameDriver& driver, Message& in, Message& answer) {
               // Runs in the worker, on the copy of frameTimes it got when it was forked.
               const PersonJob job = readPersonJob(in, frameTimes ? &*frameTimes : nullptr);
               for (const int r : job.runs)
                   answer.put(playAsPerson(driver, job.route, job.legs, job.model, job.seed,
                                           static_cast<std::uint64_t>(r)));
           }) {}

// Results keep the order of the request: results[j][r] is run jobs[j].runs[r].
std::vector<std::vector<PersonRun>> PersonPool::play(const std::vector<PersonJob>& jobs) {
    std::vector<Message> messages;
    for (const PersonJob& job : jobs)
        messages.push_back(personJob(job));
    std::vector<Message> answers = pool.run(messages);
    std::vector<std::vector<PersonRun>> results(jobs.size());
    // The answer carries no count, so exactly as many runs are taken out as the job asked for.
    for (std::size_t j = 0; j < jobs.size(); ++j)
        for (std::size_t r = 0; r < jobs[j].runs.size(); ++r)
            results[j].push_back(answers[j].get<PersonRun>());
    return results;
}

LegRates PersonPool::rates(const PersonRoute& route, int legs, const PersonModel& model,
                           std::uint64_t seed, int runs) {
    // One job per worker, even shares.
    const int n = size();
    std::vector<PersonJob> jobs;
    for (int w = 0, from = 0; w < n; ++w) {
        // The first runs % n workers take one more: 10 runs on 4 workers make shares of 3, 3, 2
        // and 2, numbered 0-2, 3-5, 6-7 and 8-9. The numbers cover 0 to runs - 1 however many
        // workers there are, so the rates do not depend on the pool's size.
        const int share = runs / n + (w < runs % n ? 1 : 0);
        PersonJob job{route, legs, model, seed, {}};
        for (int r = from; r < from + share; ++r)
            job.runs.push_back(r);
        from += share;
        jobs.push_back(std::move(job));
    }
    std::vector<PersonRun> all;
    for (const auto& part : play(jobs))
        all.insert(all.end(), part.begin(), part.end());
    return ratesOf(all, legs);
}

} // namespace gx::proof
