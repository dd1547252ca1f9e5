#pragma once

namespace gx {

class Input;

/// Binds every key and button of the game's controls (app/Controls.hpp) to its action.
void bindDefaultControls(Input& input);

} // namespace gx
