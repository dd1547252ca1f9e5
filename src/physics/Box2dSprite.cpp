#include "physics/Box2dSprite.hpp"

#include "app/SfmlCompat.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdlib>

namespace gx {

namespace {
// 1/30 in single precision: the inverse of the physics scale, with y flipped back down.
constexpr float InverseScale = 0.033333335f;
} // namespace

Box2dSprite::Box2dSprite(const sf::Texture& image) {
    const sf::Vector2u size = image.getSize();
    setTextureRect(sf::IntRect({0, 0}, {static_cast<int>(size.x), static_cast<int>(size.y)}));
    texture = &image;
}

void Box2dSprite::setColor(const sf::Color& color) {
    for (sf::Vertex& vertex : vertices)
        vertex.color = color;
}

void Box2dSprite::setTextureRect(const sf::IntRect& rect) {
    if (rect == textureRect)
        return;
    textureRect = rect;
    const sf::Vector2i corner = compat::positionOf(rect);
    const sf::Vector2i size = compat::sizeOf(rect);
    const float w = static_cast<float>(std::abs(size.x));
    const float h = static_cast<float>(std::abs(size.y));
    const float left = static_cast<float>(corner.x);
    const float top = static_cast<float>(corner.y);
    const float right = left + static_cast<float>(size.x);
    const float bottom = top + static_cast<float>(size.y);
    // The corners top left, bottom left, bottom right, top right.
    const sf::Vector2f positions[4] = {{0.0f, 0.0f}, {0.0f, h}, {w, h}, {w, 0.0f}};
    const sf::Vector2f texCoords[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    for (std::size_t i = 0; i < VertexCount; ++i) {
        vertices[i].position = positions[QuadCorners[i]];
        vertices[i].texCoords = texCoords[QuadCorners[i]];
    }
}

void Box2dSprite::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (!texture)
        return;
    const sf::Transform& own = getTransform();
    if (!drawTransform.holds(states.transform, own, 0.0f)) {
        sf::Transform combined = states.transform;
        combined.scale({InverseScale, -InverseScale});
        combined *= own;
        drawTransform.store(states.transform, own, 0.0f, combined);
    }
    states.transform = drawTransform.get();
    states.texture = texture;
    // One draw per triangle: SFML moves draws of up to four vertices through the transform
    // itself, on the processor, and that is how the quad was always drawn; six vertices at once
    // would go through OpenGL's transform instead, which rounds some edges to other pixels.
    target.draw(vertices, 3, sf::PrimitiveType::Triangles, states);
    target.draw(vertices + 3, 3, sf::PrimitiveType::Triangles, states);
}

} // namespace gx
