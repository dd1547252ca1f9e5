/*
 * Reads the ball, keys and doors out of a running game and follows one level to its end. The ball
 * is looked up afresh on each call, so no pointer to it is kept between frames. Keys are kept as a
 * map by object id, and an id missing from the next frame's map is a pickup. A changed scene
 * pointer marks a restart, and the pending scene decides the frame's outcome, so the watch has to
 * be called after every frame.
 */
#include "harness/LevelWatch.hpp"

#include "levels/LevelRegistry.hpp"
#include "objects/ColoredKey.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "scene/Scene.hpp"

#include <box2d/b2_body.h>

#include <bit>

namespace gx::harness {

const Player* findPlayer(const Game& game) {
    const auto& named = game.getInstanceManager().findByName("Player");
    return named.size() == 1 ? dynamic_cast<const Player*>(*named.begin()) : nullptr;
}

Player* findPlayer(Game& game) {
    // The cast to const picks the overload above; without it this function would call itself
    // forever.
    return const_cast<Player*>(findPlayer(static_cast<const Game&>(game)));
}

std::optional<BallState> readBall(const Game& game) {
    const Player* player = findPlayer(game);
    const b2Body* body = player ? player->getBody() : nullptr;
    if (!body)
        return std::nullopt;
    return BallState{body->GetPosition(), body->GetLinearVelocity()};
}

std::optional<std::uint64_t> ballChecksum(const Game& game) {
    const Player* player = findPlayer(game);
    const b2Body* body = player ? player->getBody() : nullptr;
    if (!body)
        return std::nullopt;
    // The order of these values is part of the checksum: changing it would make recorded replays
    // drift at their first check.
    const float values[] = {
        body->GetPosition().x,       body->GetPosition().y, body->GetLinearVelocity().x,
        body->GetLinearVelocity().y, body->GetAngle(),      body->GetAngularVelocity()};
    std::uint64_t hash = 14695981039346656037ull;
    for (const float value : values) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int byte = 0; byte < 4; ++byte) {
            // Shifting takes the low byte first whatever the machine's byte order, so both kinds
            // of machine hash alike.
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

bool restartPending(const Game& game) {
    const Scene* pending = game.getPendingScene();
    const Scene* current = game.getScene();
    return sameLevel(pending, current);
}

LevelWatch::LevelWatch(const Game& watched) : game(watched) {
    bind();
}

Outcome LevelWatch::afterFrame(int frame) {
    // This has to come before the keys are compared: the old level's ids are gone from the new
    // scene, and each key left there would count as a pickup.
    if (game.getScene() != scene) {
        // The restart a death asked for has happened at the start of this frame.
        bind();
    }
    std::map<int, KeySeen> now = keysPresent();
    // With keys 4 and 7 before and only 7 now, key 4 is recorded where it was last seen.
    for (const auto& [id, seen] : keys)
        if (!now.count(id))
            pickups.push_back({seen.color, seen.position, frame});
    keys = std::move(now);
    if (auto ball = readBall(game))
        path.push_back(ball->position);

    if (!game.getPendingScene())
        return Outcome::Running;
    if (restartPending(game)) {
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

// The deaths are left alone here, so they add up over restarts.
void LevelWatch::bind() {
    scene = game.getScene();
    keys = keysPresent();
    keysAtStart = static_cast<int>(keys.size());
    pickups.clear();
    path.clear();
}

std::map<int, KeySeen> LevelWatch::keysPresent() const {
    std::map<int, KeySeen> present;
    for (const ColoredKey* key : objectsOf<ColoredKey>(game)) {
        const b2Body* body = key->getBody();
        const b2Vec2 where =
            body ? body->GetPosition() : b2Vec2(key->getPosition().x, key->getPosition().y);
        present[key->getId()] = {key->getColor(), where};
    }
    return present;
}

bool LevelWatch::colourCollected(const sf::Color& color) const {
    return std::none_of(keys.begin(), keys.end(),
                        [&](const auto& entry) { return entry.second.color == color; });
}

} // namespace gx::harness
