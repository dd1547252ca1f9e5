#pragma once

#include "physics/Box2dObject.hpp"

#include <SFML/Graphics/VertexArray.hpp>
#include <box2d/b2_chain_shape.h>

#include <memory>
#include <vector>

namespace gx {

/// Static level geometry: one outline of points in level metres that the ball rolls on and
/// bumps against, drawn as a white line strip. Open outlines are terrain and platforms, closed
/// ones boundaries and islands. Collision category 0x0002.
///
/// The outline collides on both sides whatever the order of its points: a one-sided chain
/// would let the ball through from its back side, so the body gets one two-sided edge per
/// segment of the chain, and the chain stays the outline's source of truth.
class Environment : public Box2dObject {
public:
    /// At least 2 points for an open outline, 3 for a closed one; neighbours not closer than
    /// Box2D's linear slop.
    Environment(Game& owner, std::vector<b2Vec2> points, bool closed);
    ~Environment() override;

    void update(float dt) override;

    const sf::VertexArray& getOutline() const { return *outline; }
    const b2ChainShape& getChain() const { return *chain; }

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override;
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    std::unique_ptr<sf::VertexArray> outline;
    std::unique_ptr<b2ChainShape> chain;
};

} // namespace gx
