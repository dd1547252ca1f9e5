#include "harness/DisplayConnection.hpp"

#include "app/XErrors.hpp"

#include <errno.h>

#include <chrono>
#include <thread>

#include <X11/Xlib.h>

namespace gx::harness {

DisplayConnection::DisplayConnection() : display(XOpenDisplay(nullptr)) {
    for (int attempt = 0; !display && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(nullptr);
    }
    // The tools' and tests' windows are SFML's, as the game's are: an X error that is not
    // fatal must not end them either.
    installXErrorHandlers(program_invocation_short_name);
}

DisplayConnection::operator bool() const {
    return display != nullptr;
}

DisplayConnection::~DisplayConnection() {
    if (display)
        XCloseDisplay(display);
}

} // namespace gx::harness
