#include "levels/LevelFactories.hpp"

#include "app/SfmlCompat.hpp"
#include "objects/BouncePad.hpp"
#include "objects/Camera.hpp"
#include "objects/DeathZone.hpp"
#include "objects/Environment.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "objects/SimpleKey.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/Transform.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace gx {

namespace {

// What one row of each kind adds to a fresh level. Keep these beside the place() functions
// below: they are the reason for every number.
constexpr LevelCounts PerOutline{1, 1, 0};
constexpr LevelCounts PerBouncePad{1, 2, 1}; // the plate and its static base, one joint
constexpr LevelCounts PerDeathZone{1, 1, 0};
constexpr LevelCounts PerLockedKey{4, 4, 0}; // two doors, the key and the roof
constexpr LevelCounts PerKey{1, 1, 0};
constexpr LevelCounts PerDoor{1, 1, 0};
// The ObjectWorld and the KeyController (no bodies), the ball and the camera, and the exit.
constexpr LevelCounts EveryLevel{5, 2, 0};

void addRows(LevelCounts& total, std::size_t rows, LevelCounts each) {
    total.objects += rows * each.objects;
    total.bodies += static_cast<int>(rows) * each.bodies;
    total.joints += static_cast<int>(rows) * each.joints;
}

/// The frame of a locked-key group: its baseline's centre at (x, y), turned by rotation degrees.
sf::Transform groupFrame(float x, float y, float rotation) {
    sf::Transform t;
    t.translate({x, y});
    compat::rotate(t, rotation);
    return t;
}

} // namespace

LevelCounts countsOf(const LevelContent& level) {
    LevelCounts total = EveryLevel;
    addRows(total, level.outlines.size(), PerOutline);
    addRows(total, level.bouncePads.size(), PerBouncePad);
    addRows(total, level.deathZones.size(), PerDeathZone);
    addRows(total, level.lockedKeys.size(), PerLockedKey);
    addRows(total, level.keys.size(), PerKey);
    addRows(total, level.doors.size(), PerDoor);
    return total;
}

LevelBounds boundsOf(const LevelContent& level) {
    LevelBounds bounds{0.0f, 0.0f};
    for (const OutlineRow& outline : level.outlines) {
        if (outline.visible)
            continue;
        for (std::size_t i = 0; i < outline.count; ++i) {
            bounds.width = std::max(bounds.width, outline.points[i].x);
            bounds.height = std::max(bounds.height, outline.points[i].y);
        }
    }
    return bounds;
}

LevelPoint lockedKeyPosition(const LockedKeyRow& row) {
    const sf::Vector2f key = groupFrame(row.x, row.y, row.rotation).transformPoint({0.0f, 1.0f});
    return {key.x, key.y};
}

std::vector<KeyPlace> keysOf(const LevelContent& level) {
    std::vector<KeyPlace> found;
    for (const LockedKeyRow& row : level.lockedKeys)
        found.push_back({row.keyColor, lockedKeyPosition(row)});
    for (const KeyRow& row : level.keys)
        found.push_back({row.color, {row.x, row.y}});
    return found;
}

KeyPlace keyOf(const LevelContent& level, Rgba color, int nth) {
    for (const KeyPlace& key : keysOf(level))
        if (key.color == color && nth-- == 0)
            return key;
    throw std::out_of_range("The level has no such key.");
}

void place(InstanceManager& objects, const OutlineRow& row) {
    std::vector<b2Vec2> points;
    points.reserve(row.count);
    for (std::size_t i = 0; i < row.count; ++i)
        points.emplace_back(row.points[i].x, row.points[i].y);
    auto* piece = objects.create<Environment>(0.0f, 0.0f, 0.0f, std::move(points), row.closed);
    piece->setVisible(row.visible);
}

void place(InstanceManager& objects, const BouncePadRow& row) {
    objects.create<BouncePad>(row.x, row.y, row.rotation, row.width, row.height, row.travel,
                              row.maxMotorForce, row.motorSpeed);
}

void place(InstanceManager& objects, const DeathZoneRow& row) {
    objects.create<DeathZone>(row.x, row.y, 0.0f, row.width, row.height);
}

void place(InstanceManager& objects, const KeyRow& row) {
    auto* key = objects.create<SimpleKey>(row.x, row.y, row.rotation, row.color.toColor());
    if (row.mirrored)
        key->setScale({-1.0f, 1.0f});
}

void place(InstanceManager& objects, const DoorRow& row) {
    objects.create<SimpleDoor>(row.x, row.y, row.rotation, row.color.toColor());
}

void place(InstanceManager& objects, const LockedKeyRow& row) {
    createLockedKey(objects, row.x, row.y, row.rotation, row.width, row.height, row.overhang,
                    row.keyColor.toColor(), row.doorColor.toColor(), row.turnKey);
}

void createLockedKey(InstanceManager& objects, float x, float y, float rotation, float width,
                     float height, float overhang, const sf::Color& keyColor,
                     const sf::Color& doorColor, bool turnKey) {
    const float half = width * 0.5f;
    const sf::Transform t = groupFrame(x, y, rotation);

    // The doors are 0.16 m thick and 2 m tall, centred on their positions: standing on the
    // group's baseline with their outer faces at +-half.
    const sf::Vector2f leftDoor = t.transformPoint({0.08f - half, 1.0f});
    const sf::Vector2f rightDoor = t.transformPoint({half - 0.08f, 1.0f});
    const sf::Vector2f key = t.transformPoint({0.0f, 1.0f});
    objects.create<SimpleDoor>(leftDoor.x, leftDoor.y, rotation, doorColor);
    objects.create<SimpleDoor>(rightDoor.x, rightDoor.y, rotation, doorColor);
    objects.create<SimpleKey>(key.x, key.y, turnKey ? rotation - 90.0f : rotation, keyColor);

    // The roof's slopes pass through the doors' outer top corners (+-half, 2) up to the apex
    // and run on beyond the doors by the overhang. The slope is height / half, worked out with
    // plain arithmetic: the C libraries' tan and atan2 differ in their last bits between
    // systems, and the roof would move with them.
    const float top = height + 2.0f;
    const float reach = half + overhang;
    const float low = top - height * reach / half;
    std::vector<b2Vec2> roof = {toB2(t.transformPoint({-reach, low})),
                                toB2(t.transformPoint({0.0f, top})),
                                toB2(t.transformPoint({reach, low}))};
    objects.create<Environment>(0.0f, 0.0f, 0.0f, std::move(roof), false);
}

Player* createPlayerAndCamera(InstanceManager& objects, float x, float y) {
    auto* player = objects.create<Player>(x, y, 0.0f);
    objects.create<Camera>(0.0f, 0.0f, 0.0f)->follow(player);
    return player;
}

} // namespace gx
