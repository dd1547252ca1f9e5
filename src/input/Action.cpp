/*
 * Builds the name lookup from the name array during static initialisation, so the array must be
 * defined first.
 */
#include "input/Action.hpp"

namespace gx {

const std::array<std::string, ActionCount> actionNames = {
    "MoveLeft",
    "MoveRight",
    "Jump",
    "SpawnObject",
    "Reset",
    "DebugDrawToggle",
    "DebugDrawClear",
    "DebugDrawShapes",
    "DebugDrawJoints",
    "DebugDrawAabb",
    "DebugDrawCenterOfMass",
};

const std::unordered_map<std::string, Action> actionsByName = [] {
    std::unordered_map<std::string, Action> byName;
    // Index 0, "MoveLeft", becomes value 1; index 10 becomes 11.
    for (std::size_t i = 0; i < ActionCount; ++i)
        byName.emplace(actionNames[i], static_cast<Action>(i + 1));
    return byName;
}();

} // namespace gx
