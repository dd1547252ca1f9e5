#include "Trials.hpp"

#include "levels/LevelRegistry.hpp"
#include "objects/ColoredKey.hpp"
#include "scene/SceneLevel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace gx::proof {

float Box::distance(b2Vec2 p) const {
    const float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
    const float dy = std::max({y0 - p.y, 0.0f, p.y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

void startLevel(harness::FrameDriver& driver, int level) {
    Game& game = driver.game();
    // A switch the game has already decided on (a death's restart) happens in the next frame;
    // let it, so that the new level is not replaced again at once.
    if (game.getPendingScene())
        driver.frame();
    game.setScene(makeLevel(game, level));
}

namespace {

/// A leg that has not come closer for this many frames is given up.
constexpr int PatienceFrames = 150;

int keysPresent(const Game& game) {
    return static_cast<int>(harness::objectsOf<ColoredKey>(game).size());
}

} // namespace

TrialResult playTrial(harness::FrameDriver& driver, int level, const Moves& prefix,
                      const Moves& leg, const Goal& goal, Moves* played) {
    startLevel(driver, level);
    const Game& game = driver.game();
    const int keysAtStart = keysPresent(game);
    // Whatever the last trial left held is let go in the first frame.
    releaseAll(driver);
    Move before;
    Hopper hopper;
    const auto play = [&](const Move& intended) {
        const Move move = hopper.resolve(intended);
        queueMove(driver, before, move);
        before = move;
        if (played)
            played->push_back(move);
        driver.frame();
        if (const auto ball = readBall(game))
            hopper.observe(ball->velocity.y);
    };
    for (const Move& move : prefix)
        play(move);
    TrialResult result;
    if (auto ball = readBall(game))
        result.prefixEnd = ball->position;

    int lastProgress = 0;
    for (const Move& move : leg) {
        play(move);
        ++result.frames;
        if (harness::restartPending(game)) {
            result.died = true;
            break;
        }
        if (goal.exit && game.getPendingScene()) {
            result.reached = true;
            break;
        }
        const auto ball = readBall(game);
        if (!ball)
            break;
        result.end = ball->position;
        const bool keysDone = keysAtStart - keysPresent(game) >= goal.keys;
        const float distance = goal.region.distance(ball->position);
        // Getting close without the keys counts for less than getting there with them.
        const float measure = keysDone ? distance : distance + 5.0f;
        if (measure < result.closest - 0.1f)
            lastProgress = result.frames;
        result.closest = std::min(result.closest, measure);
        if (!goal.exit && keysDone && distance == 0.0f &&
            ball->velocity.Length() <= goal.maxSpeed) {
            result.reached = true;
            break;
        }
        if (result.frames - lastProgress > PatienceFrames)
            break;
    }
    return result;
}

// --- Trials in the worker pool ------------------------------------------------------------
// A job is the level, the goal's numbers, whether the moves played are wanted, the prefix and the
// leg (one byte a move); an answer is the TrialResult and, if wanted, the moves played.

namespace {

void putMoves(Message& out, const Moves& moves) {
    out.put(static_cast<std::uint32_t>(moves.size()));
    for (const Move& m : moves)
        out.put(static_cast<std::uint8_t>((m.dir + 1) | (m.jump ? 4 : 0) | (m.hop ? 8 : 0)));
}

Moves getMoves(Message& in) {
    Moves moves(in.get<std::uint32_t>());
    for (Move& m : moves) {
        const auto bits = in.get<std::uint8_t>();
        m = {static_cast<std::int8_t>((bits & 3) - 1), (bits & 4) != 0, (bits & 8) != 0};
    }
    return moves;
}

Message trialJob(int level, const Goal& goal, bool wantPlayed, const Moves& prefix,
                 const Moves& leg) {
    Message job;
    job.put(std::int32_t{level}).put(goal.region).put(std::int32_t{goal.keys}).put(goal.maxSpeed);
    job.put(goal.exit).put(std::int32_t{goal.frames}).put(wantPlayed);
    putMoves(job, prefix);
    putMoves(job, leg);
    return job;
}

void serveTrial(harness::FrameDriver& driver, Message& job, Message& answer) {
    const int level = job.get<std::int32_t>();
    Goal goal;
    goal.region = job.get<Box>();
    goal.keys = job.get<std::int32_t>();
    goal.maxSpeed = job.get<float>();
    goal.exit = job.get<bool>();
    goal.frames = job.get<std::int32_t>();
    const bool wantPlayed = job.get<bool>();
    const Moves prefix = getMoves(job);
    const Moves leg = getMoves(job);
    Moves played;
    answer.put(playTrial(driver, level, prefix, leg, goal, wantPlayed ? &played : nullptr));
    putMoves(answer, played);
}

} // namespace

TrialPool::TrialPool(int workers, float step) : pool(workers, step, "search", serveTrial) {}

std::vector<TrialResult> TrialPool::run(int level, const Moves& prefix,
                                        const std::vector<Moves>& legs, const Goal& goal) {
    std::vector<Message> jobs;
    for (const Moves& leg : legs)
        jobs.push_back(trialJob(level, goal, false, prefix, leg));
    std::vector<TrialResult> results;
    for (Message& answer : pool.run(jobs))
        results.push_back(answer.get<TrialResult>());
    return results;
}

Moves TrialPool::resolve(int level, const Moves& moves) {
    std::vector<Message> answers = pool.run({trialJob(level, Goal{}, true, moves, {})});
    answers.front().get<TrialResult>();
    return getMoves(answers.front());
}

} // namespace gx::proof
