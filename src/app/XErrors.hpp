#pragma once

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

} // namespace gx
