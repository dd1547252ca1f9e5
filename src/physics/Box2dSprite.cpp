#include "physics/Box2dSprite.hpp"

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
    setTextureRect(sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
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
    const float w = static_cast<float>(std::abs(rect.width));
    const float h = static_cast<float>(std::abs(rect.height));
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    const float right = left + static_cast<float>(rect.width);
    const float bottom = top + static_cast<float>(rect.height);
    vertices[0].position = {0.0f, 0.0f};
    vertices[1].position = {0.0f, h};
    vertices[2].position = {w, h};
    vertices[3].position = {w, 0.0f};
    vertices[0].texCoords = {left, top};
    vertices[1].texCoords = {left, bottom};
    vertices[2].texCoords = {right, bottom};
    vertices[3].texCoords = {right, top};
}

void Box2dSprite::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (!texture)
        return;
    const sf::Transform& own = getTransform();
    if (!drawTransform.holds(states.transform, own, 0.0f)) {
        sf::Transform combined = states.transform;
        combined.scale(InverseScale, -InverseScale);
        combined *= own;
        drawTransform.store(states.transform, own, 0.0f, combined);
    }
    states.transform = drawTransform.get();
    states.texture = texture;
    target.draw(vertices, 4, sf::Quads, states);
}

} // namespace gx
