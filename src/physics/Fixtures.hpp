#pragma once

#include <box2d/b2_types.h>

class b2Body;
class b2Fixture;
class b2Shape;

namespace gx {

/// Collision categories: objects recognise each other only through these filter bits, never by
/// looking at the other fixture.
namespace category {
constexpr uint16 None = 0x0000;     ///< a bounce pad's anchor: passes no filter, touches nothing
constexpr uint16 Geometry = 0x0002; ///< level outlines
constexpr uint16 Solid = 0x0004;    ///< door slabs and bounce-pad plates
constexpr uint16 Trigger = 0x0008;  ///< sensors of death zones, keys and level exits
constexpr uint16 Ball = 0x0010;     ///< the player
constexpr uint16 All = 0xFFFF;
} // namespace category

struct FixtureSettings {
    float friction;
    float restitution;
    float density;
    bool isSensor;
    uint16 categoryBits;
    uint16 maskBits;
};

/// Adds a fixture of that shape with the settings, group index 0 and no user data.
b2Fixture* addFixture(b2Body& body, const b2Shape& shape, const FixtureSettings& settings);

} // namespace gx
