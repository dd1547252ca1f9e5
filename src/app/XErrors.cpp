#include "app/XErrors.hpp"

#ifdef _WIN32

namespace gx {

void installXErrorHandlers(const char*) {}

void awaitGameWindow() {}

void endWhenWindowDestroyed(sf::WindowHandle) {}

} // namespace gx

#else

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace gx {

namespace {

const char* programName = "KPLX Zorvane";
bool errorTold = false;
decltype(&XGetErrorText) getErrorText = nullptr;
decltype(&XDisplayString) displayString = nullptr;

// The window whose loss ends the program, and the first error code of the GLX extension on its
// display (0 without one): GLX tells a swap on a destroyed window as its own GLXBadDrawable.
Window watchedWindow = 0;
int glxFirstError = 0;
// GLX's error numbers, from glxproto.h (not every system installs it), above glxFirstError.
constexpr int GlxBadDrawable = 2;
constexpr int GlxBadCurrentWindow = 5;
constexpr int GlxBadCurrentDrawable = 11;
constexpr int GlxBadWindow = 12;

/// Whether an error of that code about the watched window says that it no longer exists.
bool saysGone(int code) {
    if (code == BadWindow || code == BadDrawable)
        return true;
    const int glx = code - glxFirstError;
    return glxFirstError != 0 && (glx == GlxBadDrawable || glx == GlxBadCurrentWindow ||
                                  glx == GlxBadCurrentDrawable || glx == GlxBadWindow);
}

[[noreturn]] void endWithWindowGone(const std::string& displayName) {
    std::fprintf(stderr,
                 "%s: its window on the X display \"%s\" was destroyed by another program\n",
                 programName, displayName.c_str());
    // As for a lost display: what runs at exit would only talk to the dead window again.
    std::_Exit(1);
}

// While the game's window opens its id is not known yet, and it may be destroyed already: the
// errors of that time are held, and judged once the window is named. The line the first would
// have told, and the resource and code of each.
bool holding = false;
std::string heldLine;
std::string heldDisplayName;
std::vector<std::pair<unsigned long, int>> heldErrors;

std::string displayNameOf(Display* display) {
    const char* name = displayString ? displayString(display) : nullptr;
    return name ? name : "";
}

int tellXError(Display* display, XErrorEvent* error) {
    if (watchedWindow != 0 && error->resourceid == watchedWindow && saysGone(error->error_code))
        endWithWindowGone(displayNameOf(display));
    if (errorTold)
        return 0;
    char text[160] = "unknown error";
    if (getErrorText)
        getErrorText(display, error->error_code, text, sizeof text);
    char line[400];
    std::snprintf(line, sizeof line,
                  "%s: ignored an X error: %s (request %d.%d, resource 0x%lx); further X errors "
                  "are not told\n",
                  programName, text, error->request_code, error->minor_code, error->resourceid);
    if (holding) {
        if (heldErrors.size() < 64)
            heldErrors.emplace_back(error->resourceid, error->error_code);
        if (heldLine.empty())
            heldLine = line;
        heldDisplayName = displayNameOf(display);
        return 0;
    }
    errorTold = true;
    std::fputs(line, stderr);
    return 0;
}

int endOnLostDisplay(Display* display) {
    const char* name = displayString ? displayString(display) : nullptr;
    std::fprintf(stderr, "%s: lost the connection to the X display \"%s\"\n", programName,
                 name ? name : "");
    // Not exit(): what runs at exit may talk to the display again and re-enter here.
    std::_Exit(1);
}

} // namespace

void installXErrorHandlers(const char* program) {
    programName = program;
    // RTLD_NOLOAD loads nothing: it gives a handle only when the library is already in the
    // process.
    void* x11 = dlopen("libX11.so.6", RTLD_NOLOAD | RTLD_LAZY);
    if (!x11)
        return; // nothing in the process speaks X
    const auto setErrorHandler =
        reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    const auto setIOErrorHandler =
        reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
    getErrorText = reinterpret_cast<decltype(&XGetErrorText)>(dlsym(x11, "XGetErrorText"));
    displayString = reinterpret_cast<decltype(&XDisplayString)>(dlsym(x11, "XDisplayString"));
    if (setErrorHandler)
        setErrorHandler(tellXError);
    if (setIOErrorHandler)
        setIOErrorHandler(endOnLostDisplay);
    // libX11 stays loaded by SFML; this handle only counted it once more.
    dlclose(x11);
}

void awaitGameWindow() {
    holding = true;
}

void endWhenWindowDestroyed(sf::WindowHandle window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOLOAD | RTLD_LAZY);
    if (!x11) {
        holding = false; // nothing speaks X, so nothing was held
        return;
    }
    const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(x11, "XOpenDisplay"));
    const auto queryExtension =
        reinterpret_cast<decltype(&XQueryExtension)>(dlsym(x11, "XQueryExtension"));
    const auto closeDisplay =
        reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(x11, "XCloseDisplay"));
    // Extension numbers are the server's, the same on every connection to it. The window's own
    // connection keeps the server from resetting while this one comes and goes.
    if (openDisplay && queryExtension && closeDisplay) {
        if (Display* display = openDisplay(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            glxFirstError = queryExtension(display, "GLX", &opcode, &event, &error) ? error : 0;
            closeDisplay(display);
        }
    }
    watchedWindow = static_cast<Window>(window);
    dlclose(x11);
    if (!holding)
        return;
    holding = false;
    for (const auto& [resource, code] : heldErrors)
        if (resource == watchedWindow && saysGone(code))
            endWithWindowGone(heldDisplayName);
    if (!heldLine.empty()) {
        errorTold = true;
        std::fputs(heldLine.c_str(), stderr);
    }
    heldErrors.clear();
}

} // namespace gx

#endif
