#pragma once

#include "scene/GameObject.hpp"

#include <box2d/b2_draw.h>

#include <cstdint>
#include <memory>

class b2World;

namespace gx {

class DebugDraw;

/// Moves the window's view with the followed object and switches the physics debug overlay.
///
/// Its visible flag is the overlay switch: with the lowest depth of all, it is updated after
/// every object and, while visible, draws the overlay over everything else.
class Camera : public GameObject {
public:
    static constexpr int Depth = -100000;
    /// Wipe the picture before the overlay is drawn (read only by render, not by Box2D).
    static constexpr std::uint32_t ClearBit = 0x10000000;
    /// The overlay starts by wiping the picture and drawing shapes and joints.
    static constexpr std::uint32_t DefaultFlags =
        ClearBit | b2Draw::e_shapeBit | b2Draw::e_jointBit;
    /// Pixels the view centre sits above the followed object.
    static constexpr float LookAhead = 60.0f;

    explicit Camera(Game& owner);
    /// Deletes the overlay without touching the world: the world is gone by then.
    ~Camera() override;

    /// The object to centre on; null stops following. It must outlive its following.
    void follow(GameObject* object) { followed = object; }
    GameObject* getFollowed() const { return followed; }

    /// Refuses a scene that is not a level (std::logic_error) and keeps the level's world.
    void onCreate() override;
    void update(float dt) override;

    std::uint32_t getDebugFlags() const { return debugFlags; }
    DebugDraw* getDebugDraw() const { return debugDraw.get(); }

protected:
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    void toggleFlags();

    GameObject* followed = nullptr;
    b2World* world = nullptr;
    std::unique_ptr<DebugDraw> debugDraw;
    std::uint32_t debugFlags = DefaultFlags;
};

} // namespace gx
