#pragma once

#include "physics/ObjectWorld.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

namespace gx {
class Player;
class SceneLevel;
} // namespace gx

namespace gx::harness {
class FrameDriver;
}

namespace bench {

/// The one real game of the benchmark process, driven through the frame seam with the default
/// controls bound, in a shown window with the player's antialiasing. Created on first use;
/// destroyed by shutdown() before the program ends.
gx::harness::FrameDriver& driver();
/// An offscreen target of the window's size, for the draw benchmarks.
sf::RenderTexture& offscreen();
void shutdown();

constexpr float Step = 1.0f / 60.0f;
// The level's own solver iterations: the floors step their worlds as the level does.
constexpr int VelocityIterations = gx::ObjectWorld::VelocityIterations;
constexpr int PositionIterations = gx::ObjectWorld::PositionIterations;

/// How a level is run for steady frames: entered fresh, advanced `warmup` frames with the ball
/// rolling under MoveRight, then `window` frames are measured before it is entered fresh again.
/// The windows end when the ball has come to rest against an obstacle, and no frame in them
/// reaches a death zone, an exit or a restart.
struct LevelRun {
    int level;
    int warmup;
    int window;
};

const LevelRun& levelRun(int level);

/// Real frames that are neither drawn nor shown while it lives: drawing only reads the scene, so
/// the game ends up exactly where drawn frames would take it, without paying the renderer for
/// frames nobody measures.
class UndrawnFrames {
public:
    UndrawnFrames();
    ~UndrawnFrames();
    UndrawnFrames(const UndrawnFrames&) = delete;
    UndrawnFrames& operator=(const UndrawnFrames&) = delete;
};

/// The immediate switch into a fresh instance of level 1 or 2: onExit, clear, onEnter.
void enterFreshLevel(int level);

/// Enters the level fresh with MoveRight held and runs the warm-up as scene updates, which is
/// all that a frame without new input does to the level's state. The first run of a level
/// rehearses the warm-up and the window with real frames through the FrameDriver and records
/// the ball's state at both ends; every later run must reach exactly the same states, or the
/// measured frames would not be comparable. On failure it returns false with the reason in
/// *error.
bool startRun(int level, const char** error);
/// After the window's frames: checks the ball against the rehearsal's state at the window's end.
bool endRun(int level, const char** error);

/// The current scene as a level; it is one whenever a run has started.
gx::SceneLevel& level();
gx::Player& player();

} // namespace bench
