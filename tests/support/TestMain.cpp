#include "harness/DisplayConnection.hpp"
#include "harness/FrameDriver.hpp"
#include "support/TextureFolder.hpp"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Held for the whole run, so the virtual display never resets under a test's window.
    const gx::DisplayConnection display;
    // Without a display SFML aborts on the first window or texture, which no test can catch.
    if (!display) {
        std::fprintf(stderr, "These tests need an X display; run them through ./test.sh, which "
                             "starts a virtual one.\n");
        return 1;
    }
    // Every game of the tests reads the textures CTest names, from any build folder.
    gx::FrameDriver::setTextureFolder(gx::test::textureFolder());
    return RUN_ALL_TESTS();
}
