#pragma once

// A bare physics object for tests of the physics layer: a ball placed from its transform that
// follows its body and, given a sprite, draws it the way the game's textured objects do.

#include "physics/Box2dObject.hpp"
#include "physics/Box2dSprite.hpp"
#include "physics/Units.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <memory>

namespace gx::test {

/// The ball of every BallObject: radius 0.5 m, density 1, at a position (metres) and an angle
/// (radians). Reference worlds build the same ball to compare against.
inline b2Body* createBall(b2World& world, b2Vec2 position, float angle, b2BodyType type) {
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

class BallObject : public Box2dObject {
public:
    /// Without a body, createBody returns null, as an object may.
    explicit BallObject(Game& owner, b2BodyType givenType = b2_dynamicBody,
                        bool givenWithBody = true)
        : Box2dObject(owner, ""), type(givenType), withBody(givenWithBody) {}

    void update(float) override { followBody(); }

    std::unique_ptr<Box2dSprite> sprite;
    int createBodyCalls = 0;
    /// The transform render received last: it maps the object's metres to level pixels.
    mutable sf::Transform renderTransform;

protected:
    b2Body* createBody(b2World* world, ContactManager*) override {
        ++createBodyCalls;
        if (!withBody)
            return nullptr;
        return createBall(*world, toB2(getPosition()), toRadians(getRotation()), type);
    }

    void render(sf::RenderTarget& target, sf::RenderStates& states) const override {
        renderTransform = states.transform;
        if (sprite)
            target.draw(*sprite, states);
    }

private:
    b2BodyType type;
    bool withBody;
};

} // namespace gx::test
