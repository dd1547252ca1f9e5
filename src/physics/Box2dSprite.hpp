#pragma once

#include "physics/TransformCache.hpp"

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <cstddef>

namespace sf {
class Texture;
}

namespace gx {

/// A textured quad drawn inside a physics object's render: it undoes the metres-to-pixels
/// scale, so the texture shows at its own pixel size and upright, while it still moves and
/// turns with the object. Its own transform (origin, position) is in texture pixels, y down.
///
/// The texture is not owned and must outlive the sprite (the ResourceManager keeps it).
class Box2dSprite : public sf::Drawable, public sf::Transformable {
public:
    /// The quad is drawn as two triangles: SFML 3 draws no quads.
    static constexpr std::size_t VertexCount = 6;
    /// Which corner of the quad each vertex is: 0 top left, 1 bottom left, 2 bottom right, 3 top
    /// right. The triangles share the diagonal from the top left to the bottom right.
    static constexpr std::size_t QuadCorners[VertexCount] = {0, 1, 2, 0, 2, 3};

    explicit Box2dSprite(const sf::Texture& image);

    /// Multiplies the texture: white leaves it unchanged.
    void setColor(const sf::Color& color);

    const sf::Texture* getTexture() const { return texture; }
    const sf::IntRect& getTextureRect() const { return textureRect; }
    /// VertexCount vertices, the triangles of the quad.
    const sf::Vertex* getVertices() const { return vertices; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void setTextureRect(const sf::IntRect& rect);

    sf::Vertex vertices[VertexCount];
    const sf::Texture* texture = nullptr;
    sf::IntRect textureRect;
    // The parent's transform, unscaled to texture pixels, times the sprite's own.
    mutable TransformCache drawTransform;
};

} // namespace gx
