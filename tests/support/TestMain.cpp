#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

// Last: Xlib defines macros (None, Bool, Status) that break other headers.
#include <X11/Xlib.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Xvfb resets whenever its last client leaves, as between two test programs or when SFML
    // closes its connection after a test's last window, and refuses clients while it resets.
    // This connection, held for the whole run, is never the last to leave; opening it may need
    // a moment while the previous program's leaving still resets the display.
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 0; !display && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(nullptr);
    }
    // Without a display SFML aborts on the first window or texture, which no test can catch.
    if (!display) {
        std::fprintf(stderr, "These tests need an X display; run them through ./test.sh, which "
                             "starts a virtual one.\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    XCloseDisplay(display);
    return result;
}
