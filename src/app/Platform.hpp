#pragma once

#include "app/ExecutableFolder.hpp"

#include <SFML/Window/WindowHandle.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace gx {

// What the game asks of the system beyond SFML and Box2D. Only here does code differ between
// systems.

/// The path named by text in UTF-8, which is how the game keeps file names in strings on every
/// system (path::string() gives UTF-8 on Windows too). On Windows a path made straight from a
/// std::string, and the C library's fopen, read it in the ANSI code page instead, which garbles
/// every letter outside that code page: there this converts from UTF-8 to the wide name.
std::filesystem::path pathFromUtf8(const std::string& text);

/// The whole content of a file opened by its path (on Windows by its wide name, never through a
/// narrow one), or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

/// Tells the player one line (no line end): on the error stream, and on Windows, where a
/// windowed program has no error stream anyone sees, also in a message box that waits for OK.
/// For a failure that stops the game and for the notice that it plays without textures.
void tellPlayer(const std::string& line);

#ifdef _WIN32
/// The message box of tellPlayer, which waits for OK. It is alone in its file and library
/// (app/MessageBox.cpp, zorvane_message_box), so that the Windows test builds link a stand-in in
/// its place that records the line: nothing waits for a click under a test, and the test reads
/// what the player would have been shown. The game itself has no other way to leave the box out.
void showMessageBox(const std::string& line);
#endif

/// Gives the window the program's own icon for its title bar and task button: on Windows the
/// icon built into the .exe, which SFML leaves out. Nothing elsewhere, where the menu entry names
/// the icon.
void useProgramIcon(sf::WindowHandle window);

/// Why the game's window could not be shown on this display, as one line for the user naming the
/// display tried; nothing when it can. On X11 it opens the display named by DISPLAY, asks it for
/// a double-buffered visual of 8 bits per colour and, with X errors caught, creates a small window
/// of that visual and a direct OpenGL context on it: what SFML does unchecked, aborting or
/// crashing when it fails. It loads Xlib and GLX at run time, so the game links neither; where
/// they are not installed it gives nothing. A display that refuses the connection is asked again
/// for up to a second (a virtual display that resets refuses clients meanwhile), and when the
/// check passes its connection is held open for the rest of the run, so that such a display
/// cannot reset before the game's window connects. On Windows it makes an OpenGL context on a
/// hidden window, as SFML does, and says when the system gives none.
std::optional<std::string> displayProblem();

/// Held while the game's window opens, after displayProblem() found no problem. On X11, SFML
/// prints "Failed to open X11 display" and aborts the process when its own connection to the
/// display fails, which it still can once the check is done: the display may have gone, or
/// refuse further clients. While this lives, that abort is told as the game's one line naming
/// the display instead, and the program ends with status 1; SFML's notices meanwhile (the
/// context settings it could not meet) are held back and printed when it ends. Any other abort
/// stays an abort. Nothing on Windows, where SFML does not abort so.
class WindowOpening {
public:
    WindowOpening();
    ~WindowOpening();
    WindowOpening(const WindowOpening&) = delete;
    WindowOpening& operator=(const WindowOpening&) = delete;
};

} // namespace gx
