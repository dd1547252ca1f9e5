#pragma once

#include "input/Action.hpp"
#include "input/Input.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace gx {

/// One key or mouse button of a control: the binding Input gets, and the name players read.
struct ControlInput {
    Input::InputType type = Input::InputType::Keyboard;
    std::uint16_t code = 0;
    /// Empty for an unused place in Control::inputs.
    std::string_view name;
};

/// One of the game's controls: its action, what it does in a player's words, and the keys and
/// buttons bound to it.
struct Control {
    Action action;
    /// A few plain words, capitalised and without a full stop ("Roll left"). They go unescaped
    /// into Markdown, roff and XML, so they hold none of | \ " < > &. Empty for a control that
    /// does nothing yet: the players' lists leave it out.
    std::string_view does;
    std::array<ControlInput, 3> inputs;

    /// The named inputs, which lead the array.
    constexpr std::span<const ControlInput> bound() const {
        const auto end = std::find_if(inputs.begin(), inputs.end(),
                                      [](const ControlInput& input) { return input.name.empty(); });
        return {inputs.begin(), end};
    }
};

namespace controls {

using Key = sf::Keyboard::Key;
using Button = sf::Mouse::Button;

constexpr ControlInput key(Key which, std::string_view name) {
    return {Input::InputType::Keyboard, Input::codeOf(which), name};
}
constexpr ControlInput button(Button which, std::string_view name) {
    return {Input::InputType::Mouse, Input::codeOf(which), name};
}

/// The game's controls, the one list of them: bindDefaultControls binds every input here, in
/// this order; zorvane-controls-text (dist/controls_text.cpp) writes them into the manual page,
/// the metainfo and the Windows README.txt; and a test holds README.md's table to them.
inline constexpr Control all[] = {
    {Action::MoveLeft, "Roll left", {key(Key::A, "A"), key(Key::Left, "Left")}},
    {Action::MoveRight, "Roll right", {key(Key::D, "D"), key(Key::Right, "Right")}},
    {Action::Jump, "Jump", {key(Key::W, "W"), key(Key::Up, "Up")}},
    {Action::SpawnObject,
     "",
     {key(Key::Space, "Space"), button(Button::Right, "right mouse button")}},
    {Action::Reset,
     "Restart the level",
     {key(Key::R, "R"), key(Key::F10, "F10"), button(Button::Middle, "middle mouse button")}},
    {Action::DebugDrawToggle, "Physics overlay on / off", {key(Key::F1, "F1")}},
    {Action::DebugDrawClear, "Black background under the overlay on / off", {key(Key::F2, "F2")}},
    {Action::DebugDrawShapes, "Shapes in the overlay on / off", {key(Key::F3, "F3")}},
    {Action::DebugDrawJoints, "Joints in the overlay on / off", {key(Key::F4, "F4")}},
    {Action::DebugDrawAabb, "Bounding boxes in the overlay on / off", {key(Key::F5, "F5")}},
    {Action::DebugDrawCenterOfMass,
     "Centres of mass in the overlay on / off",
     {key(Key::F6, "F6")}},
};

} // namespace controls

} // namespace gx
