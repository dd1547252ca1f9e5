#include "app/Platform.hpp"

#include <fstream>
#include <sstream>

namespace gx {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    // libstdc++ opens a path by its wide name on Windows (_wfopen).
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(content).str();
}

} // namespace gx

#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace gx {

namespace {

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

} // namespace

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(wideFromUtf8(text));
}

void useProgramIcon(sf::WindowHandle window) {
    // Resource 1 of dist/windows/zorvane.rc, at the sizes this screen's title bar and taskbar use.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto load = [instance](int width, int height) {
        return reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, width,
                                                   height, LR_DEFAULTCOLOR | LR_SHARED));
    };
    SendMessageW(window, WM_SETICON, ICON_BIG,
                 load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    SendMessageW(window, WM_SETICON, ICON_SMALL,
                 load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
}

void tellPlayer(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    showMessageBox(line);
}

std::optional<std::string> displayProblem() {
    // What SFML does for the game's window, checked: a window with an OpenGL pixel format and a
    // context made current on it. Without a graphics driver SFML only prints its failure and shows
    // a window that stays black.
    const std::string prefix = "KPLX Zorvane cannot show its window: ";
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const wchar_t* const className = L"KplxZorvaneOpenGLCheck";
    WNDCLASSW windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowW(className, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    if (!window) {
        UnregisterClassW(className, instance);
        return prefix + "the system would not create a window";
    }
    HDC device = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    std::optional<std::string> problem;
    const int chosen = ChoosePixelFormat(device, &format);
    if (chosen == 0 || !SetPixelFormat(device, chosen, &format)) {
        problem = prefix + "the system offers no OpenGL pixel format (is the graphics driver "
                           "installed?)";
    } else {
        HGLRC context = wglCreateContext(device);
        if (!context || !wglMakeCurrent(device, context))
            problem = prefix + "the system gives no OpenGL context (is the graphics driver "
                               "installed?)";
        if (context) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
    }
    ReleaseDC(window, device);
    DestroyWindow(window);
    UnregisterClassW(className, instance);
    return problem;
}

WindowOpening::WindowOpening() = default;
WindowOpening::~WindowOpening() = default;

} // namespace gx

#else

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <SFML/System/Err.hpp>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <system_error>
#include <thread>

namespace gx {

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(text);
}

void tellPlayer(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

void useProgramIcon(sf::WindowHandle) {}

namespace {

/// The Xlib and GLX calls the check makes, looked up at run time: the game itself links neither,
/// and SFML's versions differ in whether they have loaded them yet (2.5 links libGL, later ones
/// load OpenGL themselves when the first context is made). Both libraries come with any system
/// that has SFML's window module, and once loaded they stay for the rest of the run.
struct XCalls {
    decltype(&XOpenDisplay) openDisplay;
    decltype(&XCloseDisplay) closeDisplay;
    decltype(&XSetErrorHandler) setErrorHandler;
    decltype(&XSync) sync;
    decltype(&XFree) free;
    decltype(&XCreateColormap) createColormap;
    decltype(&XFreeColormap) freeColormap;
    decltype(&XCreateWindow) createWindow;
    decltype(&XDestroyWindow) destroyWindow;
    decltype(&glXQueryExtension) queryExtension;
    decltype(&glXChooseVisual) chooseVisual;
    decltype(&glXCreateContext) createContext;
    decltype(&glXMakeCurrent) makeCurrent;
    decltype(&glXDestroyContext) destroyContext;

    /// False when a library or a call is missing; there is nothing to check with then.
    bool load() {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!gl)
            gl = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_LOCAL);
        bool complete = x11 && gl;
        const auto find = [&complete](void* library, auto& call, const char* name) {
            call = library ? reinterpret_cast<std::remove_reference_t<decltype(call)>>(
                                 dlsym(library, name))
                           : nullptr;
            complete = complete && call;
        };
        find(x11, openDisplay, "XOpenDisplay");
        find(x11, closeDisplay, "XCloseDisplay");
        find(x11, setErrorHandler, "XSetErrorHandler");
        find(x11, sync, "XSync");
        find(x11, free, "XFree");
        find(x11, createColormap, "XCreateColormap");
        find(x11, freeColormap, "XFreeColormap");
        find(x11, createWindow, "XCreateWindow");
        find(x11, destroyWindow, "XDestroyWindow");
        find(gl, queryExtension, "glXQueryExtension");
        find(gl, chooseVisual, "glXChooseVisual");
        find(gl, createContext, "glXCreateContext");
        find(gl, makeCurrent, "glXMakeCurrent");
        find(gl, destroyContext, "glXDestroyContext");
        return complete;
    }
};

bool xErrorSeen = false;

int noteXError(Display*, XErrorEvent*) {
    xErrorSeen = true;
    return 0;
}

/// A double-buffered visual with 8 bits for each of red, green and blue, what the game's window
/// of 32 bits per pixel needs; null when the display has none. The display's own choice, so the
/// check does not depend on how any SFML version ranks visuals.
XVisualInfo* gameVisual(const XCalls& x, Display* display) {
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    return x.chooseVisual(display, DefaultScreen(display), attributes);
}

/// Whether a window of that visual takes a direct OpenGL context: the window with a colormap of
/// the visual and no border, as a game's window is made.
bool contextWorks(const XCalls& x, Display* display, XVisualInfo& visual) {
    const Window root = RootWindow(display, visual.screen);
    XSetWindowAttributes attributes{};
    attributes.colormap = x.createColormap(display, root, visual.visual, AllocNone);
    attributes.event_mask = 0;
    attributes.override_redirect = False;
    const Window window =
        x.createWindow(display, root, 0, 0, 1, 1, 0, visual.depth, InputOutput, visual.visual,
                       CWEventMask | CWOverrideRedirect | CWColormap, &attributes);
    x.sync(display, False);
    bool works = !xErrorSeen;
    if (works) {
        GLXContext context = x.createContext(display, &visual, nullptr, True);
        x.sync(display, False);
        works = context && !xErrorSeen && x.makeCurrent(display, window, context);
        x.sync(display, False);
        works = works && !xErrorSeen;
        if (context) {
            x.makeCurrent(display, None, nullptr);
            x.destroyContext(display, context);
        }
    }
    x.destroyWindow(display, window);
    x.freeColormap(display, attributes.colormap);
    x.sync(display, False);
    return works;
}

/// The check's connection, once a check has passed: held to the end of the run, never read.
/// A virtual display (Xvfb without -noreset) resets when its last client leaves, and refuses
/// clients while it resets; if the check let go here, the game's window, the display's only
/// other client, would connect in that moment, and SFML aborts the process when it cannot.
Display* heldConnection = nullptr;

} // namespace

std::optional<std::string> displayProblem() {
    XCalls x{};
    if (!x.load())
        return std::nullopt; // SFML could not have been loaded either: nothing to say here
    const char* variable = std::getenv("DISPLAY");
    const std::string name = variable ? variable : "";
    const std::string prefix = "KPLX Zorvane cannot show its window: ";
    if (name.empty())
        return prefix + "no X display to open, DISPLAY is not set";
    // Another client's leaving may have just started such a reset: a display that refuses is
    // asked again for a second before the game gives up on it.
    Display* display = x.openDisplay(nullptr);
    for (int attempt = 0; !display && attempt < 20; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = x.openDisplay(nullptr);
    }
    if (!display)
        return prefix + "cannot open the X display \"" + name +
               "\" (not running, or not open to this user)";

    std::optional<std::string> problem;
    int errorBase = 0, eventBase = 0;
    if (!x.queryExtension(display, &errorBase, &eventBase)) {
        problem = prefix + "the X display \"" + name + "\" has no OpenGL (GLX)";
    } else {
        xErrorSeen = false;
        const auto previous = x.setErrorHandler(noteXError);
        XVisualInfo* visual = gameVisual(x, display);
        x.sync(display, False);
        if (!visual || xErrorSeen || !contextWorks(x, display, *visual))
            problem = prefix + "the X display \"" + name + "\" offers no usable OpenGL visual";
        if (visual)
            x.free(visual);
        x.setErrorHandler(previous);
    }
    if (problem || heldConnection)
        x.closeDisplay(display);
    else
        heldConnection = display;
    return problem;
}

namespace {

/// SFML's notices while the window opens, kept in place: the abort handler reads them, and may
/// run in the middle of anything but an allocation-free search.
class HeldNotices : public std::streambuf {
public:
    bool holds(const char* text) const {
        const std::size_t length = std::strlen(text);
        for (std::size_t at = 0; at + length <= used; ++at)
            if (std::memcmp(held.data() + at, text, length) == 0)
                return true;
        return false;
    }
    void writeTo(int fd) const {
        for (std::size_t done = 0; done < used;) {
            const ssize_t wrote = write(fd, held.data() + done, used - done);
            if (wrote <= 0)
                return;
            done += static_cast<std::size_t>(wrote);
        }
    }
    std::size_t size() const { return used; }
    const char* data() const { return held.data(); }
    void clear() { used = 0; }

protected:
    int_type overflow(int_type c) override {
        // Past the end, the rest of a long notice is dropped; the line looked for comes first.
        if (c != traits_type::eof() && used < held.size())
            held[used++] = static_cast<char>(c);
        return traits_type::not_eof(c);
    }

private:
    std::array<char, 8192> held{};
    std::size_t used = 0;
};

HeldNotices heldNotices;
bool opening = false;
std::array<char, 512> lostLine{};
std::size_t lostLineLength = 0;
struct sigaction previousAbort = {};

void onAbortWhileOpening(int) {
    if (opening && heldNotices.holds("Failed to open X11 display")) {
        static_cast<void>(write(STDERR_FILENO, lostLine.data(), lostLineLength));
        _exit(1);
    }
    // Another fault: SFML's notices, and the abort goes on as it would have.
    if (opening)
        heldNotices.writeTo(STDERR_FILENO);
    opening = false;
    sigaction(SIGABRT, &previousAbort, nullptr);
}

std::streambuf* previousErr = nullptr;

} // namespace

WindowOpening::WindowOpening() {
    const char* variable = std::getenv("DISPLAY");
    const std::string line = "KPLX Zorvane cannot show its window: the X display \"" +
                             std::string(variable ? variable : "") +
                             "\" went away or refused the game's window\n";
    lostLineLength = std::min(line.size(), lostLine.size());
    std::memcpy(lostLine.data(), line.data(), lostLineLength);
    heldNotices.clear();
    previousErr = sf::err().rdbuf(&heldNotices);
    opening = true;
    struct sigaction action = {};
    action.sa_handler = onAbortWhileOpening;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, &previousAbort);
}

WindowOpening::~WindowOpening() {
    sigaction(SIGABRT, &previousAbort, nullptr);
    opening = false;
    sf::err().rdbuf(previousErr);
    sf::err().write(heldNotices.data(), static_cast<std::streamsize>(heldNotices.size()));
    sf::err().flush();
}

} // namespace gx

#endif
