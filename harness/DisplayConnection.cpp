#include "harness/DisplayConnection.hpp"

#include <chrono>
#include <thread>

#include <X11/Xlib.h>

namespace gx {

DisplayConnection::DisplayConnection() : display(XOpenDisplay(nullptr)) {
    for (int attempt = 0; !display && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(nullptr);
    }
}

DisplayConnection::~DisplayConnection() {
    if (display)
        XCloseDisplay(display);
}

} // namespace gx
