#include "app/DefaultBindings.hpp"

#include "input/Input.hpp"

namespace gx {

namespace {

struct DefaultBinding {
    Action action;
    Input::InputType type;
    std::uint16_t code;
};

using Kind = Input::InputType;
using Key = sf::Keyboard::Key;
using Button = sf::Mouse::Button;

constexpr DefaultBinding defaultBindings[] = {
    {Action::MoveLeft, Kind::Keyboard, Input::codeOf(Key::A)},
    {Action::MoveLeft, Kind::Keyboard, Input::codeOf(Key::Left)},
    {Action::MoveRight, Kind::Keyboard, Input::codeOf(Key::D)},
    {Action::MoveRight, Kind::Keyboard, Input::codeOf(Key::Right)},
    {Action::Jump, Kind::Keyboard, Input::codeOf(Key::W)},
    {Action::Jump, Kind::Keyboard, Input::codeOf(Key::Up)},
    {Action::SpawnObject, Kind::Keyboard, Input::codeOf(Key::Space)},
    {Action::SpawnObject, Kind::Mouse, Input::codeOf(Button::Right)},
    {Action::Reset, Kind::Keyboard, Input::codeOf(Key::R)},
    {Action::Reset, Kind::Keyboard, Input::codeOf(Key::F10)},
    {Action::Reset, Kind::Mouse, Input::codeOf(Button::Middle)},
    {Action::DebugDrawToggle, Kind::Keyboard, Input::codeOf(Key::F1)},
    {Action::DebugDrawClear, Kind::Keyboard, Input::codeOf(Key::F2)},
    {Action::DebugDrawShapes, Kind::Keyboard, Input::codeOf(Key::F3)},
    {Action::DebugDrawJoints, Kind::Keyboard, Input::codeOf(Key::F4)},
    {Action::DebugDrawAabb, Kind::Keyboard, Input::codeOf(Key::F5)},
    {Action::DebugDrawCenterOfMass, Kind::Keyboard, Input::codeOf(Key::F6)},
};

} // namespace

void bindDefaultControls(Input& input) {
    for (const DefaultBinding& binding : defaultBindings)
        input.bind(binding.action, binding.type, binding.code);
}

} // namespace gx
