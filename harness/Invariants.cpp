/*
 * Checks a running game after a frame and describes each broken rule in a line of text; an empty
 * list means that none was found. FrameChecks runs the checks in turn: the physics bodies, the
 * ball's place, the object registry, the counts of a fresh level and last the ball's path. The
 * checks read the game and do not change it. The path check compares two frames, so BallTracker
 * carries the ball's id and position from one call to the next.
 */
#include "harness/Invariants.hpp"

#include "harness/LevelWatch.hpp"

#include "app/Game.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/Camera.hpp"
#include "objects/Environment.hpp"
#include "objects/Player.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <sstream>
#include <unordered_map>

namespace gx::harness {

namespace {

// A ball pressed hard into a wall overlaps it by a few Box2D linear slops (0.005 m); a ball
// that has gone through is metres away. A tenth of a metre tells the two apart.
constexpr float ContactOverlap = 0.1f;

bool finite(b2Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

std::string describe(const GameObject& object) {
    std::ostringstream out;
    out << "object " << object.getId();
    if (!object.getName().empty())
        out << " '" << object.getName() << "'";
    out << " (depth " << object.getDepth() << ")";
    return out.str();
}

/// Twice the signed area of the triangle a, b, c: positive when c lies left of a to b.
float turn(b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return b2Cross(b - a, c - a);
}

/// Whether the segments p-q and a-b cross, each passing strictly between the other's ends.
bool cross(b2Vec2 p, b2Vec2 q, b2Vec2 a, b2Vec2 b) {
    // Each pair holds the sides on which one segment's ends lie of the other's line. For p (0,-1),
    // q (0,1), a (-1,0), b (1,0) they are -2, 2 and 2, -2: the signs differ in both pairs, so the
    // segments cross. A zero, from an end that just touches or a ball that did not move, counts as
    // no crossing.
    const float d1 = turn(a, b, p), d2 = turn(a, b, q);
    const float d3 = turn(p, q, a), d4 = turn(p, q, b);
    return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
           ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

} // namespace

// The index is the place in Box2D's body list, which puts new bodies at the head, so 0 is the body
// created last.
std::vector<std::string> checkBodiesFinite(const b2World& world) {
    std::vector<std::string> failures;
    int index = 0;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++index) {
        if (finite(body->GetPosition()) && std::isfinite(body->GetAngle()) &&
            finite(body->GetLinearVelocity()) && std::isfinite(body->GetAngularVelocity()))
            continue;
        std::ostringstream out;
        out << "body " << index << " is not finite: position (" << body->GetPosition().x << ", "
            << body->GetPosition().y << "), angle " << body->GetAngle() << ", velocity ("
            << body->GetLinearVelocity().x << ", " << body->GetLinearVelocity().y << ")";
        failures.push_back(out.str());
    }
    return failures;
}

std::vector<std::string> checkBallInside(const Game& game, const LevelFacts& level) {
    const Player* player = findPlayer(game);
    if (!player || !player->getBody())
        return {"level " + std::to_string(level.number) + " has no ball with a body"};
    const b2Vec2 p = player->getBody()->GetPosition();
    // The ball's centre may come this close to the boundary. Were the radius 0.5, the limit would
    // be 0.4 m, leaving 0.1 m for contact overlap.
    const float margin = Player::Radius - ContactOverlap;
    // Written as a test for being inside, so that a NaN position, which fails every comparison, is
    // reported too.
    if (p.x >= margin && p.x <= level.bounds.width - margin && p.y >= margin &&
        p.y <= level.bounds.height - margin)
        return {};
    std::ostringstream out;
    out << "ball at (" << p.x << ", " << p.y << ") is outside level " << level.number << "'s "
        << level.bounds.width << " x " << level.bounds.height << " boundary";
    return {out.str()};
}

std::vector<std::string> checkRegistry(const Game& game) {
    const InstanceManager& registry = game.getInstanceManager();
    const auto& objects = registry.getObjects();
    std::vector<std::string> failures;
    // Owned means that the entry under the object's own id holds this very pointer; another object
    // with the same id does not pass.
    const auto owned = [&objects](const GameObject* object) {
        auto entry = objects.find(object->getId());
        return entry != objects.end() && entry->second.get() == object;
    };

    // Counts how often each owned object stands in the depth order, for the check further down
    // that a registered one is there exactly once.
    std::unordered_map<const GameObject*, int> timesInOrder;
    for (const auto& [depth, object] : registry.getDepthOrder()) {
        if (!owned(object)) {
            failures.push_back("the depth order holds an object the registry does not own");
            continue;
        }
        ++timesInOrder[object];
        // The key is the depth the object was filed under. It differs from the object's own when
        // the depth changed without the entry being moved.
        if (depth != object->getDepth() || !object->isRegistered())
            failures.push_back(describe(*object) + " is in the depth order under depth " +
                               std::to_string(depth) +
                               (object->isRegistered() ? "" : " though not registered"));
    }
    // This goes from the index to the objects; the loop below goes from the objects to the index,
    // so both stray and missing entries show up.
    for (const auto& [name, set] : registry.getNameIndex())
        for (const GameObject* object : set)
            if (!owned(object) || object->getName() != name)
                failures.push_back("the name index holds a stray object under '" + name + "'");
    for (const auto& [id, object] : objects) {
        if (id != object->getId())
            failures.push_back(describe(*object) + " is owned under id " + std::to_string(id));
        // An object may be owned but not registered; it then needs no place in the depth order or
        // the name index.
        if (!object->isRegistered())
            continue;
        const int times = timesInOrder.count(object.get()) ? timesInOrder[object.get()] : 0;
        if (times != 1)
            failures.push_back(describe(*object) + " is in the depth order " +
                               std::to_string(times) + " times");
        if (!object->getName().empty() &&
            !registry.findByName(object->getName()).count(object.get()))
            failures.push_back(describe(*object) + " is missing from the name index");
    }
    // Objects created during a frame must have joined the registry by its end.
    if (registry.getPendingAdditionCount() != 0)
        failures.push_back(std::to_string(registry.getPendingAdditionCount()) +
                           " creations are still queued after the frame");

    // No camera, several, or one of another type all end as null and give the same message. With
    // neither a ball nor a followed object the two sides are equal, and checkBallInside reports
    // the missing ball.
    const auto& cameras = registry.findByName("Camera");
    const auto* camera =
        cameras.size() == 1 ? dynamic_cast<const Camera*>(*cameras.begin()) : nullptr;
    if (!camera || camera->getFollowed() != findPlayer(game))
        failures.push_back("the camera does not follow the level's one ball");
    return failures;
}

// The counts must match exactly, so this holds only for a level that play has not yet changed.
std::vector<std::string> checkFreshLevel(const Game& game, const LevelFacts& level) {
    std::vector<std::string> failures;
    const std::string which = "fresh level " + std::to_string(level.number);
    const std::size_t objects = game.getInstanceManager().getObjects().size();
    if (objects != level.counts.objects)
        failures.push_back(which + " has " + std::to_string(objects) + " objects, expected " +
                           std::to_string(level.counts.objects));
    // A null scene, a scene of another type and a level without a world all lead to the one
    // message below.
    const auto* scene = dynamic_cast<const SceneLevel*>(game.getScene());
    const b2World* world = scene ? scene->getWorld() : nullptr;
    if (!world) {
        failures.push_back(which + " has no physics world");
        return failures;
    }
    if (world->GetBodyCount() != level.counts.bodies)
        failures.push_back(which + "'s world has " + std::to_string(world->GetBodyCount()) +
                           " bodies, expected " + std::to_string(level.counts.bodies));
    if (world->GetJointCount() != level.counts.joints)
        failures.push_back(which + "'s world has " + std::to_string(world->GetJointCount()) +
                           " joints, expected " + std::to_string(level.counts.joints));
    return failures;
}

} // namespace gx::harness

namespace gx::harness {

// Gives the ball's path over the last frame, or nothing when there is no earlier position of the
// same ball to start from. Call it after every frame, or the path spans several.
std::optional<BallPath> BallTracker::afterFrame(const Game& game) {
    const Player* player = findPlayer(game);
    if (!player || !player->getBody()) {
        // Forgets the ball, so that the next one found starts afresh and is not joined to the old
        // position.
        ballId = -1;
        return std::nullopt;
    }
    const b2Vec2 now = player->getBody()->GetPosition();
    // A new id means another ball, and a pending scene means that the level is about to be
    // replaced; neither gives a path to judge.
    const bool tracked = ballId == player->getId() && !game.getPendingScene();
    // Must be built before the position is stored below, since it starts at the previous one.
    const BallPath path{last, toB2(player->getPosition()), now};
    ballId = player->getId();
    last = now;
    if (!tracked)
        return std::nullopt;
    return path;
}

// Tests both legs of the path, before to between and between to after, against every edge of the
// level's pieces. The straight line from before to after could miss an edge that the ball crossed
// on the way.
std::vector<std::string> checkNoTunnelling(const Game& game, const BallPath& path) {
    std::vector<std::string> failures;
    for (const auto& [id, object] : game.getInstanceManager().getObjects()) {
        const auto* piece = dynamic_cast<const Environment*>(object.get());
        if (!piece)
            continue;
        const b2ChainShape& chain = piece->getChain();
        // A chain's children are its single edges: one of 5 vertices has 4.
        for (int32 i = 0; i < chain.GetChildCount(); ++i) {
            b2EdgeShape edge;
            chain.GetChildEdge(&edge, i);
            const b2Vec2 a = edge.m_vertex1, b = edge.m_vertex2;
            if (!cross(path.before, path.between, a, b) && !cross(path.between, path.after, a, b))
                continue;
            std::ostringstream out;
            out << "the ball went from (" << path.before.x << ", " << path.before.y << ") by ("
                << path.between.x << ", " << path.between.y << ") to (" << path.after.x << ", "
                << path.after.y << ") through the edge (" << a.x << ", " << a.y << ") - (" << b.x
                << ", " << b.y << ") of " << describe(*piece);
            failures.push_back(out.str());
        }
    }
    return failures;
}

} // namespace gx::harness

namespace gx::harness {

// Run once after each frame. Pass fresh only for a level just built, as the exact counts are
// checked then.
std::vector<std::string> FrameChecks::afterFrame(const Game& game, bool fresh) {
    const int number = levelNumber(game.getScene());
    if (number == 0)
        return {"the current scene is not one of the game's levels"};
    const LevelFacts& level = levelFacts(number);
    // The cast is unchecked and relies on levelNumber giving a number other than 0 only for a
    // SceneLevel.
    const auto* scene = static_cast<const SceneLevel*>(game.getScene());
    std::vector<std::string> found;
    const auto add = [&found](std::vector<std::string> more) {
        found.insert(found.end(), more.begin(), more.end());
    };
    if (scene->getWorld())
        add(checkBodiesFinite(*scene->getWorld()));
    add(checkBallInside(game, level));
    add(checkRegistry(game));
    if (fresh)
        add(checkFreshLevel(game, level));
    // The tracker is asked even when earlier checks failed, so that its stored position stays one
    // frame old.
    if (const auto path = tracker.afterFrame(game))
        add(checkNoTunnelling(game, *path));
    return found;
}

} // namespace gx::harness
