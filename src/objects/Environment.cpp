/*
 * Turns a list of points into a drawn outline and a collision body. The constructor fills both the
 * vertex array and the chain, because createBody later reads its segments from the chain and
 * render draws the array. The body is static, so update has nothing to follow.
 */
#include "objects/Environment.hpp"

#include "physics/Fixtures.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

namespace gx {

Environment::Environment(Game& owner, std::vector<b2Vec2> points, bool closed)
    : Box2dObject(owner, "") {
    const std::size_t n = points.size();
    // A closed strip repeats its first point to draw the last side: 4 points need 5 vertices.
    outline = std::make_unique<sf::VertexArray>(sf::PrimitiveType::LineStrip, n + (closed ? 1 : 0));
    for (std::size_t i = 0; i < n; ++i)
        (*outline)[i].position = {points[i].x, points[i].y};
    if (closed && n > 0)
        (*outline)[n].position = (*outline)[0].position;

    chain = std::make_unique<b2ChainShape>();
    const auto count = static_cast<int32>(n);
    if (closed) {
        chain->CreateLoop(points.data(), count);
    } else {
        // An open chain needs ghost vertices beyond its ends; continuing each end segment
        // straight on keeps the ends smooth.
        const b2Vec2 before = 2.0f * points[0] - points[1];
        // For an outline ending in (3, 1), (4, 1) this gives (5, 1).
        const b2Vec2 after = 2.0f * points[n - 1] - points[n - 2];
        chain->CreateChain(points.data(), count, before, after);
    }
}

Environment::~Environment() {
    chain.reset();
    outline.reset();
}

b2Body* Environment::createBody(b2World* world, ContactManager*) {
    b2BodyDef def; // static, at the origin: the points are already in level coordinates
    b2Body* created = world->CreateBody(&def);

    const FixtureSettings settings{.friction = 1.0f,
                                   .restitution = 0.0f,
                                   .density = 0.0f,
                                   .isSensor = false,
                                   .categoryBits = category::Geometry,
                                   .maskBits = category::All};
    // Four points give 4 edges when closed and 3 when open.
    for (int32 i = 0; i < chain->GetChildCount(); ++i) {
        b2EdgeShape edge;
        chain->GetChildEdge(&edge, i);
        // GetChildEdge delivers a one-sided edge with ghost vertices. SetTwoSided keeps just its
        // two end points, so the ball is stopped from either side.
        edge.SetTwoSided(edge.m_vertex1, edge.m_vertex2);
        addFixture(*created, edge, settings);
    }
    return created;
}

void Environment::update(float) {}

void Environment::render(sf::RenderTarget& target, sf::RenderStates& states) const {
    target.draw(*outline, states);
}

} // namespace gx
