#pragma once

#include "scene/GameObject.hpp"

#include <memory>

class b2World;

namespace gx {

class ContactManager;

/// Owns a level's physics world and its ContactManager, and steps the world once more in the
/// update pass (the level scene steps it first), so the world advances two steps per frame.
///
/// Each level creates one, first of all its objects; with depth -80000 it updates after every
/// level object but the Camera, and a level's clear removes it after every physics object.
class ObjectWorld : public GameObject {
public:
    static constexpr int Depth = -80000;
    /// Box2D's solver iterations for every step of a level's world, the scene's step and this
    /// object's alike.
    static constexpr int VelocityIterations = 8;
    static constexpr int PositionIterations = 4;

    explicit ObjectWorld(Game& owner);
    /// Deletes the ContactManager, then the world with whatever is still in it.
    ~ObjectWorld() override;

    /// Creates the world with gravity (0, -12) m/s² and installs the ContactManager.
    void onCreate() override;
    void update(float dt) override;

    /// Both null until onCreate. Not owned by the caller.
    b2World* getWorld() const { return world.get(); }
    ContactManager* getContactManager() const { return contactManager.get(); }

protected:
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    // The ContactManager is declared after the world so that it is destroyed first.
    std::unique_ptr<b2World> world;
    std::unique_ptr<ContactManager> contactManager;
};

} // namespace gx
