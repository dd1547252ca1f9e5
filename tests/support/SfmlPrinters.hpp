#pragma once

// Lets test failures show SFML values as numbers instead of raw bytes.

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>

#include <ostream>

namespace sf {

inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
               << ")";
}

template <typename T> std::ostream& operator<<(std::ostream& out, const Vector2<T>& v) {
    return out << "(" << v.x << ", " << v.y << ")";
}

} // namespace sf
