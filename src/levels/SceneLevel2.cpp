#include "levels/SceneLevel2.hpp"

#include "app/Game.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"

namespace gx {

void SceneLevel2::onEnter() {
    InstanceManager& objects = getGame().getInstanceManager();
    auto* objectWorld = objects.create<ObjectWorld>(0, 0, 0);
    world = objectWorld->getWorld();
    contactManager = objectWorld->getContactManager();
}

void SceneLevel2::restart() {
    getGame().setScene(std::make_unique<SceneLevel2>(getGame()));
}

} // namespace gx
