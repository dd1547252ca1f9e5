#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace gx {

// What the game asks of the system beyond SFML and Box2D. Only here does code differ between
// systems.

/// The folder the running program's file lies in, or an empty path when the system does not
/// tell.
std::filesystem::path executableFolder();

/// Why the game's window could not be shown on this display, as one line for the user naming the
/// display tried; nothing when it can. On X11 it opens the display named by DISPLAY, asks it for
/// a double-buffered visual of 8 bits per colour and, with X errors caught, creates a small window
/// of that visual and a direct OpenGL context on it: what SFML does unchecked, aborting or
/// crashing when it fails. It loads Xlib and GLX at run time, so the game links neither; where
/// they are not installed it gives nothing. On Windows there is nothing to check and it always
/// gives nothing.
std::optional<std::string> displayProblem();

} // namespace gx
