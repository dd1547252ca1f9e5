// zorvane-display-check: exits 0 when the X display named by DISPLAY can be opened, 1 when not.
// The launcher asks it before starting the game, which would otherwise abort inside its graphics
// library with no word of what a player should do. It prints nothing; the launcher explains.

#include <X11/Xlib.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XCloseDisplay(display);
    return 0;
}
