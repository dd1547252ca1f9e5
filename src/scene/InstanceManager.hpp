#pragma once

#include "scene/GameObject.hpp"

#include <SFML/Graphics/Drawable.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace gx {

class Game;

/// Owns every GameObject of the running game, keeps them ordered by depth (highest first),
/// updates and draws them, and finds them by name.
///
/// While the update pass runs, creations and removals are queued and carried out when the pass
/// ends: removals first, most recent request first, then additions, oldest first.
///
/// Registration, removal, detach and a depth change each cost O(log n), however many objects
/// share a depth.
class InstanceManager : public sf::Drawable {
public:
    using ObjectSet = std::unordered_set<GameObject*>;
    using DepthOrder = std::multimap<int, GameObject*, std::greater<int>>;

    explicit InstanceManager(Game& owner);
    ~InstanceManager() override;
    InstanceManager(const InstanceManager&) = delete;
    InstanceManager& operator=(const InstanceManager&) = delete;

    /// Constructs a T from the Game and args, places it (x, y, rotation in degrees; physics
    /// objects read metres with y up) and registers it, or queues it during the update pass.
    /// The registry owns the result.
    template <typename T, typename... Args>
    T* create(float x, float y, float rotation, Args&&... args);

    /// Registers an object at once: depth order, registered flag, onCreate, then the name index.
    void add(std::unique_ptr<GameObject> object);
    /// Removes and destroys an object, or queues the removal during the update pass.
    /// Throws std::invalid_argument if this registry does not own the object.
    void remove(GameObject& object);
    /// Removes every object that is not persistent, highest depth first.
    void clear();
    /// Takes a registered object out of the update and draw order; it stays owned and named.
    /// Does nothing to an object that is not registered. Throws std::invalid_argument, changing
    /// nothing, for an object registered in another registry.
    void detach(GameObject& object);
    /// Moves a registered object within the depth order, after the objects already at that
    /// depth; an object not registered only takes the depth. Throws std::invalid_argument,
    /// changing nothing, for an object registered in another registry. Must not be used on a
    /// registered object during the update pass.
    void setDepth(GameObject& object, int depth);
    /// The registered objects with that name; an empty set if there are none.
    const ObjectSet& findByName(const std::string& name) const;

    /// The update pass, with the frame time in seconds.
    void update(float dt);
    bool isUpdating() const { return updating; }

    /// Read-only views for tools and checks.
    const std::unordered_map<int, std::unique_ptr<GameObject>>& getObjects() const {
        return objects;
    }
    const DepthOrder& getDepthOrder() const { return objectsByDepth; }
    const std::unordered_map<std::string, ObjectSet>& getNameIndex() const { return objectsByName; }
    std::size_t getPendingAdditionCount() const { return pendingAdditions.size(); }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    static_assert(std::is_same_v<decltype(GameObject::depthEntry), DepthOrder::iterator>);

    bool owns(const GameObject& object) const;
    /// detach for an object known to be this registry's.
    void detachOwned(GameObject& object);
    void refreshUpdateOrder();

    std::unordered_map<int, std::unique_ptr<GameObject>> objects;
    std::unordered_map<std::string, ObjectSet> objectsByName;
    DepthOrder objectsByDepth;
    std::deque<std::unique_ptr<GameObject>> pendingAdditions;
    std::deque<int> pendingRemovals;
    Game& game;
    bool updating = false;
    // The update pass walks the depth order as a flat list: following the tree's nodes through
    // memory cost more than the updates of a level's objects themselves. Refreshed by the first
    // pass after the depth order changed; objects detached since are skipped.
    std::vector<GameObject*> updateOrder;
    bool updateOrderStale = false;
};

template <typename T, typename... Args>
T* InstanceManager::create(float x, float y, float rotation, Args&&... args) {
    auto object = std::make_unique<T>(game, std::forward<Args>(args)...);
    object->setPosition({x, y});
    object->setRotation(rotation);
    T* result = object.get();
    if (updating) {
        object->registered = false;
        pendingAdditions.push_back(std::move(object));
    } else {
        add(std::move(object));
    }
    return result;
}

} // namespace gx
