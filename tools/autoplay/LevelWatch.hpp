#pragma once

// What the autopilot and the replay test read of the running game: the ball, the keys still
// lying in the level and the doors. Everything here only reads; nothing writes to the game.
//
// Header-only: the autopilot and the replay test share it.

#include "app/Game.hpp"
#include "objects/ColoredKey.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/Scene.hpp"

#include <SFML/Graphics/Color.hpp>
#include <box2d/b2_body.h>

#include <algorithm>
#include <map>
#include <optional>
#include <typeinfo>
#include <vector>

namespace gx::autoplay {

struct BallState {
    b2Vec2 position;
    b2Vec2 velocity;
};

inline std::optional<BallState> readBall(const Game& game) {
    const auto& players = game.getInstanceManager().findByName("Player");
    if (players.empty())
        return std::nullopt;
    const auto* player = static_cast<const Player*>(*players.begin());
    const b2Body* body = player->getBody();
    if (!body)
        return std::nullopt;
    return BallState{body->GetPosition(), body->GetLinearVelocity()};
}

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
    explicit LevelWatch(const Game& game) : game(game) { bind(); }

    /// To be called after every frame; `frame` counts from the level's first frame.
    Outcome afterFrame(int frame) {
        if (game.getScene() != scene) {
            // The restart a death asked for has happened at the start of this frame.
            bind();
        }
        std::map<int, KeySeen> now = keysPresent();
        for (const auto& [id, seen] : keys)
            if (!now.count(id))
                pickups.push_back({seen.color, seen.position, frame});
        keys = std::move(now);
        if (auto ball = readBall(game))
            path.push_back(ball->position);

        const Scene* pending = game.getPendingScene();
        if (!pending)
            return Outcome::Running;
        if (typeid(*pending) == typeid(*scene)) {
            ++deaths;
            return Outcome::Died;
        }
        // The level's objects are still there in this frame: the next one switches levels.
        keysLeftAtFinish = static_cast<int>(keys.size());
        closedDoorsAtFinish = 0;
        for (const SimpleDoor* door : objectsOf<SimpleDoor>(game))
            if (!door->isOpen() && colourCollected(door->getColor()))
                ++closedDoorsAtFinish;
        return Outcome::Finished;
    }

    /// Keys of the level at its (last) start.
    int keysAtStart = 0;
    std::vector<Pickup> pickups;
    std::vector<b2Vec2> path;
    int deaths = 0;
    int keysLeftAtFinish = -1;
    /// Doors still closed at the finish although no key of their colour was left.
    int closedDoorsAtFinish = -1;

private:
    void bind() {
        scene = game.getScene();
        keys = keysPresent();
        keysAtStart = static_cast<int>(keys.size());
        pickups.clear();
        path.clear();
    }

    std::map<int, KeySeen> keysPresent() const {
        std::map<int, KeySeen> present;
        for (const ColoredKey* key : objectsOf<ColoredKey>(game)) {
            const b2Body* body = key->getBody();
            const b2Vec2 where =
                body ? body->GetPosition() : b2Vec2(key->getPosition().x, key->getPosition().y);
            present[key->getId()] = {key->getColor(), where};
        }
        return present;
    }

    bool colourCollected(const sf::Color& color) const {
        return std::none_of(keys.begin(), keys.end(),
                            [&](const auto& entry) { return entry.second.color == color; });
    }

    const Game& game;
    const Scene* scene = nullptr;
    std::map<int, KeySeen> keys;
};

} // namespace gx::autoplay
