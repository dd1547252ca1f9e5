#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <cstdint>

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

void place(InstanceManager& objects, const OutlineRow& row);
void place(InstanceManager& objects, const BouncePadRow& row);
void place(InstanceManager& objects, const DeathZoneRow& row);
void place(InstanceManager& objects, const KeyRow& row);
void place(InstanceManager& objects, const DoorRow& row);
void place(InstanceManager& objects, const LockedKeyRow& row);

template <typename Row, std::size_t N>
void placeAll(InstanceManager& objects, const Row (&rows)[N]) {
    for (const Row& row : rows)
        place(objects, row);
}

/// A key of one colour between two doors of another under a roof, so that the key is reached
/// only through the doors: the left door, the right door, the key, then the roof, the whole
/// group turned by rotation degrees about (x, y). Needs width > 0.
void createLockedKey(InstanceManager& objects, float x, float y, float rotation, float width,
                     float height, float overhang, const sf::Color& keyColor,
                     const sf::Color& doorColor, bool turnKey = false);

/// The ball at its start and the camera following it.
Player* createPlayerAndCamera(InstanceManager& objects, float x, float y);

} // namespace gx
