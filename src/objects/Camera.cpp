/*
 * Centres the window's view each update and runs the physics overlay. onCreate fetches the world;
 * update sets the view, then creates or deletes the DebugDraw to match the visible flag; render
 * draws through it. The chosen flags live in the camera, not in the overlay, so they survive
 * switching it off and on.
 */
#include "objects/Camera.hpp"

#include "app/Game.hpp"
#include "input/Input.hpp"
#include "physics/Box2dObject.hpp"
#include "physics/DebugDraw.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <box2d/b2_world.h>

namespace gx {

namespace {

struct FlagToggle {
    Action action;
    std::uint32_t bit;
};

constexpr FlagToggle flagToggles[] = {
    {Action::DebugDrawClear, Camera::ClearBit},
    {Action::DebugDrawShapes, b2Draw::e_shapeBit},
    {Action::DebugDrawJoints, b2Draw::e_jointBit},
    {Action::DebugDrawAabb, b2Draw::e_aabbBit},
    {Action::DebugDrawCenterOfMass, b2Draw::e_centerOfMassBit},
};

} // namespace

Camera::Camera(Game& owner) : GameObject(owner, "Camera") {
    owner.getInstanceManager().setDepth(*this, Depth);
    setVisible(false);
}

Camera::~Camera() = default;

void Camera::onCreate() {
    world = levelForPhysics(getGame()).getWorld();
}

void Camera::update(float) {
    sf::RenderWindow& window = getGame().getWindow();
    const sf::Vector2f size(window.getSize());
    sf::Vector2f centre(size.x * 0.5f, size.y * 0.5f);
    if (followed) {
        const float height = levelHeight(getGame());
        const sf::Vector2f metres = followed->getPosition();
        // Level y points up and view y points down, hence the flip. With a level height of 1125,
        // an object at y 0 gives a centre y of 1125 - 0 - 60 = 1065.
        centre = {metres.x * PixelsPerMetre, (height - metres.y * PixelsPerMetre) - LookAhead};
    }
    window.setView(sf::View(centre, size));

    const Input& input = getGame().getInput();
    if (input.wasPressed(Action::DebugDrawToggle))
        setVisible(!isVisible());

    if (isVisible()) {
        if (!debugDraw) {
            debugDraw = std::make_unique<DebugDraw>();
            if (world)
                world->SetDebugDraw(debugDraw.get());
        }
        toggleFlags();
        debugDraw->SetFlags(debugFlags);
    } else if (debugDraw) {
        debugDraw.reset();
        // The world holds a plain pointer to the overlay, so it must be cleared once the overlay
        // is deleted.
        if (world)
            world->SetDebugDraw(nullptr);
    }
}

void Camera::toggleFlags() {
    const Input& input = getGame().getInput();
    // XOR flips one bit per press, so a second press restores the earlier setting.
    for (const FlagToggle& toggle : flagToggles)
        if (input.wasPressed(toggle.action))
            debugFlags ^= toggle.bit;
}

void Camera::render(sf::RenderTarget& target, sf::RenderStates& states) const {
    if (!debugDraw || !world)
        return;
    if (debugFlags & ClearBit)
        target.clear(sf::Color(0, 0, 0, 255));
    // Works on a copy, so the metre-to-pixel transform does not leak into the caller's states.
    sf::RenderStates physics = states;
    physics.transform *= physicsToPixels(levelHeight(getGame()));
    debugDraw->setTarget(target, physics);
    world->DebugDraw();
}

} // namespace gx
