#pragma once

#include <SFML/Window/WindowHandle.hpp>

namespace gx {

/// Replaces Xlib's error handlers for the whole process, which by default print a report of
/// several lines and end the program on any X error.
///
/// An X error that is not fatal, such as a request about a window that no longer exists (the
/// window a window manager that died left named in the root window's _NET_SUPPORTING_WM_CHECK),
/// is told once, in one line on the error stream starting with `program`, and the program
/// carries on; later ones are not told. A lost connection to the display, which Xlib cannot
/// survive, ends the program with one line and status 1.
///
/// Reaches Xlib through the libX11 that SFML has loaded, so the game need not link it; does
/// nothing when none is loaded, and on Windows. `program` must outlive the process (a literal).
/// May be called again; the last program name counts.
void installXErrorHandlers(const char* program);

/// Holds the X errors that come from now on until endWhenWindowDestroyed names the game's
/// window: while it opens, another program may destroy it before its id is known. Those errors
/// are then judged as if the window had been named before them; the first of any others is told
/// as usual.
void awaitGameWindow();

/// Makes an X error saying that this window, or the drawable its OpenGL context draws on, no
/// longer exists end the program with one line and status 1, as a lost display does: another
/// program destroyed it (`xdotool windowclose`), and nothing the game shows can be seen again.
/// Without this such errors are told once and the game would spin on without a window. For the
/// game's own window, after installXErrorHandlers; does nothing on Windows.
void endWhenWindowDestroyed(sf::WindowHandle window);

} // namespace gx
