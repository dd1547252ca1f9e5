/*
 * Turns input into forces on a dynamic ball and draws it. Each update applies drive first, then
 * jump, then either restarts the level or lets the transform follow the body. Driving pushes and
 * spins the ball together, with extra strength when braking; jumping first asks groundBelow for a
 * surface within reach and then evens out the vertical speed before the impulse. Both work on the
 * Box2D body, so the results show after the next physics step.
 */
#include "objects/Player.hpp"

#include "app/Game.hpp"
#include "input/Input.hpp"
#include "physics/Fixtures.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace gx {

namespace {

constexpr float PushForce = 6.0f;    // newtons
constexpr float SpinTorque = 4.0f;   // newton metres
constexpr float BrakingSpeed = 2.0f; // m/s above which pushing against the motion brakes
constexpr float MaxBrakingFactor = 6.0f;
constexpr float JumpImpulse = 8.0f;       // newton seconds, straight up
constexpr float MaxRiseBeforeJump = 3.0f; // m/s: repeated presses do not stack
constexpr float MaxFallBeforeJump = 2.0f; // m/s
constexpr float RayLength = 0.8f;         // from the centre: 0.3 m below the surface
constexpr float RayStep = 0.19634955f;    // pi / 16
constexpr float StraightDown = 4.712389f; // 3 pi / 2

/// Stops at the first fixture a ray reports, except the bounce pads' anchors (category 0),
/// which are not ground to jump from.
class JumpRayCast : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        if (fixture->GetFilterData().categoryBits == category::None)
            return -1.0f;
        hit = true;
        return 0.0f;
    }

    bool hit = false;
};

} // namespace

Player::Player(Game& owner)
    : Box2dObject(owner, "Player"), disc(Radius, 30), radiusLine({Radius, 0.02f}) {
    owner.getInstanceManager().setDepth(*this, Depth);
    disc.setFillColor(sf::Color::Red);
    disc.setOrigin({Radius, Radius});
    radiusLine.setFillColor(sf::Color::Blue);
    // Half the bar's 0.02 thickness, so the line runs from the disc's centre to its rim and shows
    // the ball turning.
    radiusLine.setOrigin({0.0f, 0.01f});
}

b2Body* Player::createBody(b2World* world, ContactManager*) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toB2(getPosition());
    def.angle = toRadians(getRotation());
    def.linearDamping = 0.0f;
    def.angularDamping = 0.5f;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.fixedRotation = false;
    // A fast ball must not tunnel through the thin moving plates of the bounce pads.
    def.bullet = true;
    def.gravityScale = 1.0f;
    b2Body* created = world->CreateBody(&def);

    b2CircleShape shape;
    shape.m_radius = Radius;
    addFixture(*created, shape,
               {.friction = 0.6f,
                .restitution = 0.2f,
                .density = 1.0f,
                .isSensor = false,
                .categoryBits = category::Ball,
                .maskBits = category::All});
    return created;
}

// Returns the signed multiplier for push and torque. Pushing right (1) at vx -8 gives 4, at -20
// the cap gives 6, and at -2 or with the motion it stays 1. Just above 2 m/s the factor starts
// near 1, so braking sets in without a jump.
float Player::driveFactor(float direction, float vx) {
    const float speed = std::fabs(vx);
    const bool againstMotion = (direction > 0.0f) ? vx < 0.0f : vx > 0.0f;
    if (speed > BrakingSpeed && againstMotion)
        return direction * std::min(speed * 0.5f, MaxBrakingFactor);
    return direction;
}

bool Player::groundBelow(const b2World& world, b2Vec2 centre) {
    JumpRayCast callback;
    // Five rays fan out from 22.5 degrees left of straight down to 22.5 degrees right, 11.25
    // degrees apart, so a slope or an edge beside the lowest point still counts. The ball does not
    // find itself, because Box2D reports no hit on a circle when the ray starts inside it.
    for (int i = -2; i <= 2 && !callback.hit; ++i) {
        const float angle = static_cast<float>(i) * RayStep + StraightDown;
        const b2Vec2 end(centre.x + RayLength * static_cast<float>(std::cos(double(angle))),
                         centre.y + RayLength * static_cast<float>(std::sin(double(angle))));
        world.RayCast(&callback, centre, end);
    }
    return callback.hit;
}

void Player::update(float) {
    drive();
    jump();
    if (getGame().getInput().wasPressed(Action::Reset)) {
        level().restart();
        // Leaves at once, so nothing here touches the body after the restart.
        return;
    }
    followBody();
}

void Player::drive() {
    const Input& input = getGame().getInput();
    const bool left = input.isHeld(Action::MoveLeft);
    const bool right = input.isHeld(Action::MoveRight);
    // Equal means neither key or both, and opposite keys cancel out.
    if (left == right || !body)
        return;
    const float m = driveFactor(left ? -1.0f : 1.0f, body->GetLinearVelocity().x);
    body->ApplyForceToCenter(b2Vec2(PushForce * m, 0.0f), true);
    // Clockwise on screen when pushed right, so the ball rolls the way it is pushed.
    body->ApplyTorque(-SpinTorque * m, true);
}

void Player::jump() {
    if (!getGame().getInput().wasPressed(Action::Jump) || !body)
        return;
    if (!groundBelow(*level().getWorld(), body->GetPosition()))
        return;
    b2Vec2 v = body->GetLinearVelocity();
    // Evens out jump heights: falling at -3 becomes -1.5, falling at -10 becomes -5 and is clamped
    // to -2, rising at 5 is cut to 3. This must come before the impulse, which adds to whatever
    // speed is left.
    float vy = v.y < 0.0f ? v.y * 0.5f : v.y;
    vy = std::clamp(vy, -MaxFallBeforeJump, MaxRiseBeforeJump);
    body->SetLinearVelocity(b2Vec2(v.x, vy));
    // Applied at the centre of mass, so the jump adds no spin.
    body->ApplyLinearImpulse(b2Vec2(0.0f, JumpImpulse), body->GetWorldCenter(), true);
}

void Player::render(sf::RenderTarget& target, sf::RenderStates& states) const {
    target.draw(disc, states);
    target.draw(radiusLine, states);
}

} // namespace gx
