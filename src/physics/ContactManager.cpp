/*
 * Keeps a separate table of callbacks for each of the four contact events and forwards Box2D's
 * listener calls to them. The public add and remove methods only choose the table; addCallback,
 * removeCallback and dispatch do the work for all four. A registration is identified by its event,
 * its fixture and its handle together, so removal needs the same three that were used to add it.
 */
#include "physics/ContactManager.hpp"

#include <box2d/b2_contact.h>

#include <algorithm>

namespace gx {

ContactManager::ContactManager() = default;

ContactManager::~ContactManager() = default;

template <typename Callback>
int ContactManager::addCallback(Registry<Callback>& registry, b2Fixture* fixture,
                                Callback callback) {
    // One counter serves all four tables and is not turned back on removal. Registering a begin,
    // an end and another begin callback gives 1, 2 and 3; removing 3 makes the next one 4.
    ++lastHandle;
    registry[fixture].emplace_back(lastHandle, std::move(callback));
    return lastHandle;
}

template <typename Callback>
void ContactManager::removeCallback(Registry<Callback>& registry, b2Fixture* fixture, int handle) {
    auto entries = registry.find(fixture);
    if (entries == registry.end())
        return;
    auto& list = entries->second;
    auto match = std::find_if(list.begin(), list.end(),
                              [handle](const auto& entry) { return entry.first == handle; });
    if (match == list.end())
        return;
    // Erasing from the vector shifts the later entries down and so keeps their registration order.
    list.erase(match);
    // A destroyed fixture's address may be handed to a new one; leave no entry behind for it.
    if (list.empty())
        registry.erase(entries);
}

template <typename Callback, typename... Args>
void ContactManager::dispatch(Registry<Callback>& registry, b2Contact* contact, Args... args) {
    // Box2D reports every touching contact before and after each solve; most levels register
    // nothing for those, and looking both fixtures up in an empty table is not free.
    if (registry.empty())
        return;
    // Both fixtures are looked up separately, so a contact between two registered fixtures runs
    // both lists.
    for (b2Fixture* fixture : {contact->GetFixtureA(), contact->GetFixtureB()}) {
        auto entries = registry.find(fixture);
        if (entries == registry.end())
            continue;
        // This walks the stored vector itself, not a copy: adding a callback for this fixture
        // could reallocate it, and removing the last one would erase it from the table during the
        // loop.
        for (auto& [handle, callback] : entries->second)
            callback(contact, args...);
    }
}

int ContactManager::addBeginContactCallback(b2Fixture* fixture, ContactCallback callback) {
    return addCallback(beginContactCallbacks, fixture, std::move(callback));
}

void ContactManager::removeBeginContactCallback(b2Fixture* fixture, int handle) {
    removeCallback(beginContactCallbacks, fixture, handle);
}

int ContactManager::addEndContactCallback(b2Fixture* fixture, ContactCallback callback) {
    return addCallback(endContactCallbacks, fixture, std::move(callback));
}

void ContactManager::removeEndContactCallback(b2Fixture* fixture, int handle) {
    removeCallback(endContactCallbacks, fixture, handle);
}

int ContactManager::addPreSolveCallback(b2Fixture* fixture, PreSolveCallback callback) {
    return addCallback(preSolveCallbacks, fixture, std::move(callback));
}

void ContactManager::removePreSolveCallback(b2Fixture* fixture, int handle) {
    removeCallback(preSolveCallbacks, fixture, handle);
}

int ContactManager::addPostSolveCallback(b2Fixture* fixture, PostSolveCallback callback) {
    return addCallback(postSolveCallbacks, fixture, std::move(callback));
}

void ContactManager::removePostSolveCallback(b2Fixture* fixture, int handle) {
    removeCallback(postSolveCallbacks, fixture, handle);
}

void ContactManager::BeginContact(b2Contact* contact) {
    dispatch(beginContactCallbacks, contact);
}

// Box2D also calls this outside a step, when a body with touching contacts is destroyed.
void ContactManager::EndContact(b2Contact* contact) {
    dispatch(endContactCallbacks, contact);
}

// Box2D makes no pre-solve or post-solve calls for sensors, so a sensor fixture can use only begin
// and end callbacks. The old manifold is valid only during the call.
void ContactManager::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    dispatch(preSolveCallbacks, contact, oldManifold);
}

void ContactManager::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    dispatch(postSolveCallbacks, contact, impulse);
}

// Counts callbacks, not fixtures: one fixture with two registrations and another with one give 3.
std::size_t ContactManager::getBeginContactCallbackCount() const {
    std::size_t count = 0;
    for (const auto& [fixture, list] : beginContactCallbacks)
        count += list.size();
    return count;
}

} // namespace gx
