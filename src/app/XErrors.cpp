/*
 * Finds Xlib's functions at run time in the libX11 already loaded and installs two handlers that
 * report on stderr. The installer puts the program name and the two text lookups in globals before
 * it registers the handlers, because Xlib passes a handler no data of the caller's. On Windows the
 * installer is an empty function.
 */
#include "app/XErrors.hpp"

#ifdef _WIN32

namespace gx {

void installXErrorHandlers(const char*) {}

} // namespace gx

#else

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace gx {

namespace {

const char* programName = "KPLX Zorvane";
bool errorTold = false;
decltype(&XGetErrorText) getErrorText = nullptr;
decltype(&XDisplayString) displayString = nullptr;

int tellXError(Display* display, XErrorEvent* error) {
    if (errorTold)
        return 0;
    errorTold = true;
    // This text stays when XGetErrorText was not found.
    char text[160] = "unknown error";
    if (getErrorText)
        getErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr,
                 "%s: ignored an X error: %s (request %d.%d, resource 0x%lx); further X errors "
                 "are not told\n",
                 programName, text, error->request_code, error->minor_code, error->resourceid);
    // Xlib ignores the value; returning at all is what lets the program carry on.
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

} // namespace gx

#endif
