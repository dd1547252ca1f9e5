/*
 * Ties a game object to its body in the current level: creation and destruction go through the
 * level's world, followBody copies the body's pose into the transform, and draw maps that
 * transform to pixels.
 */
#include "physics/Box2dObject.hpp"

#include "app/Game.hpp"
#include "physics/Units.hpp"
#include "scene/SceneLevel.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

namespace gx {

SceneLevel& Box2dObject::level() const {
    return levelForPhysics(getGame());
}

void Box2dObject::onCreate() {
    SceneLevel& scene = level();
    body = createBody(scene.getWorld(), scene.getContactManager());
}

void Box2dObject::onDestroy() {
    // The level is looked up only when there is a body to destroy, so an object without one needs
    // no level scene here.
    if (body)
        level().getWorld()->DestroyBody(body);
    body = nullptr;
}

void Box2dObject::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    const float height = levelHeight(getGame());
    const sf::Transform& own = getTransform();
    // The product depends on these three inputs alone. Its rightmost factor acts first: a point is
    // placed by the object in metres, then mapped to pixels, then moved by the caller's transform.
    if (!drawTransform.holds(states.transform, own, height)) {
        sf::Transform combined = states.transform;
        combined *= physicsToPixels(height);
        combined *= own;
        drawTransform.store(states.transform, own, height, combined);
    }
    states.transform = drawTransform.get();
    render(target, states);
}

void Box2dObject::followBody() {
    if (!body || !body->IsAwake())
        return;
    const b2Vec2& position = body->GetPosition();
    setPosition({position.x, position.y});
    setRotation(toDegrees(body->GetAngle()));
}

float levelHeight(Game& game) {
    SceneLevel* current = currentLevel(game);
    return current ? static_cast<float>(current->getLevelSize().y) : 0.0f;
}

} // namespace gx
