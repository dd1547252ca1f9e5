#pragma once

#include "objects/ColoredDoor.hpp"
#include "physics/Box2dSprite.hpp"

#include <memory>

namespace gx {

/// A coloured door: a thin solid slab 0.16 m by 2 m centred on the position, drawn as a tinted
/// frame and, while closed, a tinted sliding panel. Closed exactly while it has a body.
class SimpleDoor : public ColoredDoor {
public:
    static constexpr int Depth = -4;

    SimpleDoor(Game& owner, const sf::Color& doorColor);
    ~SimpleDoor() override;

    void onCreate() override;
    void update(float dt) override;
    void open() override;
    void close() override;

    bool isOpen() const { return body == nullptr; }

protected:
    b2Body* createBody(b2World* world, ContactManager* contactManager) override;
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    std::unique_ptr<Box2dSprite> frameSprite;
    std::unique_ptr<Box2dSprite> sliderSprite;
};

} // namespace gx
