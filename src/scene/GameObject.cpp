/*
 * Supplies what scene objects inherit: process-wide ids, empty lifecycle hooks, and a draw that
 * applies the object's transform before calling render.
 */
#include "scene/GameObject.hpp"

#include "app/SfmlCompat.hpp"

#include <atomic>

namespace gx {

namespace {
std::atomic<int> nextId{0};
}

GameObject::GameObject(Game& owner, std::string objectName)
    : game(owner), id(nextId.fetch_add(1)), name(std::move(objectName)) {}

GameObject::~GameObject() = default;

void GameObject::setRotation(float degrees) {
    rotation = compat::wrapDegrees(degrees);
    compat::setRotation(*this, rotation);
}

void GameObject::onCreate() {}

void GameObject::onDestroy() {}

void GameObject::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // The states were passed by value, so the caller's transform stays unchanged.
    states.transform *= getTransform();
    render(target, states);
}

} // namespace gx
