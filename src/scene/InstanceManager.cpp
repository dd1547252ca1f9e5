#include "scene/InstanceManager.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace gx {

namespace {
const InstanceManager::ObjectSet noObjects;
constexpr const char* NotOwned = "Argument 'object' is not owned by this InstanceManager.";
} // namespace

InstanceManager::InstanceManager(Game& owner) : game(owner) {}

InstanceManager::~InstanceManager() = default;

void InstanceManager::add(std::unique_ptr<GameObject> object) {
    GameObject& added = *object;
    objects[added.getId()] = std::move(object);
    // A multimap places a new entry after those already at its depth.
    added.depthEntry = objectsByDepth.emplace(added.getDepth(), &added);
    updateOrderStale = true;
    added.registered = true;
    added.onCreate();
    // Entered in the name index only after onCreate, so an object does not find itself there.
    if (!added.getName().empty())
        objectsByName[added.getName()].insert(&added);
}

void InstanceManager::remove(GameObject& object) {
    if (!owns(object))
        throw std::invalid_argument(NotOwned);
    if (updating) {
        pendingRemovals.push_back(object.getId());
        return;
    }
    detachOwned(object);
    object.onDestroy();
    // onDestroy may have changed the map, so look the entry up again.
    std::unique_ptr<GameObject> owned = std::move(objects[object.getId()]);
    objects.erase(object.getId());
    if (!object.getName().empty()) {
        auto named = objectsByName.find(object.getName());
        if (named != objectsByName.end())
            named->second.erase(&object);
    }
}

void InstanceManager::clear() {
    // Collected in depth order rather than the id map's hash order, so that objects of equal
    // depth go in the order they are updated, the same in every run. Detached objects are in
    // the map only and join at their depth.
    std::vector<GameObject*> doomed;
    doomed.reserve(objects.size());
    for (const auto& [depth, object] : objectsByDepth)
        if (!object->isPersistent())
            doomed.push_back(object);
    for (const auto& [id, object] : objects)
        if (!object->isRegistered() && !object->isPersistent())
            doomed.push_back(object.get());
    // The ObjectWorld owns the physics world and sits below every physics object, so removing
    // the highest depths first lets every body go before its world does.
    std::stable_sort(doomed.begin(), doomed.end(),
                     [](GameObject* a, GameObject* b) { return a->getDepth() > b->getDepth(); });
    for (GameObject* object : doomed)
        remove(*object);
}

void InstanceManager::detach(GameObject& object) {
    if (object.isRegistered() && !owns(object))
        throw std::invalid_argument(NotOwned);
    detachOwned(object);
}

void InstanceManager::setDepth(GameObject& object, int depth) {
    if (!object.isRegistered()) {
        object.depth = depth;
        return;
    }
    if (!owns(object))
        throw std::invalid_argument(NotOwned);
    objectsByDepth.erase(object.depthEntry);
    object.depth = depth;
    object.depthEntry = objectsByDepth.emplace(depth, &object);
    updateOrderStale = true;
}

const InstanceManager::ObjectSet& InstanceManager::findByName(const std::string& name) const {
    auto named = objectsByName.find(name);
    return named == objectsByName.end() ? noObjects : named->second;
}

void InstanceManager::update(float dt) {
    if (updateOrderStale)
        refreshUpdateOrder();
    updating = true;
    // An object detached during the pass has left the depth order: it is not updated any more.
    for (GameObject* object : updateOrder)
        if (object->isRegistered())
            object->update(dt);
    updating = false;

    while (!pendingRemovals.empty()) {
        int id = pendingRemovals.back();
        pendingRemovals.pop_back();
        auto entry = objects.find(id);
        if (entry != objects.end())
            remove(*entry->second);
    }
    while (!pendingAdditions.empty()) {
        std::unique_ptr<GameObject> object = std::move(pendingAdditions.front());
        pendingAdditions.pop_front();
        add(std::move(object));
    }
}

void InstanceManager::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    for (const auto& [depth, object] : objectsByDepth)
        if (object->isVisible())
            target.draw(*object, states);
}

bool InstanceManager::owns(const GameObject& object) const {
    auto entry = objects.find(object.getId());
    return entry != objects.end() && entry->second.get() == &object;
}

void InstanceManager::detachOwned(GameObject& object) {
    if (!object.isRegistered())
        return;
    object.registered = false;
    objectsByDepth.erase(object.depthEntry);
    updateOrderStale = true;
}

void InstanceManager::refreshUpdateOrder() {
    updateOrder.clear();
    for (const auto& [depth, object] : objectsByDepth)
        updateOrder.push_back(object);
    updateOrderStale = false;
}

} // namespace gx
