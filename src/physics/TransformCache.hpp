#pragma once

#include <SFML/Graphics/Transform.hpp>

#include <array>
#include <cstdint>

namespace gx {

/// The last transform a drawable worked out for drawing, with what it was worked out from: a
/// drawable whose inputs stay put (most of a level does not move) takes it again instead of
/// multiplying matrices out every frame. Inputs are compared bit for bit, so what it hands back
/// is exactly what the multiplication would give.
class TransformCache {
public:
    /// Whether the last store was made from exactly these inputs.
    bool holds(const sf::Transform& parent, const sf::Transform& own, float extra) const;
    void store(const sf::Transform& parent, const sf::Transform& own, float extra,
               const sf::Transform& result);
    /// The transform of the last store.
    const sf::Transform& get() const { return result; }

    /// A transform's matrix as raw bits.
    using Bits = std::array<std::uint64_t, 8>;

private:
    Bits parent{};
    Bits own{};
    std::uint32_t extra = 0;
    sf::Transform result;
    bool filled = false;
};

} // namespace gx
