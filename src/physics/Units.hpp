#pragma once

#include <SFML/Graphics/Transform.hpp>
#include <SFML/System/Vector2.hpp>
#include <box2d/b2_math.h>

namespace gx {

// The one frame of reference. Physics space is in metres with y up and its origin at the
// level's lower-left corner; the screen is in pixels with y down.

constexpr float PixelsPerMetre = 30.0f;
/// The game's value of pi for every degree/radian conversion.
constexpr float Pi = 3.1415927f;

constexpr float toRadians(float degrees) {
    return degrees * Pi / 180.0f;
}
constexpr float toDegrees(float radians) {
    return radians * 180.0f / Pi;
}

/// The pixel at which the physics point is drawn in a level of that height in pixels.
inline sf::Vector2f toPixels(b2Vec2 metres, float levelHeight) {
    return {metres.x * PixelsPerMetre, levelHeight - metres.y * PixelsPerMetre};
}

/// Maps metres with y up to the pixels of a level of that height: translate(0, levelHeight),
/// then scale(30, -30). Every physics object's draw needs it, so it is written out as the
/// matrix those two give, rather than multiplied out each time.
inline sf::Transform physicsToPixels(float levelHeight) {
    return sf::Transform(PixelsPerMetre, 0.0f, 0.0f,         //
                         0.0f, -PixelsPerMetre, levelHeight, //
                         0.0f, 0.0f, 1.0f);
}

inline b2Vec2 toB2(sf::Vector2f v) {
    return {v.x, v.y};
}

} // namespace gx
