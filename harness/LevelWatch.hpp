#pragma once

// What the tools and tests read of the running game: the ball, the keys still lying in the
// level, the doors, and how a level ends. Everything here only reads; nothing writes to the game.

#include "app/Game.hpp"
#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/Color.hpp>
#include <box2d/b2_math.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace gx {
class Player;
class Scene;
} // namespace gx

namespace gx::harness {

/// The level's one ball, or null when there is none (or more than one).
const Player* findPlayer(const Game& game);
Player* findPlayer(Game& game);

struct BallState {
    b2Vec2 position;
    b2Vec2 velocity;
};

/// The ball's body's position and velocity; nothing when there is no ball with a body.
std::optional<BallState> readBall(const Game& game);

/// A hash (64-bit FNV-1a) of the exact bits of the ball's body's position, velocity, angle and
/// angular velocity: equal on two builds only when their arithmetic agreed on the ball's path.
/// Nothing when there is no ball with a body.
std::optional<std::uint64_t> ballChecksum(const Game& game);

/// The objects of one kind in the current scene, in the order they were created.
template <typename T> std::vector<const T*> objectsOf(const Game& game) {
    std::vector<const T*> found;
    for (const auto& [id, object] : game.getInstanceManager().getObjects())
        if (const auto* typed = dynamic_cast<const T*>(object.get()))
            found.push_back(typed);
    std::sort(found.begin(), found.end(),
              [](const T* a, const T* b) { return a->getId() < b->getId(); });
    return found;
}

/// Whether the scene the game switches to next is a fresh instance of the current one: the
/// level restarts, by a death or Reset.
bool restartPending(const Game& game);

struct KeySeen {
    sf::Color color;
    b2Vec2 position;
};

/// A key the ball collected: where it lay and in which frame of the level it went.
struct Pickup {
    sf::Color color;
    b2Vec2 position;
    int frame;
};

enum class Outcome { Running, Died, Finished };

/// Follows one level frame by frame: the keys collected and in which order, the ball's path,
/// and how the level ended. A death restarts the level, and with it the keys and the path;
/// the deaths are counted.
class LevelWatch {
public:
    explicit LevelWatch(const Game& watched);

    /// To be called after every frame; `frame` counts from the level's first frame.
    Outcome afterFrame(int frame);

    /// Keys of the level at its (last) start.
    int keysAtStart = 0;
    std::vector<Pickup> pickups;
    std::vector<b2Vec2> path;
    int deaths = 0;
    int keysLeftAtFinish = -1;
    /// Doors still closed at the finish although no key of their colour was left.
    int closedDoorsAtFinish = -1;

private:
    void bind();
    std::map<int, KeySeen> keysPresent() const;
    bool colourCollected(const sf::Color& color) const;

    const Game& game;
    const Scene* scene = nullptr;
    std::map<int, KeySeen> keys;
};

} // namespace gx::harness
