/*
 * Turns the visible objects of a level into ready SFML drawables once, then replays them on a
 * target. The constructor walks the objects in depth order, tells their kinds apart by
 * dynamic_cast and gives each shape its final pixel transform. The shapes live in the deques,
 * while items points at them in draw order together with their render states. Textures are held by
 * pointer and belong to the game's resource manager, so they must outlive this object.
 */
#include "DrawFloor.hpp"

#include "app/Game.hpp"
#include "app/ResourceManager.hpp"
#include "app/SfmlCompat.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/BouncePad.hpp"
#include "objects/Environment.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "objects/SimpleKey.hpp"
#include "physics/Box2dSprite.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

namespace bench {

namespace {

constexpr float InverseScale = 0.033333335f;

/// The plate's full width and height, from its box fixture (corners at +-w/2, +-h/2).
sf::Vector2f plateSize(const b2Body& pad) {
    // The cast is unchecked: the first fixture must be a polygon made as a box. Box2D puts the
    // corner (+w/2, +h/2) at index 2, so a vertex of (1.5, 0.25) gives a plate of 3 by 0.5.
    const auto& box = static_cast<const b2PolygonShape&>(*pad.GetFixtureList()->GetShape());
    return {box.m_vertices[2].x * 2.0f, box.m_vertices[2].y * 2.0f};
}

} // namespace

DrawFloor::DrawFloor(const gx::SceneLevel& level) {
    gx::Game& game = level.getGame();
    gx::ResourceManager& textures = game.getResourceManager();
    const sf::Transform toPixels = gx::physicsToPixels(static_cast<float>(level.getLevelSize().y));

    for (const auto& [depth, object] : game.getInstanceManager().getDepthOrder()) {
        if (!object->isVisible())
            continue;
        // The right-hand transform applies first: local shape coordinates go through the object's
        // transform, then to pixels.
        const sf::Transform transform = toPixels * object->getTransform();

        if (auto* outline = dynamic_cast<const gx::Environment*>(object)) {
            add(vertexArrays.emplace_back(outline->getOutline()), transform);
        } else if (dynamic_cast<const gx::Player*>(object)) {
            auto& disc = circles.emplace_back(gx::Player::Radius, 30);
            disc.setFillColor(sf::Color::Red);
            // SFML shapes start at their top left corner; this origin puts the disc's centre on
            // the object's position.
            disc.setOrigin({gx::Player::Radius, gx::Player::Radius});
            add(disc, transform);
            auto& line = rectangles.emplace_back(sf::Vector2f(gx::Player::Radius, 0.02f));
            line.setFillColor(sf::Color::Blue);
            // Half the line's thickness of 0.02, so the line runs centred from the middle of the
            // disc to its rim and shows the ball's rotation.
            line.setOrigin({0.0f, 0.01f});
            add(line, transform);
        } else if (auto* pad = dynamic_cast<const gx::BouncePad*>(object)) {
            const sf::Vector2f size = plateSize(*pad->getBody());
            auto& plate = rectangles.emplace_back(size);
            plate.setFillColor(sf::Color::Yellow);
            plate.setOrigin({size.x / 2.0f, size.y / 2.0f});
            add(plate, transform);

            const b2Vec2 d = pad->getBaseBody()->GetPosition() - pad->getBody()->GetPosition();
            const float length = d.Length();
            // Also keeps the division below from dividing by zero.
            if (length <= 0.0f)
                continue; // the pad draws no springs while pressed onto its base
            // Shortens the way from plate to base by the plate's height. At a distance of 2 and a
            // height of 0.5 the factor is 0.75, and the spring is 1.5 long.
            const b2Vec2 s = ((length - size.y) / length) * d;
            auto& spring = vertexArrays.emplace_back(sf::PrimitiveType::Lines, 2);
            spring[0] = sf::Vertex({0.0f, 0.0f}, sf::Color(128, 128, 255, 255));
            spring[1] = sf::Vertex({s.x, s.y}, sf::Color(128, 128, 255, 255));
            const float r = pad->getRotation();
            sf::Transform left = transform;
            // Moves a quarter of the width sideways and half the height along y in the plate's own
            // axes. Rotating by -r then undoes the plate's turn, because s is a difference of
            // world positions.
            left.translate({-size.x / 4.0f, -size.y / 2.0f});
            gx::compat::rotate(left, -r);
            add(spring, left);
            sf::Transform right = left;
            // Turns back into the plate's axes before moving. With a width of 4 the offset goes
            // from -1 to +1, and the last rotation undoes the turn again. Both springs share one
            // vertex array.
            gx::compat::rotate(right, r).translate({size.x / 2.0f, 0.0f});
            gx::compat::rotate(right, -r);
            add(spring, right);
        } else if (auto* door = dynamic_cast<const gx::SimpleDoor*>(object)) {
            addQuad(transform, *textures.getTexture("Door_Frame.png"), {22.0f, 30.0f},
                    door->getColor());
            // The slider comes after the frame so that it is drawn over it; an open door has the
            // frame alone.
            if (!door->isOpen())
                addQuad(transform, *textures.getTexture("Door_Slider.png"), {22.0f, 30.0f},
                        door->getColor());
        } else if (auto* key = dynamic_cast<const gx::SimpleKey*>(object)) {
            addQuad(transform, *textures.getTexture("Key.png"), {15.0f, 22.5f}, key->getColor());
        } else if (gx::exitTarget(object) != 0) {
            addQuad(transform, *textures.getTexture("Finish.png"), {15.0f, 22.5f},
                    sf::Color::White);
        } else {
            // The object gets no item and the loop goes on, so getError has to be checked before
            // the floor is compared with the level's drawing.
            error = "a visible object of a kind the floor does not draw";
        }
    }
}

void DrawFloor::add(const sf::Drawable& drawable, const sf::Transform& transform,
                    const sf::Texture* texture) {
    sf::RenderStates states(transform);
    states.texture = texture;
    // Only the address is kept. The drawable must already sit in one of the deques; a local one
    // would leave a dangling pointer.
    items.push_back({&drawable, states});
}

void DrawFloor::addQuad(const sf::Transform& object, const sf::Texture& texture,
                        sf::Vector2f origin, const sf::Color& color) {
    // The sprite's own vertices, with its undoing of the physics scale folded into the
    // transform once.
    gx::Box2dSprite sprite(texture);
    sprite.setOrigin(origin);
    sprite.setColor(color);
    sf::Transform transform = object;
    // The negative factor flips the sprite vertically. The sprite's own transform is multiplied in
    // last, so it applies to the vertices first.
    transform.scale({InverseScale, -InverseScale});
    transform *= sprite.getTransform();
    // One draw per triangle, as the sprite draws them.
    for (std::size_t first = 0; first < gx::Box2dSprite::VertexCount; first += 3) {
        // The vertices are copied because the sprite is gone when this method returns. The pass
        // that starts at vertex 3 takes 3, 4 and 5.
        sf::VertexArray& triangle = vertexArrays.emplace_back(sf::PrimitiveType::Triangles, 3);
        for (std::size_t i = 0; i < 3; ++i)
            triangle[i] = sprite.getVertices()[first + i];
        add(triangle, transform, &texture);
    }
}

void DrawFloor::draw(sf::RenderTarget& target) const {
    target.clear(sf::Color(0, 0, 0, 255));
    for (const Item& item : items)
        target.draw(*item.drawable, item.states);
}

} // namespace bench
