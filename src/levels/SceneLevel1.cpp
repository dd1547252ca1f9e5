#include "levels/SceneLevel1.hpp"

#include "app/Game.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"

namespace gx {

void SceneLevel1::onEnter() {
    InstanceManager& objects = getGame().getInstanceManager();
    auto* objectWorld = objects.create<ObjectWorld>(0, 0, 0);
    world = objectWorld->getWorld();
    contactManager = objectWorld->getContactManager();
}

void SceneLevel1::restart() {
    getGame().setScene(std::make_unique<SceneLevel1>(getGame()));
}

} // namespace gx
