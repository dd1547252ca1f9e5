#pragma once

#include "scene/Scene.hpp"

#include <SFML/System/Vector2.hpp>

class b2World;

namespace gx {

class ContactManager;

/// The base of the playable levels: ties a level to its physics world and contact dispatcher
/// and does the per-frame work every level shares.
///
/// The world and the ContactManager belong to the level's ObjectWorld object; the scene only
/// points at them. Both are null until the level's onEnter has created that object.
class SceneLevel : public Scene {
public:
    explicit SceneLevel(Game& owner);

    b2World* getWorld() const { return world; }
    ContactManager* getContactManager() const { return contactManager; }

    /// Closes the window on its close event; ignores everything else.
    void handleEvent(const sf::Event& event) override;
    /// The longest frame time the level is stepped with (seconds); see update.
    static constexpr float MaxFrameTime = 180.0f;

    /// One physics step, then the object update pass (whose ObjectWorld steps once more), both
    /// with the frame time dt. A frame longer than MaxFrameTime, as after the game was stopped
    /// and resumed, steps the level as a frame of MaxFrameTime; one too short for the physics to
    /// divide by (its inverse not finite) steps nothing.
    void update(float dt) override;
    void onExit() override;

    /// Width and height of the level in pixels. The height flips physics y to screen y.
    virtual sf::Vector2i getLevelSize() const = 0;
    /// Replaces this level with a fresh instance of the same level.
    virtual void restart() = 0;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
    /// What every level builds first, from its onEnter: its ObjectWorld, whose world and
    /// dispatcher it publishes to its objects, then (unless told not to) the KeyController that
    /// keys and doors look up.
    void createLevelBasics(bool keyController = true);
    /// Publishes the level's world and dispatcher, owned by its ObjectWorld, to its objects.
    void attachPhysics(b2World* levelWorld, ContactManager* levelContacts) {
        world = levelWorld;
        contactManager = levelContacts;
    }

private:
    b2World* world = nullptr;
    ContactManager* contactManager = nullptr;
};

/// The current scene as a level, or null when there is none or it is another kind of scene.
SceneLevel* currentLevel(Game& game);

/// The current level, for an object that needs its physics world; throws std::logic_error
/// ("Cannot instanciate Box2D objects in a non-level Scene.") when the scene is not a level.
SceneLevel& levelForPhysics(Game& game);

} // namespace gx
