/*
 * Stores the kind and Game that every derived scene shares.
 */
#include "scene/Scene.hpp"

namespace gx {

Scene::Scene(SceneKind sceneKind, Game& owner) : kind(sceneKind), game(owner) {}

Scene::~Scene() = default;

} // namespace gx
