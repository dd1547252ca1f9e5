#pragma once

#include "physics/Box2dObject.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <box2d/b2_math.h>

namespace gx {

/// The red ball the user steers: a dynamic circle of radius 0.5 m pushed and spun by MoveLeft
/// and MoveRight, jumping when a fan of short rays below it finds something, and restarting the
/// level on Reset.
class Player : public Box2dObject {
public:
    static constexpr int Depth = -10;
    static constexpr float Radius = 0.5f;

    explicit Player(Game& owner);

    void update(float dt) override;

    /// The multiplier of the horizontal push for a requested direction (-1 or +1) at the ball's
    /// horizontal speed vx: braking against the motion pushes harder, up to six times.
    static float driveFactor(float direction, float vx);
    /// Whether any of the jump rays from that centre finds a fixture within reach.
    static bool groundBelow(const b2World& world, b2Vec2 centre);

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override;
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    void drive();
    void jump();

    sf::CircleShape disc;
    sf::RectangleShape radiusLine;
};

} // namespace gx
