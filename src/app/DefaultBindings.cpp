#include "app/DefaultBindings.hpp"

#include "input/Input.hpp"

namespace gx {

namespace {

struct DefaultBinding {
    Action action;
    Input::InputType type;
    int code;
};

using Kind = Input::InputType;
using Key = sf::Keyboard;
using Button = sf::Mouse;

constexpr DefaultBinding defaultBindings[] = {
    {Action::MoveLeft, Kind::Keyboard, Key::A},
    {Action::MoveLeft, Kind::Keyboard, Key::Left},
    {Action::MoveRight, Kind::Keyboard, Key::D},
    {Action::MoveRight, Kind::Keyboard, Key::Right},
    {Action::Jump, Kind::Keyboard, Key::W},
    {Action::Jump, Kind::Keyboard, Key::Up},
    {Action::SpawnObject, Kind::Keyboard, Key::Space},
    {Action::SpawnObject, Kind::Mouse, Button::Right},
    {Action::Reset, Kind::Keyboard, Key::R},
    {Action::Reset, Kind::Keyboard, Key::F10},
    {Action::Reset, Kind::Mouse, Button::Middle},
    {Action::DebugDrawToggle, Kind::Keyboard, Key::F1},
    {Action::DebugDrawClear, Kind::Keyboard, Key::F2},
    {Action::DebugDrawShapes, Kind::Keyboard, Key::F3},
    {Action::DebugDrawJoints, Kind::Keyboard, Key::F4},
    {Action::DebugDrawAabb, Kind::Keyboard, Key::F5},
    {Action::DebugDrawCenterOfMass, Kind::Keyboard, Key::F6},
};

} // namespace

void bindDefaultControls(Input& input) {
    for (const DefaultBinding& binding : defaultBindings)
        input.bind(binding.action, binding.type, static_cast<std::uint16_t>(binding.code));
}

} // namespace gx
