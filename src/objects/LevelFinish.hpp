#pragma once

#include "app/Game.hpp"
#include "app/ResourceManager.hpp"
#include "objects/TriggerSensor.hpp"
#include "physics/Box2dObject.hpp"
#include "physics/Box2dSprite.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

#include <memory>

namespace gx {

/// The level exit: an untinted "Finish.png" sign over a 1 m by 1.5 m sensor centred on the
/// position. When the ball reaches it the game switches to a fresh NextLevel, a scene class
/// constructed from the Game. The sensor is never turned; only the sign follows the rotation.
template <typename NextLevel> class LevelFinish : public Box2dObject {
public:
    static constexpr int Depth = -6;

    explicit LevelFinish(Game& owner) : Box2dObject(owner, "") {
        owner.getInstanceManager().setDepth(*this, Depth);
    }

    void onCreate() override {
        sprite =
            std::make_unique<Box2dSprite>(*getGame().getResourceManager().getTexture("Finish.png"));
        sprite->setOrigin({15.0f, 22.5f});
        Box2dObject::onCreate();
    }

    void onDestroy() override { destroyTriggerSensor(level(), body, contactHandle); }

    void update(float) override {
        if (reached)
            getGame().setScene(std::make_unique<NextLevel>(getGame()));
    }

    /// Runs inside the physics step: only records the arrival.
    void onBeginContact(b2Contact*) { reached = true; }

    bool isReached() const { return reached; }

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override {
        return createTriggerSensor(*world, *contactManager, toB2(getPosition()), 0.0f, pickupBox(),
                                   contactHandle,
                                   [this](b2Contact* contact) { onBeginContact(contact); });
    }

    void render(sf::RenderTarget& target, sf::RenderStates& states) const override {
        if (sprite)
            target.draw(*sprite, states);
    }

private:
    std::unique_ptr<Box2dSprite> sprite;
    int contactHandle = 0;
    bool reached = false;
};

} // namespace gx
