#include "harness/DisplayConnection.hpp"
#include "support/MessageBoxes.hpp"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gx::test::keepMessageBoxesInTheLog();
    // Held for the whole run, so the virtual display never resets under a test's window.
    const gx::DisplayConnection display;
    // Without a display SFML aborts on the first window or texture, which no test can catch.
    if (!display) {
        std::fprintf(stderr, "These tests need an X display; run them through ./test.sh, which "
                             "starts a virtual one.\n");
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    gx::test::takeMessageBoxes();
    return status;
}
