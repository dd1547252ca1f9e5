#pragma once

#include "levels/LevelFactories.hpp"

#include <memory>

namespace gx {

class Game;
class GameObject;
class Scene;
class SceneLevel;

// The one place that knows the game's levels: how many there are, how to make each, their
// tables, which one a scene is and where an exit leads. Levels are numbered from 1 in the order
// the game plays them; each level's exit names the next (LevelFinish<T>), and the last leads back
// to the first. Everything outside the levels that chooses or recognises one asks here.

/// How many levels the game has.
int levelCount();

/// A fresh, not yet entered instance of level `number`; throws std::out_of_range for a number
/// outside 1 to levelCount().
std::unique_ptr<SceneLevel> makeLevel(Game& game, int number);

/// The number of the game's level that the scene is, or 0 for null or any other scene.
int levelNumber(const Scene* scene);

/// Whether two scenes are the same level: the same level of the game, or two instances of one
/// scene class that is none of the game's (a test's own level). False when either is null.
bool sameLevel(const Scene* a, const Scene* b);

/// The number of the level that the object, a level's exit, leads to; 0 for any other object.
int exitTarget(const GameObject* object);

/// The tables of level `number`; throws std::out_of_range like makeLevel.
const LevelContent& levelContent(int number);

/// What a level holds right after it was built, and the box its boundary encloses, all worked
/// out from its tables.
struct LevelFacts {
    int number;
    LevelCounts counts;
    LevelBounds bounds;
};

/// The facts of level `number`; throws std::out_of_range like makeLevel.
const LevelFacts& levelFacts(int number);

} // namespace gx
