#pragma once

#include "objects/ColoredKey.hpp"
#include "physics/Box2dSprite.hpp"

#include <memory>

class b2Contact;

namespace gx {

/// A key lying in the level: a 1 m by 1.5 m sensor centred on the position, drawn as the key
/// image tinted with the key colour. Touched by the ball, it is collected and removed.
class SimpleKey : public ColoredKey {
public:
    static constexpr int Depth = -5;

    SimpleKey(Game& owner, const sf::Color& keyColor);
    ~SimpleKey() override;

    void onCreate() override;
    /// Removes the contact registration and the body, then reports the key if it had not been.
    void onDestroy() override;
    void update(float dt) override;
    /// Runs inside the physics step: only records the touch.
    void onBeginContact(b2Contact* contact);

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override;
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    std::unique_ptr<Box2dSprite> sprite;
    int contactHandle = 0;
    bool touched = false;
};

} // namespace gx
