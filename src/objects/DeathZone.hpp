#pragma once

#include "physics/Box2dObject.hpp"

class b2Contact;

namespace gx {

/// An invisible axis-aligned sensor where the ball must not go: touching it restarts the level.
/// Its position is the zone's lower-left corner; its rotation is ignored.
class DeathZone : public Box2dObject {
public:
    /// Width and height in metres.
    DeathZone(Game& owner, float zoneWidth, float zoneHeight);

    /// Removes the contact registration, then the body.
    void onDestroy() override;
    /// Requests the restart once per contact that began since the last update.
    void update(float dt) override;
    /// Runs inside the physics step: only records the touch.
    void onBeginContact(b2Contact* contact);

    float getWidth() const { return width; }
    float getHeight() const { return height; }

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override;
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    float width;
    float height;
    int contactHandle = 0;
    bool triggered = false;
};

} // namespace gx
