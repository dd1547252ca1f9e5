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

namespace gx::autoplay {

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

// --- Worker processes ------------------------------------------------------------------------
// The pipes carry plain bytes: a job is the level, the goal's numbers, the prefix and the leg
// (one byte per move); an answer is a TrialResult.

TrialPool::TrialPool(int count, float givenStep)
    : step(givenStep), batch(count > 1 ? count : 1), workers(count, givenStep) {}

TrialPool::~TrialPool() = default;

harness::FrameDriver& TrialPool::localDriver() {
    if (!local) {
        local = std::make_unique<harness::FrameDriver>();
        // Trials are never looked at: they run undrawn, which changes nothing in the game.
        local->setPresenting(false);
        local->setStep(step);
    }
    return *local;
}

std::vector<TrialResult> TrialPool::run(int level, const Moves& prefix,
                                        const std::vector<Moves>& legs, const Goal& goal) {
    if (workers.size() > 0)
        return workers.run(level, prefix, legs, goal);
    std::vector<TrialResult> results(legs.size());
    for (std::size_t i = 0; i < legs.size(); ++i)
        results[i] = playTrial(localDriver(), level, prefix, legs[i], goal);
    return results;
}

Moves TrialPool::resolve(int level, const Moves& moves) {
    if (workers.size() > 0)
        return workers.resolve(level, moves);
    Moves played;
    playTrial(localDriver(), level, moves, {}, Goal{}, &played);
    return played;
}

} // namespace gx::autoplay
