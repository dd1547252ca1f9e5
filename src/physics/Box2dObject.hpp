#pragma once

#include "physics/TransformCache.hpp"
#include "scene/GameObject.hpp"

class b2Body;
class b2World;

namespace gx {

class ContactManager;
class SceneLevel;

/// A GameObject that owns one Box2D body. The body is created when the object is registered in
/// a level scene and destroyed when the object is removed.
///
/// The transform holds metres and degrees (counter-clockwise, like the body angle); render()
/// draws in metres with y up, the origin at the object's position.
class Box2dObject : public GameObject {
public:
    using GameObject::GameObject;

    /// Refuses a scene that is not a level (std::logic_error), then creates the body.
    void onCreate() override;
    /// Destroys the body, if any, in the current level's world.
    void onDestroy() override;

    b2Body* getBody() const { return body; }

protected:
    /// Maps metres with y up to the level's pixels, adds the object's transform, then renders.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

    /// Builds the object's bodies and fixtures at its current position and rotation and returns
    /// the main one. Called once, from onCreate; may register contact callbacks.
    virtual b2Body* createBody(b2World* world, ContactManager* contactManager) = 0;

    /// The current scene as a level; throws std::logic_error if it is not one.
    SceneLevel& level() const;
    /// The body's position and angle into the transform, while the body is awake.
    void followBody();

    b2Body* body = nullptr;

private:
    // The map to pixels times the object's transform, kept while neither changes.
    mutable TransformCache drawTransform;
};

/// The current level's height in pixels, the value that flips physics y onto the screen.
float levelHeight(Game& game);

} // namespace gx
