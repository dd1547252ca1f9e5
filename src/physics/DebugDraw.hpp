#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <box2d/b2_draw.h>

namespace sf {
class RenderTarget;
}

namespace gx {

/// Box2D's debug drawing with SFML shapes. Everything is built in metres: the states given to
/// setTarget already map metres to level pixels, so sizes such as outline thickness are metres.
class DebugDraw : public b2Draw {
public:
    static constexpr float OutlineThickness = 0.02f;
    static constexpr std::size_t CirclePoints = 16;
    static constexpr float AxisLength = 0.3f;

    DebugDraw();
    ~DebugDraw() override;
    DebugDraw(const DebugDraw&) = delete;
    DebugDraw& operator=(const DebugDraw&) = delete;

    /// Where the drawing calls that follow go. Both must stay valid until the world's
    /// DebugDraw() call that follows has returned.
    void setTarget(sf::RenderTarget& target, const sf::RenderStates& states);

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    /// size is in pixels: a filled square of side size / 30 metres.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    /// Box2D's colour as SFML's: c · 256 floored, with 1.0 mapped to 255.
    static sf::Color toColor(const b2Color& color);
    /// The fill of solid shapes: each channel halved, alpha 128.
    static sf::Color toFill(const b2Color& color);

private:
    sf::RenderTarget* target = nullptr;
    const sf::RenderStates* states = nullptr;
};

} // namespace gx
