#pragma once

#include "physics/Box2dObject.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/VertexArray.hpp>

namespace gx {

/// A spring-loaded plate that throws the ball: a light dynamic pad on a motorised prismatic
/// joint above an invisible static base. The motor drives the pad out to the end of its travel;
/// a ball landing on it presses it back and is launched when the motor drives it out again.
///
/// The position at creation is the centre of the base, the rotation tilts the whole pad (its
/// axis is the local +y); afterwards the transform follows the pad body. Pads pass through
/// level geometry but collide with the ball, doors and each other.
class BouncePad : public Box2dObject {
public:
    /// Sizes in metres, force in newtons, speed in metres per second along the axis.
    BouncePad(Game& owner, float plateWidth, float plateHeight, float plateTravel,
              float motorForceLimit, float speed);

    /// Destroys the pad, then the base; the joint goes with them.
    void onDestroy() override;
    void update(float dt) override;

    b2Body* getBaseBody() const { return baseBody; }

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override;
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    b2Body* baseBody = nullptr;
    float width;
    float height;
    float travel;
    float maxMotorForce;
    float motorSpeed;
    sf::RectangleShape plate;
    mutable sf::VertexArray spring;
};

} // namespace gx
