#pragma once

#include <SFML/Graphics/Color.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gx {

class InstanceManager;
class ObjectWorld;
class Player;

// Level data is written as tables of rows in level metres (origin at the lower-left corner,
// y up) and degrees, in the order the level creates them. The functions below place one row.

struct LevelPoint {
    float x, y;
};

struct Rgba {
    std::uint8_t r, g, b, a;
    sf::Color toColor() const { return sf::Color(r, g, b, a); }
    bool operator==(const Rgba&) const = default;
};

namespace palette {
constexpr Rgba Magenta{255, 0, 255, 255};
constexpr Rgba Cyan{0, 255, 255, 255};
constexpr Rgba LightBlue{128, 128, 255, 255};
constexpr Rgba Green{10, 255, 10, 255};
constexpr Rgba Red{255, 0, 0, 255};
} // namespace palette

/// A piece of static geometry: its points in level coordinates, in order.
struct OutlineRow {
    const LevelPoint* points;
    std::size_t count;
    bool closed;
    /// The level boundary collides but is never drawn.
    bool visible;
};

struct BouncePadRow {
    float x, y, rotation;
    float width, height, travel, maxMotorForce, motorSpeed;
};

struct DeathZoneRow {
    float x, y;
    float width, height;
};

struct KeyRow {
    float x, y, rotation;
    Rgba color;
    /// Drawn mirrored along the key's own x axis; the body is unchanged.
    bool mirrored;
};

struct DoorRow {
    float x, y, rotation;
    Rgba color;
};

struct LockedKeyRow {
    float x, y, rotation;
    float width, height, overhang;
    Rgba keyColor, doorColor;
    /// The key is turned by -90 degrees against its doors.
    bool turnKey;
};

/// Everything a level places, as its tables. Each level creates the rows in an order of its own
/// (the order gives the objects their ids and their turn among equal depths).
struct LevelContent {
    /// Width and height in pixels.
    sf::Vector2i size;
    LevelPoint playerStart;
    std::span<const OutlineRow> outlines;
    std::span<const BouncePadRow> bouncePads;
    std::span<const DeathZoneRow> deathZones;
    std::span<const LockedKeyRow> lockedKeys;
    std::span<const KeyRow> keys;
    std::span<const DoorRow> doors;
    LevelPoint exit;
};

/// What a freshly built level holds, worked out from its tables: objects in the registry, and
/// bodies and joints in its world.
struct LevelCounts {
    std::size_t objects;
    int bodies;
    int joints;
};
LevelCounts countsOf(const LevelContent& level);

/// The box the level's boundary encloses, in metres from the lower-left corner: the extent of
/// its invisible outlines.
struct LevelBounds {
    float width, height;
};
LevelBounds boundsOf(const LevelContent& level);

/// Where a key lies when the level starts, whether on its own or locked between doors.
struct KeyPlace {
    Rgba color;
    LevelPoint position;
};
/// Every key of the level, plain keys and locked ones, in no particular order.
std::vector<KeyPlace> keysOf(const LevelContent& level);
/// The nth key (from 0, in the order of keysOf) of a colour; throws std::out_of_range if there
/// is none.
KeyPlace keyOf(const LevelContent& level, Rgba color, int nth = 0);

void place(InstanceManager& objects, const OutlineRow& row);
void place(InstanceManager& objects, const BouncePadRow& row);
void place(InstanceManager& objects, const DeathZoneRow& row);
void place(InstanceManager& objects, const KeyRow& row);
void place(InstanceManager& objects, const DoorRow& row);
void place(InstanceManager& objects, const LockedKeyRow& row);

template <typename Row> void placeAll(InstanceManager& objects, std::span<const Row> rows) {
    for (const Row& row : rows)
        place(objects, row);
}

/// A key of one colour between two doors of another under a roof, so that the key is reached
/// only through the doors: the left door, the right door, the key, then the roof, the whole
/// group turned by rotation degrees about (x, y). Needs width > 0.
void createLockedKey(InstanceManager& objects, float x, float y, float rotation, float width,
                     float height, float overhang, const sf::Color& keyColor,
                     const sf::Color& doorColor, bool turnKey = false);

/// Where the key of a locked-key group lies: centred between its doors, 1 m above the group's
/// baseline, turned with the group.
LevelPoint lockedKeyPosition(const LockedKeyRow& row);

/// The ball at its start and the camera following it.
Player* createPlayerAndCamera(InstanceManager& objects, float x, float y);

} // namespace gx
