/*
 * Builds the pad from two Box2D bodies and a prismatic joint, and draws it as a plate with two
 * spring lines. createBody keeps the static base in baseBody and returns the dynamic pad, which
 * becomes the object's body. After that, update lets the transform follow the pad, render measures
 * the gap between both bodies to size the springs, and onDestroy removes both.
 */
#include "objects/BouncePad.hpp"

#include "app/SfmlCompat.hpp"
#include "physics/Fixtures.hpp"
#include "physics/Units.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_world.h>

#include <cmath>

namespace gx {

namespace {
const sf::Color SpringColor(128, 128, 255, 255);
}

BouncePad::BouncePad(Game& owner, float plateWidth, float plateHeight, float plateTravel,
                     float motorForceLimit, float speed)
    : Box2dObject(owner, ""), width(plateWidth), height(plateHeight), travel(plateTravel),
      maxMotorForce(motorForceLimit), motorSpeed(speed), plate({plateWidth, plateHeight}),
      spring(sf::PrimitiveType::Lines, 2) {
    plate.setFillColor(sf::Color::Yellow);
    plate.setOrigin({plateWidth / 2.0f, plateHeight / 2.0f});
    spring[0].color = SpringColor;
    spring[1].color = SpringColor;
}

b2Body* BouncePad::createBody(b2World* world, ContactManager*) {
    const float theta = toRadians(getRotation());
    const b2Vec2 basePosition = toB2(getPosition());

    b2BodyDef baseDef;
    baseDef.type = b2_staticBody;
    baseDef.position = basePosition;
    baseDef.angle = theta;
    b2Body* base = world->CreateBody(&baseDef);

    b2PolygonShape box;
    // SetAsBox takes half extents: a plate 2 wide and 0.2 high passes 1 and 0.1.
    box.SetAsBox(width / 2.0f, height / 2.0f);
    // The anchor touches nothing, and the ball's jump rays skip it too.
    addFixture(*base, box,
               {.friction = 0.2f,
                .restitution = 0.0f,
                .density = 0.0f,
                .isSensor = false,
                .categoryBits = category::None,
                .maskBits = category::All});

    b2BodyDef padDef;
    padDef.type = b2_dynamicBody;
    // A quarter turn added to theta gives the direction of the local +y axis. At rotation 0 that
    // is (0, 1), so a travel of 0.5 starts the pad 0.5 above the base.
    padDef.position =
        basePosition + travel * b2Vec2(std::cos(theta + Pi / 2.0f), std::sin(theta + Pi / 2.0f));
    padDef.angle = theta;
    padDef.linearDamping = 0.1f;
    padDef.angularDamping = 0.0f;
    padDef.fixedRotation = true;
    padDef.bullet = false;
    padDef.allowSleep = true;
    padDef.awake = true;
    padDef.enabled = true;
    padDef.gravityScale = 1.0f;
    b2Body* pad = world->CreateBody(&padDef);

    // Box2D by default takes the larger restitution of two touching fixtures, so the ball's 0.2
    // against 0.5 here bounces at 0.5.
    addFixture(*pad, box,
               {.friction = 0.2f,
                .restitution = 0.5f,
                .density = 0.5f,
                .isSensor = false,
                .categoryBits = category::Solid,
                .maskBits = category::All & ~category::Geometry});

    b2PrismaticJointDef joint;
    joint.bodyA = base;
    joint.bodyB = pad;
    joint.collideConnected = true;
    joint.localAnchorA.SetZero();
    joint.localAnchorB.SetZero();
    joint.localAxisA.Set(0.0f, 1.0f);
    joint.referenceAngle = 0.0f;
    joint.enableLimit = true;
    // Translation is measured from the base's centre along its local +y. The pad was created at
    // the upper limit, so the joint has nothing to correct in the first step.
    joint.lowerTranslation = 0.0f;
    joint.upperTranslation = travel;
    joint.enableMotor = true;
    joint.maxMotorForce = maxMotorForce;
    joint.motorSpeed = motorSpeed;
    world->CreateJoint(&joint);

    baseBody = base;
    return pad;
}

void BouncePad::update(float) {
    followBody();
}

void BouncePad::render(sf::RenderTarget& target, sf::RenderStates& states) const {
    target.draw(plate, states);
    if (!body || !baseBody)
        return;

    // The springs run from the plate's underside down to the top face of the base, parallel to
    // the axis. d is a world-aligned vector, so the frame is turned back to the world's axes
    // before the line is drawn.
    const b2Vec2 d = baseBody->GetPosition() - body->GetPosition();
    const float length = d.Length();
    if (length <= 0.0f)
        return; // pad pressed onto its base: there is no spring left to show
    // The centres are length apart, but half a plate height at each end is not spring: length 1
    // and height 0.2 leave 0.8 of d.
    const b2Vec2 s = ((length - height) / length) * d;
    spring[0].position = {0.0f, 0.0f};
    spring[1].position = {s.x, s.y};

    const float r = getRotation();
    states.transform.translate({-width / 4.0f, -height / 2.0f});
    compat::rotate(states.transform, -r);
    target.draw(spring, states);
    // Undoing the turn first makes the next shift run along the plate, from -width / 4 to +width /
    // 4.
    compat::rotate(states.transform, r);
    states.transform.translate({width / 2.0f, 0.0f});
    compat::rotate(states.transform, -r);
    target.draw(spring, states);
}

void BouncePad::onDestroy() {
    b2World* world = level().getWorld();
    if (body)
        world->DestroyBody(body);
    if (baseBody)
        world->DestroyBody(baseBody);
    // With both pointers null, render skips the springs and a repeated call destroys nothing.
    body = nullptr;
    baseBody = nullptr;
}

} // namespace gx
