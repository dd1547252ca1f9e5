#include "scene/Scene.hpp"

namespace gx {

Scene::Scene(SceneKind kind, Game& game) : kind(kind), game(game) {}

Scene::~Scene() = default;

} // namespace gx
