#pragma once

#include <box2d/b2_world_callbacks.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class b2Contact;
class b2Fixture;
struct b2ContactImpulse;
struct b2Manifold;

namespace gx {

using ContactCallback = std::function<void(b2Contact*)>;
using PreSolveCallback = std::function<void(b2Contact*, const b2Manifold*)>;
using PostSolveCallback = std::function<void(b2Contact*, const b2ContactImpulse*)>;

/// The world's one contact listener: routes every contact event to the callbacks registered
/// for the fixtures involved, fixture A's first, each fixture's in registration order.
///
/// Callbacks run inside b2World::Step. They must not create or destroy bodies, fixtures or
/// joints, nor change the registrations being dispatched: record a flag and act on it in the
/// object's next update.
class ContactManager : public b2ContactListener {
public:
    ContactManager();
    ~ContactManager() override;
    ContactManager(const ContactManager&) = delete;
    ContactManager& operator=(const ContactManager&) = delete;

    /// Returns a handle, unique within this manager and counted from 1.
    int addBeginContactCallback(b2Fixture* fixture, ContactCallback callback);
    /// Removes the fixture's registration with that handle; anything else changes nothing.
    void removeBeginContactCallback(b2Fixture* fixture, int handle);
    int addEndContactCallback(b2Fixture* fixture, ContactCallback callback);
    void removeEndContactCallback(b2Fixture* fixture, int handle);
    int addPreSolveCallback(b2Fixture* fixture, PreSolveCallback callback);
    void removePreSolveCallback(b2Fixture* fixture, int handle);
    int addPostSolveCallback(b2Fixture* fixture, PostSolveCallback callback);
    void removePostSolveCallback(b2Fixture* fixture, int handle);

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    /// Registrations currently held for begin contacts, over all fixtures.
    std::size_t getBeginContactCallbackCount() const;

private:
    // One list per fixture keeps that fixture's callbacks in registration order.
    template <typename Callback>
    using Registry = std::unordered_map<b2Fixture*, std::vector<std::pair<int, Callback>>>;

    template <typename Callback>
    int addCallback(Registry<Callback>& registry, b2Fixture* fixture, Callback callback);
    template <typename Callback>
    static void removeCallback(Registry<Callback>& registry, b2Fixture* fixture, int handle);
    template <typename Callback, typename... Args>
    static void dispatch(Registry<Callback>& registry, b2Contact* contact, Args... args);

    int lastHandle = 0;
    Registry<ContactCallback> beginContactCallbacks;
    Registry<ContactCallback> endContactCallbacks;
    Registry<PreSolveCallback> preSolveCallbacks;
    Registry<PostSolveCallback> postSolveCallbacks;
};

} // namespace gx
