#pragma once

// A model of a person playing a route leg by leg, as the walkthrough tells it: each leg started
// a reaction time after the screen shows the leg before reached its goal, every press and
// release of the leg timed from then and off by a frame, and every frame as long as a real
// 60 fps window makes it.

#include "Search.hpp"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace gx::proof {

/// One key event of a leg, `at` frames after the leg's first frame (the frame after the one in
/// which the leg before reached its goal).
struct LegEvent {
    int at;
    bool press;
    sf::Keyboard::Key key;

    auto operator<=>(const LegEvent&) const = default;
};

struct PersonLeg {
    std::vector<LegEvent> events;
    /// Frames the leg took when played exactly, up to and including the one reaching its goal;
    /// 0 when not known (a leg being searched).
    int frames = 0;
    /// Where the leg ends: what the player sees there (`what`), and when the leg counts as done.
    Goal goal;
};

/// A level's route as key events per leg, in order; the last leg's goal is the exit.
struct PersonRoute {
    int level = 1;
    std::vector<PersonLeg> legs;
};

/// Splits a replay into the first `legs` goals of `goals` (all of them by default) by playing it
/// exactly (at the driver's step, from a fresh level): nothing when it misses one of them.
std::optional<PersonRoute> splitIntoLegs(harness::FrameDriver& driver, const Route& goals,
                                         const Replay& replay, int legs = -1);
/// The same with the goals of the autopilot's route of the level, routeOf(level).
std::optional<PersonRoute> splitIntoLegs(harness::FrameDriver& driver, int level,
                                         const Replay& replay, int legs = -1);

/// The legs a person route file marks, each goal from the line after its leg mark:
///
///     # leg K, <what the player sees>: frames A to B
///     # goal box X0 Y0 X1 Y1 [speed V] [keys N]
///
/// (the ball's centre in the box, in metres, no faster than V m/s, at least N of the level's
/// keys collected); the last leg's goal is the exit, and it has no goal line. An empty route
/// when the file marks no legs. Throws std::runtime_error naming the file and line for a leg
/// mark or goal line that does not read, a leg without its goal line, legs out of order or not
/// following on from each other, or a goal line after the last leg.
Route markedGoals(int level, std::istream& in, const std::string& name);

/// A replay file split into its legs by playing it exactly: those its leg marks give (the person
/// routes), or for a replay without any, the legs of routeOf(level). Nothing when it misses one
/// of their goals. Throws std::runtime_error as readReplayFile and markedGoals do, and when a leg
/// reaches its goal played exactly in another frame than its mark says.
std::optional<PersonRoute> readPersonRoute(harness::FrameDriver& driver, int level,
                                           const std::filesystem::path& path);

/// The route as a replay played exactly: each leg's events after the legs before, by the frames
/// they took. endFrame is the frame the exit is reached in.
Replay toReplay(const PersonRoute& route);

/// Frame times drawn from intervals measured on a real window, in seconds: a table of lines
/// "<microseconds> <how many>", as zorvane-frametimes --table writes it (FrameTimes60.txt, of a
/// 60 fps window, is the one the walkthrough's rates are measured with).
class FrameTimes {
public:
    /// Throws std::runtime_error naming the file when it holds no such table.
    explicit FrameTimes(const std::filesystem::path& table);
    float draw(std::mt19937_64& random) const;
    double mean() const;

private:
    /// Microseconds, and how many intervals up to and including each (cumulative).
    std::vector<std::int64_t> micros, upTo;
};

/// The table of a 60 fps window that the walkthrough's rates are measured with.
inline const std::filesystem::path MeasuredFrameTimes = ZORVANE_FRAME_TIMES;

struct PersonModel {
    /// A person starts each leg this many frames after the one in which the leg before reached
    /// its goal, drawn evenly per leg (9 to 15 frames of 1/60 s: 150 to 250 ms)...
    int reactionFrom = 9, reactionTo = 15;
    /// ...where its route, played exactly, has them start after reactionAssumed (200 ms): every
    /// event of the leg comes the difference later. Where the route's first event of the leg
    /// comes sooner than that, the person gives it at the reaction and the rest as much later.
    int reactionAssumed = 12;
    /// Each press and release is off by a whole number of frames drawn evenly from -mistake to
    /// +mistake; never before the leg's first frame.
    int mistake = 1;
    /// Frame times as this table draws them; without one, every frame is 1/60 s.
    const FrameTimes* frameTimes = nullptr;
    /// A tap of W (a press and release in one frame of the route) is released this many frames
    /// after its press: the jump counts at the press, the release only has to come after it.
    int tapFrames = 2;
    /// A leg is given up this many frames after the frames it took played exactly (or after the
    /// goal's frames, for a leg without a known length).
    int slack = 120;
    /// The legs before this one are played exactly (no mistakes, every frame 1/60 s): to measure
    /// a leg on its own, from the start the walkthrough shows it from.
    int exactBefore = 0;
};

/// How one run went: how many legs reached their goals in order (all of them when the exit was
/// reached), and whether the run ended in a death.
struct PersonRun {
    std::int32_t legsDone = 0;
    std::int32_t died = 0;
    /// Frames the last leg played took, up to the one reaching its goal if it did.
    std::int32_t lastLegFrames = 0;
    /// How close the last leg played came to its goal, in millimetres: its distance from
    /// the goal's region, 5 m more while keys were missing, and what it was too fast by.
    std::int32_t closest = 0;
};

/// One run of the first `legs` legs of the route from a fresh level, its mistakes and frame
/// times drawn from `seed` and `run`.
PersonRun playAsPerson(harness::FrameDriver& driver, const PersonRoute& route, int legs,
                       const PersonModel& model, std::uint64_t seed, std::uint64_t run);

/// The same run, calling `afterFrame` after every frame with the level's frame number, the keys
/// held and the leg being played (for the walkthrough's pictures).
struct HeldKeys {
    bool left = false, right = false, jump = false;
};
PersonRun playAsPerson(harness::FrameDriver& driver, const PersonRoute& route, int legs,
                       const PersonModel& model, std::uint64_t seed, std::uint64_t run,
                       const std::function<void(int frame, int leg, HeldKeys held)>& afterFrame);

/// Per leg: in how many runs it was tried (the legs before it reached their goals) and how
/// often it reached its goal.
struct LegRates {
    std::vector<int> tried, reached;
    int runs = 0;
    /// Runs that reached the end of the last leg played.
    int completed() const { return reached.empty() ? runs : reached.back(); }
};

LegRates ratesOf(const std::vector<PersonRun>& runs, int legs);

/// Runs of one route to play: which runs of `seed`, how many of its legs, with which model.
struct PersonJob {
    PersonRoute route;
    int legs = 0;
    PersonModel model;
    std::uint64_t seed = 1;
    std::vector<int> runs;
};

/// Plays person runs in a WorkerPool (in this process where there are no workers, as on
/// Windows), with the frame times given (none: every frame 1/60 s) for every model that asks for
/// real ones. Make it before this process opens any window or display connection.
class PersonPool {
public:
    PersonPool(int workers, std::optional<FrameTimes> frameTimes);

    int size() const { return pool.size(); }
    /// The table the runs draw from, for the models given to play() and rates().
    const FrameTimes* getFrameTimes() const { return frameTimes ? &*frameTimes : nullptr; }

    /// Each job's runs, one result each in order; the jobs are shared out between the workers.
    std::vector<std::vector<PersonRun>> play(const std::vector<PersonJob>& jobs);

    /// Runs 0 to runs - 1 of the first `legs` legs, spread over the workers.
    LegRates rates(const PersonRoute& route, int legs, const PersonModel& model, std::uint64_t seed,
                   int runs);

private:
    std::optional<FrameTimes> frameTimes;
    WorkerPool pool;
};

/// Taps of W closer together than this (100 ms) are more than a person can time.
inline constexpr int MinTapGap = 6;

/// Writes the route as a replay file that every replay reader plays: its events at the frames
/// of exact play, each leg's start marked by a comment line naming what the player sees at its
/// goal, with the goal on the line after it (readers skip comments; readPersonRoute reads them).
void writePersonRoute(std::ostream& out, const PersonRoute& route, const std::string& comment);

} // namespace gx::proof
