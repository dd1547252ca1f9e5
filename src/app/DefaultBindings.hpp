#pragma once

namespace gx {

class Input;

/// The game's controls: A/Left, D/Right, W/Up, R/F10/middle mouse for a reset, F1 to F6 for
/// the physics overlay, and Space/right mouse for the spawn action that nothing uses yet.
void bindDefaultControls(Input& input);

} // namespace gx
