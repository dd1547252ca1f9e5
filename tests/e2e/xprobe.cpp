// zorvane-xprobe: looks at and pokes the game's real window from outside, the way a window
// manager or a person at the keyboard would. Used by the end-to-end tests.
//
//   zorvane-xprobe find TITLE [timeout_s]        prints "ID WIDTHxHEIGHT" of the window
//   zorvane-xprobe close TITLE                   asks the window to close (WM_DELETE_WINDOW)
//   zorvane-xprobe destroy TITLE                 destroys the window from outside, as
//                                                `xdotool windowclose` does
//   zorvane-xprobe shot TITLE FILE.png           saves the window's pixels
//   zorvane-xprobe key TITLE down|up KEYNAME     sends a key event (X keysym name: a, Left, F1)
//   zorvane-xprobe icon TITLE                    prints "SIZE RED CLEAR" of the largest icon the
//                                                window gives its title bar (_NET_WM_ICON): its
//                                                side in pixels and how many of its pixels are
//                                                opaque red and fully transparent
//   zorvane-xprobe pixel FILE.png X Y [X Y ...]  prints "R G B" (0 to 255) of each pixel of a
//                                                picture, one line each; needs no display
//   zorvane-xprobe count FILE.png R0 R1 G0 G1 B0 B1  prints "PIXELS SHADES": how many pixels
//                                                have every channel within its range (inclusive),
//                                                and how many distinct colours they show
//   zorvane-xprobe relay-once SERVER LISTEN      listens on the socket path LISTEN, lets one
//                                                client in and relays it to the socket SERVER
//                                                (an X server's), refusing every later client:
//                                                a display that takes one client and no more;
//                                                needs no display; gives up after 30 s alone
//   zorvane-xprobe stale-wm                      leaves the root window's _NET_SUPPORTED and
//                                                _NET_SUPPORTING_WM_CHECK as a window manager that
//                                                died does, the latter naming a window that no
//                                                longer exists (the server must run with -noreset
//                                                to keep them)
//
// The window looked for is a viewable (mapped) window whose WM_NAME is TITLE; hidden windows,
// such as those the tests draw into, are passed over. Exit status: 0 done, 1 failed, 2 usage.

#include "app/SfmlCompat.hpp"

#include <SFML/Graphics/Image.hpp>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;

// Windows can vanish between being listed and being asked about; such errors are expected and
// must not end the probe, which Xlib's default handler would do.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string windowName(Display* display, Window window) {
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value)
        return {};
    std::string name(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return name;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Depth first from the root: with a window manager the client window sits inside a frame.
Window findIn(Display* display, Window parent, const std::string& title) {
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &grandparent, &children, &count))
        return 0;
    std::vector<Window> list(children, children + count);
    if (children)
        XFree(children);
    for (Window child : list) {
        if (windowName(display, child) == title && isViewable(display, child))
            return child;
        if (Window found = findIn(display, child, title))
            return found;
    }
    return 0;
}

Window waitForWindow(Display* display, const std::string& title, double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (Window window = findIn(display, DefaultRootWindow(display), title))
            return window;
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int find(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return Failed;
    std::printf("0x%lx %dx%d\n", window, attributes.width, attributes.height);
    return Done;
}

int close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return Failed;
    XSync(display, False);
    return Done;
}

int destroy(Display* display, Window window) {
    XDestroyWindow(display, window);
    XSync(display, False);
    return Done;
}

// The position of a colour channel within a pixel, from its mask (e.g. 0xff0000: shift 16).
struct Channel {
    unsigned long mask;
    int shift = 0;
    unsigned long max;
    explicit Channel(unsigned long bits) : mask(bits) {
        while (bits && !(bits & 1)) {
            bits >>= 1;
            ++shift;
        }
        max = bits ? bits : 1;
    }
    std::uint8_t of(unsigned long pixel) const {
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    }
};

int shot(Display* display, Window window, const std::string& file) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return Failed;
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "zorvane-xprobe: cannot read the window's pixels\n");
        return Failed;
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    sf::Image picture;
    gx::compat::resize(picture, {static_cast<unsigned>(attributes.width),
                                 static_cast<unsigned>(attributes.height)});
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            gx::compat::setPixel(picture, {static_cast<unsigned>(x), static_cast<unsigned>(y)},
                                 sf::Color(red.of(pixel), green.of(pixel), blue.of(pixel)));
        }
    XDestroyImage(image);
    return picture.saveToFile(file) ? Done : Failed;
}

int icon(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                           1L << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success ||
        !data || format != 32) {
        if (data)
            XFree(data);
        std::fprintf(stderr, "zorvane-xprobe: the window has no icon\n");
        return Failed;
    }
    // Xlib hands 32-bit items as longs: width, height, then width x height ARGB pixels, again
    // for each size.
    const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
    unsigned long best = 0, bestAt = 0;
    for (unsigned long at = 0; at + 2 <= count;) {
        const unsigned long width = items[at], height = items[at + 1];
        if (width == 0 || width != height || at + 2 + width * height > count)
            break;
        if (width > best) {
            best = width;
            bestAt = at + 2;
        }
        at += 2 + width * height;
    }
    int red = 0, clear = 0;
    for (unsigned long i = 0; i < best * best; ++i) {
        const unsigned long pixel = items[bestAt + i];
        const unsigned alpha = (pixel >> 24) & 0xff, r = (pixel >> 16) & 0xff,
                       g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        red += alpha == 255 && r >= 200 && g <= 40 && b <= 40;
        clear += alpha == 0;
    }
    XFree(data);
    if (best == 0) {
        std::fprintf(stderr, "zorvane-xprobe: the window's icon holds no picture\n");
        return Failed;
    }
    std::printf("%lu %d %d\n", best, red, clear);
    return Done;
}

int key(Display* display, Window window, const std::string& direction, const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) {
        std::fprintf(stderr, "zorvane-xprobe: no key named '%s'\n", name.c_str());
        return Usage;
    }
    const bool down = direction == "down";
    XEvent event{};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    if (!XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, &event))
        return Failed;
    XSync(display, False);
    return Done;
}

int pixels(const std::string& file, const std::vector<std::string>& coordinates) {
    sf::Image picture;
    if (!picture.loadFromFile(file))
        return Failed;
    const sf::Vector2u size = picture.getSize();
    for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        const long x = std::strtol(coordinates[i].c_str(), nullptr, 10);
        const long y = std::strtol(coordinates[i + 1].c_str(), nullptr, 10);
        if (x < 0 || y < 0 || x >= static_cast<long>(size.x) || y >= static_cast<long>(size.y)) {
            std::fprintf(stderr, "zorvane-xprobe: (%ld, %ld) is outside the %ux%u picture\n", x, y,
                         size.x, size.y);
            return Usage;
        }
        const sf::Color colour =
            gx::compat::pixelAt(picture, {static_cast<unsigned>(x), static_cast<unsigned>(y)});
        std::printf("%d %d %d\n", colour.r, colour.g, colour.b);
    }
    return Done;
}

int count(const std::string& file, const std::vector<std::string>& bounds) {
    sf::Image picture;
    if (!picture.loadFromFile(file))
        return Failed;
    long range[6];
    for (std::size_t i = 0; i < 6; ++i)
        range[i] = std::strtol(bounds[i].c_str(), nullptr, 10);
    auto within = [&](int channel, std::uint8_t value) {
        return value >= range[2 * channel] && value <= range[2 * channel + 1];
    };
    long matching = 0;
    std::set<std::uint32_t> shades;
    const sf::Vector2u size = picture.getSize();
    for (unsigned y = 0; y < size.y; ++y) {
        for (unsigned x = 0; x < size.x; ++x) {
            const sf::Color colour = gx::compat::pixelAt(picture, {x, y});
            if (within(0, colour.r) && within(1, colour.g) && within(2, colour.b)) {
                ++matching;
                shades.insert(colour.toInteger());
            }
        }
    }
    std::printf("%ld %zu\n", matching, shades.size());
    return Done;
}

/// Makes a window, destroys it, and names it as the window manager's check window: its id is
/// then one that no window has.
int staleWindowManager() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "zorvane-xprobe: cannot open the X display\n");
        return Failed;
    }
    Display* x = display.get();
    const Window root = DefaultRootWindow(x);
    Window gone = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, gone);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(x, root, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&gone), 1);
    // What else the window manager left: the list of what it supported, which clients look for
    // before they ask the check window.
    const Atom supported[] = {XInternAtom(x, "_NET_SUPPORTED", False), check,
                              XInternAtom(x, "_NET_WM_PING", False)};
    XChangeProperty(x, root, supported[0], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 3);
    XSync(x, False);
    std::printf("0x%lx\n", gone);
    return Done;
}

/// One client of the socket at `listen` relayed to the socket at `server`, until either side
/// closes; the listening socket goes once the client is in, so that later clients are refused.
int relayOnce(const std::string& server, const std::string& listen) {
    const auto address = [](const std::string& path) {
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, path.c_str(), sizeof at.sun_path - 1);
        return at;
    };
    const sockaddr_un listenAt = address(listen), serverAt = address(server);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&listenAt), sizeof listenAt) != 0 ||
        ::listen(listener, 1) != 0) {
        std::fprintf(stderr, "zorvane-xprobe: cannot listen on %s\n", listen.c_str());
        return Failed;
    }
    pollfd waiting{listener, POLLIN, 0};
    const int client = poll(&waiting, 1, 30000) == 1 ? accept(listener, nullptr, nullptr) : -1;
    ::close(listener);
    unlink(listen.c_str());
    const int upstream = socket(AF_UNIX, SOCK_STREAM, 0);
    if (client < 0 || upstream < 0 ||
        connect(upstream, reinterpret_cast<const sockaddr*>(&serverAt), sizeof serverAt) != 0) {
        std::fprintf(stderr, "zorvane-xprobe: no client, or no server at %s\n", server.c_str());
        return Failed;
    }
    pollfd ends[] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    char buffer[65536];
    while (poll(ends, 2, 30000) > 0) {
        for (int side = 0; side < 2; ++side) {
            if (!(ends[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = read(ends[side].fd, buffer, sizeof buffer);
            if (got <= 0)
                return Done;
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t wrote =
                    write(ends[1 - side].fd, buffer + sent, static_cast<std::size_t>(got - sent));
                if (wrote <= 0)
                    return Done;
                sent += wrote;
            }
        }
    }
    return Done;
}

int usage() {
    std::fprintf(stderr, "usage: zorvane-xprobe find TITLE [timeout_s]\n"
                         "       zorvane-xprobe close TITLE\n"
                         "       zorvane-xprobe destroy TITLE\n"
                         "       zorvane-xprobe shot TITLE FILE.png\n"
                         "       zorvane-xprobe key TITLE down|up KEYNAME\n"
                         "       zorvane-xprobe icon TITLE\n"
                         "       zorvane-xprobe pixel FILE.png X Y [X Y ...]\n"
                         "       zorvane-xprobe count FILE.png R0 R1 G0 G1 B0 B1\n"
                         "       zorvane-xprobe relay-once SERVER LISTEN\n"
                         "       zorvane-xprobe stale-wm\n");
    return Usage;
}

} // namespace

int main(int argc, char** argv) {
    // Reads a picture only: no display, no window.
    if (argc >= 5 && argc % 2 == 1 && std::string(argv[1]) == "pixel")
        return pixels(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 9 && std::string(argv[1]) == "count")
        return count(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 2 && std::string(argv[1]) == "stale-wm")
        return staleWindowManager();
    if (argc == 4 && std::string(argv[1]) == "relay-once")
        return relayOnce(argv[2], argv[3]);
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    const std::string title = argv[2];
    const std::vector<std::string> rest(argv + 3, argv + argc);

    const bool known =
        (command == "find" && rest.size() <= 1) || (command == "close" && rest.empty()) ||
        (command == "destroy" && rest.empty()) || (command == "shot" && rest.size() == 1) ||
        (command == "icon" && rest.empty()) ||
        (command == "key" && rest.size() == 2 && (rest[0] == "down" || rest[0] == "up"));
    if (!known)
        return usage();

    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "zorvane-xprobe: cannot open the X display\n");
        return Failed;
    }
    XSetErrorHandler(ignoreXError);

    const double timeout = command == "find" && !rest.empty() ? std::atof(rest[0].c_str()) : 0.0;
    const Window window = waitForWindow(display.get(), title, timeout);
    if (!window) {
        std::fprintf(stderr, "zorvane-xprobe: no window titled '%s'\n", title.c_str());
        return Failed;
    }

    if (command == "find")
        return find(display.get(), window);
    if (command == "close")
        return close(display.get(), window);
    if (command == "destroy")
        return destroy(display.get(), window);
    if (command == "shot")
        return shot(display.get(), window, rest[0]);
    if (command == "icon")
        return icon(display.get(), window);
    return key(display.get(), window, rest[0], rest[1]);
}
