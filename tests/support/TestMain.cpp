#include "app/FrameDriver.hpp"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display SFML aborts on the first window or texture, which no test can catch.
    if (!gx::FrameDriver::displayAvailable()) {
        std::fprintf(stderr, "These tests need an X display; run them through ./test.sh, which "
                             "starts a virtual one.\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
