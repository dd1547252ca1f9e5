#include "LevelMap.hpp"

#include "app/SfmlCompat.hpp"
#include "physics/Units.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace gx::play {

namespace {

const sf::Color PathColour(255, 150, 0);
/// The path before the leg a map is about: there, but out of the way.
const sf::Color EarlierPathColour(120, 75, 20);
const sf::Color GoalColour(255, 255, 0);
const sf::Color GoalFill(255, 255, 0, 70);
constexpr float GoalOutline = 2.0f;  // map pixels
constexpr float PathWidth = 3.0f;    // map pixels
constexpr float BadgeRadius = 13.0f; // map pixels
constexpr float DigitHeight = 14.0f; // map pixels
constexpr float SegmentWidth = 2.5f; // map pixels

/// Seven segments a to g as bits 0 to 6, for the digits 0 to 9: the map needs no font.
constexpr unsigned char digitSegments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                           0x6D, 0x7D, 0x07, 0x7F, 0x6F};

struct Segment {
    float x0, y0, x1, y1; // in a digit box of width 1 and height 2, y down
};

constexpr Segment segments[] = {
    {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 2}, {0, 2, 1, 2},
    {0, 1, 0, 2}, {0, 0, 0, 1}, {0, 1, 1, 1},
};

void addThickLine(sf::VertexArray& triangles, sf::Vector2f a, sf::Vector2f b, float width,
                  sf::Color colour) {
    const sf::Vector2f d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0.0f)
        return;
    // Lengthened by half the width at both ends, so that the joints of a polyline stay closed.
    const sf::Vector2f along = d * (0.5f * width / length);
    const sf::Vector2f across(-along.y, along.x);
    // The line's rectangle as two triangles.
    const sf::Vector2f corners[] = {a - along + across, b + along + across, b + along - across,
                                    a - along - across};
    constexpr std::size_t triangleCorners[] = {0, 1, 2, 0, 2, 3};
    for (std::size_t corner : triangleCorners)
        triangles.append({corners[corner], colour});
}

void drawNumber(sf::RenderTarget& target, int number, sf::Vector2f centre, sf::Color colour) {
    const std::string digits = std::to_string(number);
    const float unit = DigitHeight / 2.0f;
    const float gap = unit * 0.6f;
    const float total = digits.size() * unit + (digits.size() - 1) * gap;
    sf::VertexArray segmentTriangles(sf::PrimitiveType::Triangles);
    float left = centre.x - total / 2.0f;
    for (char c : digits) {
        const unsigned char lit = digitSegments[c - '0'];
        for (int s = 0; s < 7; ++s) {
            if (!(lit & (1u << s)))
                continue;
            const Segment& seg = segments[s];
            const sf::Vector2f origin(left, centre.y - unit);
            addThickLine(segmentTriangles, origin + sf::Vector2f(seg.x0, seg.y0) * unit,
                         origin + sf::Vector2f(seg.x1, seg.y1) * unit, SegmentWidth, colour);
        }
        left += unit + gap;
    }
    target.draw(segmentTriangles);
}

} // namespace

void LevelMap::capture(const Game& game, unsigned width) {
    const Scene* scene = game.getScene();
    if (!scene || scene->getKind() != SceneKind::Level)
        throw std::logic_error("A map needs a level scene.");
    const auto* level = static_cast<const SceneLevel*>(scene);
    const sf::Vector2i size = level->getLevelSize();
    scale = static_cast<float>(width) / static_cast<float>(size.x);
    levelHeight = static_cast<float>(size.y);
    const auto height = static_cast<unsigned>(std::lround(size.y * scale));
    if (!compat::resize(target, {width, height}))
        throw std::runtime_error("Cannot create the map's render target.");
    target.setSmooth(true);
    target.setView(sf::View(sf::FloatRect({0.0f, 0.0f}, {float(size.x), float(size.y)})));
    // The scene draws itself exactly as into the window: cleared to black, then every visible
    // object, in metres mapped to the level's pixels.
    target.draw(*level);
    target.setView(target.getDefaultView());
    target.display();
    if (!picture.loadFromImage(target.getTexture().copyToImage()))
        throw std::runtime_error("Cannot keep the map's level picture.");
    ready = true;
}

sf::Vector2f LevelMap::toMap(b2Vec2 metres) const {
    return toPixels(metres, levelHeight) * scale;
}

sf::Image LevelMap::compose(const std::vector<b2Vec2>& path, const std::vector<Pickup>& pickups,
                            const LegFocus* focus) {
    if (!ready)
        throw std::logic_error("Capture the level before composing its map.");
    target.clear();
    target.draw(sf::Sprite(picture));

    if (focus) {
        const sf::Vector2f corner = toMap({focus->goalMin.x, focus->goalMax.y});
        const sf::Vector2f size = toMap({focus->goalMax.x, focus->goalMin.y}) - corner;
        sf::RectangleShape goal(size);
        goal.setPosition(corner);
        goal.setFillColor(GoalFill);
        goal.setOutlineColor(GoalColour);
        goal.setOutlineThickness(GoalOutline);
        target.draw(goal);
    }

    const std::size_t legFrom = focus ? focus->legFrom : 0;
    sf::VertexArray line(sf::PrimitiveType::Triangles);
    sf::Vector2f last;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const sf::Vector2f point = toMap(path[i]);
        const sf::Vector2f d = point - last;
        // Points closer than a pixel add nothing but overdraw; the leg's first one is kept, so
        // that its part of the path starts where the leg did.
        if (i > 0 && d.x * d.x + d.y * d.y < 1.0f && i + 1 < path.size() && i != legFrom)
            continue;
        if (i > 0)
            addThickLine(line, last, point, PathWidth,
                         i > legFrom ? PathColour : EarlierPathColour);
        last = point;
    }
    target.draw(line);

    for (std::size_t i = 0; i < pickups.size(); ++i) {
        const sf::Vector2f centre = toMap(pickups[i].position);
        sf::CircleShape badge(BadgeRadius, 24);
        badge.setOrigin({BadgeRadius, BadgeRadius});
        badge.setPosition(centre);
        badge.setFillColor(pickups[i].color);
        badge.setOutlineColor(sf::Color::White);
        badge.setOutlineThickness(2.0f);
        target.draw(badge);
        drawNumber(target, static_cast<int>(i + 1), centre, sf::Color::Black);
    }
    target.display();
    return target.getTexture().copyToImage();
}

} // namespace gx::play
