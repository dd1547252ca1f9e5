#include "BenchGame.hpp"

#include "app/Game.hpp"
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/Player.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <box2d/b2_body.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// Level 1's ball rolls along the top, flies down the first slope, bounces and comes to rest
// against the first locked key after about 110 frames. Level 2's rolls to the first step and
// rests against it after about 25.
constexpr LevelRun levelRuns[] = {
    {1, 2, 108},
    {2, 2, 22},
};

std::unique_ptr<gx::harness::FrameDriver> theDriver;
std::unique_ptr<sf::RenderTexture> theTarget;

/// Where the ball is, exactly.
struct BallState {
    float x, y, angle, vx, vy, spin;
    bool operator==(const BallState&) const = default;
};

struct Rehearsal {
    BallState warm;
    BallState end;
};

// What the game has been through; forgotten with the game.
std::map<int, Rehearsal> rehearsals;
bool moveRightHeld = false;

BallState ballState() {
    const b2Body& body = *player().getBody();
    return {body.GetPosition().x,       body.GetPosition().y,       body.GetAngle(),
            body.GetLinearVelocity().x, body.GetLinearVelocity().y, body.GetAngularVelocity()};
}

/// MoveRight goes down once, in two real frames of the first level entered, and stays held:
/// the input outlives scene switches. The second frame leaves no press pending.
void holdMoveRight(int levelNumber) {
    if (moveRightHeld)
        return;
    enterFreshLevel(levelNumber);
    driver().pressKey(sf::Keyboard::Key::Right);
    driver().frames(2, Step);
    moveRightHeld = true;
}

/// Real frames only; false if any of them changes the scene.
bool realFrames(int count) {
    gx::Game& game = driver().game();
    const gx::Scene* scene = game.getScene();
    for (int frame = 0; frame < count; ++frame) {
        driver().frame(Step);
        if (game.getPendingScene() || game.getScene() != scene)
            return false;
    }
    return true;
}

bool rehearse(const LevelRun& run) {
    const UndrawnFrames undrawn;
    enterFreshLevel(run.level);
    if (!realFrames(run.warmup))
        return false;
    Rehearsal rehearsal;
    rehearsal.warm = ballState();
    if (!realFrames(run.window))
        return false;
    rehearsal.end = ballState();
    rehearsals[run.level] = rehearsal;
    return true;
}

} // namespace

gx::harness::FrameDriver& driver() {
    // The player's window, shown: the whole-frame benchmarks pay what a player's frame pays.
    if (!theDriver)
        theDriver = std::make_unique<gx::harness::FrameDriver>(
            true, true, gx::harness::FrameDriver::Antialiasing::AsPlayer);
    return *theDriver;
}

sf::RenderTexture& offscreen() {
    if (!theTarget) {
        const sf::Vector2u size = driver().game().getWindow().getSize();
        theTarget = std::make_unique<sf::RenderTexture>();
        if (!gx::compat::resize(*theTarget, size))
            throw std::runtime_error("Cannot create the offscreen target.");
    }
    return *theTarget;
}

void shutdown() {
    theTarget.reset();
    theDriver.reset();
    rehearsals.clear();
    moveRightHeld = false;
}

UndrawnFrames::UndrawnFrames() {
    driver().setPresenting(false);
}

UndrawnFrames::~UndrawnFrames() {
    driver().setPresenting(true);
}

const LevelRun& levelRun(int level) {
    for (const LevelRun& run : levelRuns)
        if (run.level == level)
            return run;
    throw std::invalid_argument("There are two levels.");
}

void enterFreshLevel(int level) {
    gx::Game& game = driver().game();
    game.switchScene(gx::makeLevel(game, level));
}

bool startRun(int levelNumber, const char** error) {
    const LevelRun& run = levelRun(levelNumber);
    holdMoveRight(levelNumber);
    if (!rehearsals.count(levelNumber) && !rehearse(run)) {
        *error = "the scene changes within the measured frames";
        return false;
    }
    enterFreshLevel(levelNumber);
    for (int frame = 0; frame < run.warmup; ++frame)
        level().update(Step);
    if (!(ballState() == rehearsals.at(levelNumber).warm)) {
        *error = "a fresh level did not replay to the same state";
        return false;
    }
    return true;
}

bool endRun(int levelNumber, const char** error) {
    if (!(ballState() == rehearsals.at(levelNumber).end)) {
        *error = "the measured frames did not follow the real game";
        return false;
    }
    return true;
}

gx::SceneLevel& level() {
    return *gx::currentLevel(driver().game());
}

gx::Player& player() {
    return *gx::harness::findPlayer(driver().game());
}

} // namespace bench
