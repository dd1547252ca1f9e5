#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace gx {

/// A named game action. Game code asks for actions, never for keys or buttons.
/// No action has the value 0.
enum class Action : std::uint16_t {
    MoveLeft = 1,
    MoveRight = 2,
    Jump = 3,
    SpawnObject = 4,
    Reset = 5,
    DebugDrawToggle = 6,
    DebugDrawClear = 7,
    DebugDrawShapes = 8,
    DebugDrawJoints = 9,
    DebugDrawAabb = 10,
    DebugDrawCenterOfMass = 11,
};

constexpr std::size_t ActionCount = 11;

/// Action by its name ("MoveLeft" ... "DebugDrawCenterOfMass").
extern const std::unordered_map<std::string, Action> actionsByName;
/// Names in value order: the name of action v is element v - 1.
extern const std::array<std::string, ActionCount> actionNames;

} // namespace gx
