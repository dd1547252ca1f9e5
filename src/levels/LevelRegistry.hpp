#pragma once

#include "levels/LevelFactories.hpp"

#include <memory>

namespace gx {

class Game;
class Scene;
class SceneLevel;

// The one place that knows the game's levels: how many there are, how to make each and which
// one a scene is. Levels are numbered from 1 in the order the game plays them; the exit of the
// last leads back to the first. Everything that chooses or recognises a level asks here.

/// How many levels the game has.
int levelCount();

/// A fresh, not yet entered instance of level `number`; throws std::out_of_range for a number
/// outside 1 to levelCount().
std::unique_ptr<SceneLevel> makeLevel(Game& game, int number);

/// The number of the game's level that the scene is, or 0 for null or any other scene.
int levelNumber(const Scene* scene);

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
