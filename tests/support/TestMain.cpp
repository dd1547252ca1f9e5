#include "harness/DisplayConnection.hpp"
#include "harness/FrameDriver.hpp"
#include "support/MessageBoxes.hpp"
#include "support/TextureFolder.hpp"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Held for the whole run, so the virtual display never resets under a test's window.
    const gx::harness::DisplayConnection display;
    // Without a display SFML aborts on the first window or texture, which no test can catch.
    if (!display) {
        std::fprintf(stderr, "These tests need an X display; run them through ./test.sh, which "
                             "starts a virtual one.\n");
        return 1;
    }
    // Every game of the tests reads the textures CTest names, from any build folder.
    gx::harness::FrameDriver::setTextureFolder(gx::test::textureFolder());
    const int status = RUN_ALL_TESTS();
    gx::test::takeMessageBoxes();
    return status;
}
