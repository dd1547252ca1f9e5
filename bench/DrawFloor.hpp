#pragma once

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <deque>
#include <string>
#include <vector>

namespace sf {
class RenderTarget;
}

namespace gx {
class SceneLevel;
}

namespace bench {

/// The SFML drawables of one frame of a level, built once from the level's state at that
/// moment, each with the final render states it is drawn with. Drawing them is the floor of
/// the level's draw pass: the same primitives with none of the game's work around them.
class DrawFloor {
public:
    /// Builds the drawables of every visible object in draw order. Leaves error non-empty if an
    /// object of a kind it does not know is visible.
    explicit DrawFloor(const gx::SceneLevel& level);

    const std::string& getError() const { return error; }
    std::size_t size() const { return items.size(); }

    /// Clears to opaque black, then draws every drawable in order.
    void draw(sf::RenderTarget& target) const;

private:
    struct Item {
        const sf::Drawable* drawable;
        sf::RenderStates states;
    };

    void add(const sf::Drawable& drawable, const sf::Transform& transform,
             const sf::Texture* texture = nullptr);
    /// A textured quad drawn the way a physics object draws its sprite.
    void addQuad(const sf::Transform& object, const sf::Texture& texture, sf::Vector2f origin,
                 const sf::Color& color);

    // Deques keep the addresses of what they hold as they grow.
    std::deque<sf::VertexArray> vertexArrays;
    std::deque<sf::RectangleShape> rectangles;
    std::deque<sf::CircleShape> circles;
    std::vector<Item> items;
    std::string error;
};

} // namespace bench
