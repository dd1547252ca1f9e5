/*
 * Translates Box2D's debug drawing calls into SFML shapes and vertices, drawn at once to the
 * target chosen by setTarget. The drawing methods use the stored target and states without a
 * check, so setTarget has to come before the world's debug draw. Coordinates pass through
 * unchanged in metres, and the stored states do the scaling to pixels.
 */
#include "physics/DebugDraw.hpp"

#include "app/SfmlCompat.hpp"
#include "physics/Units.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <cmath>

namespace gx {

namespace {

// Examples: 0.5 gives 128, and 1.5 gives 384, whose low byte is again 128.
std::uint8_t toByte(float c) {
    // 1.0 must give 255, not 256; anything else keeps the low 8 bits of floor(c · 256).
    float scaled = (c == 1.0f) ? 255.0f : c * 256.0f;
    double floored = std::floor(static_cast<double>(scaled));
    // The signed wide integer comes first because converting a negative or too large floating
    // value straight to a byte is undefined. For -0.1 the floor is -26, which the mask turns into
    // 230.
    return static_cast<std::uint8_t>(static_cast<long long>(floored) & 0xFF);
}

sf::ConvexShape polygon(const b2Vec2* vertices, int32 vertexCount) {
    sf::ConvexShape shape(static_cast<std::size_t>(vertexCount));
    for (int32 i = 0; i < vertexCount; ++i)
        shape.setPoint(static_cast<std::size_t>(i), {vertices[i].x, vertices[i].y});
    return shape;
}

sf::CircleShape circle(const b2Vec2& center, float radius) {
    sf::CircleShape shape(radius, DebugDraw::CirclePoints);
    shape.setPosition({center.x, center.y});
    // A CircleShape's local origin is the top left of its bounding box; moving it by the radius
    // puts the centre on the given position.
    shape.setOrigin({radius, radius});
    return shape;
}

} // namespace

DebugDraw::DebugDraw() = default;

DebugDraw::~DebugDraw() = default;

void DebugDraw::setTarget(sf::RenderTarget& newTarget, const sf::RenderStates& newStates) {
    // Only the addresses are kept, so a temporary passed as the states would leave a dangling
    // pointer.
    target = &newTarget;
    states = &newStates;
}

sf::Color DebugDraw::toColor(const b2Color& color) {
    return sf::Color(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
}

// Halving works on the converted bytes with integer division, so 255 becomes 127. The alpha of the
// given colour is not used.
sf::Color DebugDraw::toFill(const b2Color& color) {
    sf::Color outline = toColor(color);
    return sf::Color(outline.r / 2, outline.g / 2, outline.b / 2, 128);
}

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    sf::ConvexShape shape = polygon(vertices, vertexCount);
    shape.setFillColor(sf::Color::Transparent);
    shape.setOutlineColor(toColor(color));
    // SFML grows a positive outline outwards, so the shape appears 0.02 m larger on each side than
    // the polygon itself.
    shape.setOutlineThickness(OutlineThickness);
    target->draw(shape, *states);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    sf::ConvexShape shape = polygon(vertices, vertexCount);
    shape.setFillColor(toFill(color));
    shape.setOutlineColor(toColor(color));
    shape.setOutlineThickness(OutlineThickness);
    target->draw(shape, *states);
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    sf::CircleShape shape = circle(center, radius);
    shape.setFillColor(sf::Color::Transparent);
    shape.setOutlineColor(toColor(color));
    shape.setOutlineThickness(OutlineThickness);
    target->draw(shape, *states);
}

void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                const b2Color& color) {
    sf::CircleShape shape = circle(center, radius);
    shape.setFillColor(toFill(color));
    shape.setOutlineColor(toColor(color));
    shape.setOutlineThickness(OutlineThickness);
    target->draw(shape, *states);

    // A thin bar from the centre to the rim shows the body's rotation.
    sf::RectangleShape line({radius, OutlineThickness});
    line.setPosition({center.x, center.y});
    // Half the thickness centres the bar on its axis, and it turns about the circle's centre.
    line.setOrigin({0.0f, OutlineThickness / 2.0f});
    // atan2 gives radians and SFML is given degrees: an axis of (0, 1) becomes 90.
    compat::setRotation(line, std::atan2(axis.y, axis.x) * 180.0f / Pi);
    line.setFillColor(toColor(color));
    target->draw(line, *states);
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    const sf::Color c = toColor(color);
    const sf::Vertex line[] = {{{p1.x, p1.y}, c}, {{p2.x, p2.y}, c}};
    // Line primitives have no thickness in metres, so OutlineThickness plays no part here.
    target->draw(line, 2, sf::PrimitiveType::Lines, *states);
}

void DebugDraw::DrawTransform(const b2Transform& xf) {
    const b2Vec2 p = xf.p;
    // The rotation's axes are unit vectors, so each line is 0.3 m long: red for x, green for y.
    const b2Vec2 xAxis = p + AxisLength * xf.q.GetXAxis();
    const b2Vec2 yAxis = p + AxisLength * xf.q.GetYAxis();
    const sf::Vertex lines[] = {
        {{p.x, p.y}, sf::Color::Red},
        {{xAxis.x, xAxis.y}, sf::Color::Red},
        {{p.x, p.y}, sf::Color::Green},
        {{yAxis.x, yAxis.y}, sf::Color::Green},
    };
    target->draw(lines, 4, sf::PrimitiveType::Lines, *states);
}

void DebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    // The states scale this back up: a size of 6 becomes 0.2 m here and 6 level pixels when drawn.
    const float side = size / PixelsPerMetre;
    sf::RectangleShape square({side, side});
    square.setOrigin({side / 2.0f, side / 2.0f});
    square.setPosition({p.x, p.y});
    square.setFillColor(toColor(color));
    target->draw(square, *states);
}

} // namespace gx
