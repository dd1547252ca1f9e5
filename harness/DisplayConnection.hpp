#pragma once

#include "app/Platform.hpp"

#include <optional>
#include <string>

struct _XDisplay;

namespace gx::harness {

/// A connection to the X display, held for as long as this object lives.
///
/// On Windows there is no display server to connect to: the object holds nothing and is
/// always open (DisplayConnectionWindows.cpp).
///
/// A virtual display (Xvfb) resets whenever its last client leaves and refuses clients while it
/// resets; a window opened then makes SFML abort the process. Held open around everything that
/// opens windows, this connection is never the last to leave. Opening it waits up to two
/// seconds for a reset that another program's leaving may have started. It also installs the
/// game's X error handlers for the process (installXErrorHandlers), named after the program.
class DisplayConnection {
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    /// False when no display could be opened: SFML must not be asked for a window then.
    explicit operator bool() const;

    /// Why the game's window cannot be shown here, in the game's own words (displayProblem), or
    /// nothing: the check every harness program makes before its first window.
    std::optional<std::string> problem() const {
        if (auto said = displayProblem())
            return said;
        if (!*this)
            return "KPLX Zorvane cannot show its window: the X display did not open in time";
        return std::nullopt;
    }

private:
    _XDisplay* display = nullptr;
};

} // namespace gx::harness
