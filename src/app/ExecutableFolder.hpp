#pragma once

#include <filesystem>

namespace gx {

/// The folder the running program's file lies in, or an empty path when the system does not
/// tell. Alone in a library of its own, with nothing but the C++ library beneath it, so that the
/// physics fingerprint, which links nothing of the game, finds its record as the game finds its
/// textures.
std::filesystem::path executableFolder();

} // namespace gx
