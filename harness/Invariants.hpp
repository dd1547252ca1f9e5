#pragma once

#include <box2d/b2_math.h>

#include <optional>
#include <string>
#include <vector>

class b2World;

namespace gx {
class Game;
struct LevelFacts;
} // namespace gx

namespace gx::harness {

/// The game's state checks, run after a frame. Each returns one line per broken rule, empty
/// when everything holds; none of them changes the game.

/// No body of the world has a non-finite position, angle or velocity.
std::vector<std::string> checkBodiesFinite(const b2World& world);
/// The ball exists, has a body, and its centre stays inside the level's boundary by at least its
/// radius (less Box2D's usual contact overlap).
std::vector<std::string> checkBallInside(const Game& game, const LevelFacts& level);
/// The registry's containers agree: every registered object sits in the depth order exactly
/// once under its own depth, every named registered object is in the name index, everything
/// either container points at is owned, and no creation is left queued after the frame.
/// The camera follows the registered ball.
std::vector<std::string> checkRegistry(const Game& game);
/// The level as it is right after being built: its object, body and joint counts.
std::vector<std::string> checkFreshLevel(const Game& game, const LevelFacts& level);

/// Where the ball's centre was on its way through one frame: after the previous frame, after
/// the frame's first physics step (the ball takes its body's position in its update, which runs
/// between the two steps) and after the frame.
struct BallPath {
    b2Vec2 before;
    b2Vec2 between;
    b2Vec2 after;
};

/// The path of the ball through the frame just run; none before the ball's first frame, after
/// a scene switch, or when a switch is pending (a reset skips the ball's update).
class BallTracker {
public:
    /// To be called after every frame (and once before the first).
    std::optional<BallPath> afterFrame(const Game& game);

private:
    /// Object ids are never reused, unlike the addresses of a fresh level's objects.
    int ballId = -1;
    b2Vec2 last{0.0f, 0.0f};
};

/// The ball's centre crossed no edge of the level geometry along the path: a centre that
/// crosses an edge has gone through it.
std::vector<std::string> checkNoTunnelling(const Game& game, const BallPath& path);

/// Every check above, after every frame of one game: what the soak and the hostile tests judge
/// the game by.
class FrameChecks {
public:
    /// Call once when a level has been entered outside a frame, and after every frame; `fresh`
    /// when the scene changed since the last call, so that the level must be as freshly built.
    /// One line per broken rule, empty when everything holds.
    std::vector<std::string> afterFrame(const Game& game, bool fresh);

private:
    BallTracker tracker;
};

} // namespace gx::harness
