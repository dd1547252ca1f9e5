// What the game asks of the system (app/Platform.hpp): file names in UTF-8 that reach the files
// whatever letters they hold, and the lines the player is told.

#include "app/Platform.hpp"
#include "app/ResourceManager.hpp"
#include "support/MessageBoxes.hpp"
#include "support/SfmlPrinters.hpp"
#include "support/TempFolder.hpp"
#include "support/TextureFolder.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gx {
namespace {

namespace fs = std::filesystem;

// Where players keep games: folder names beyond ASCII, and beyond Windows' ANSI code page. The
// game keeps such names as UTF-8 strings (path::string()); on Windows a narrow name handed to
// the C library is read in the ANSI code page, so a texture there would not load.
TEST(Platform, TexturesLoadFromFoldersNamedBeyondAscii) {
    const char* const places[] = {
        "Zo\u00eb/Saved Games/KPLX Zorvane",
        "\u0414\u043c\u0438\u0442\u0440\u0438\u0439/\u0418\u0433\u0440\u044b",
        "\u30b2\u30fc\u30e0"};
    const fs::path root = test::makeTempFolder("zorvane-platform-");
    const fs::path textures = fs::absolute(fs::path(test::textureFolder()));
    for (const char* place : places) {
        SCOPED_TRACE(place);
        const fs::path folder =
            root / fs::path(std::u8string(reinterpret_cast<const char8_t*>(place))) / "Textures";
        fs::create_directories(folder);
        fs::copy_file(textures / "Key.png", folder / "Key.png");
        const std::string name = (folder / "").string();
        EXPECT_EQ(pathFromUtf8(name), folder / "");
        EXPECT_TRUE(readWholeFile(pathFromUtf8(name + "Key.png")).has_value());

        ResourceManager resources;
        resources.setTextureFolders({name});
        EXPECT_EQ(resources.getTexture("Key.png")->getSize(), sf::Vector2u(30, 45));
    }
    EXPECT_FALSE(readWholeFile(root / "no-such-file.png").has_value());
    fs::remove_all(root);
}

// The player is told on the error stream, and on Windows, which shows a windowed program's error
// stream to no one, in a message box too, with the same text (here written to the tests' log of
// boxes instead of being shown).
TEST(Platform, ThePlayerIsToldOnTheErrorStreamAndOnWindowsInAMessageBox) {
    test::takeMessageBoxes();
    const std::string line = "KPLX Zorvane stopped: Zo\u00eb's \u0438\u0433\u0440\u0430";
    ::testing::internal::CaptureStderr();
    tellPlayer(line);
    std::string said = ::testing::internal::GetCapturedStderr();
    std::erase(said, '\r'); // Windows' text mode ends lines with CR LF
    EXPECT_EQ(said, line + "\n");
#ifdef _WIN32
    EXPECT_EQ(test::takeMessageBoxes(), line + "\n");
#else
    EXPECT_EQ(test::takeMessageBoxes(), "");
#endif
}

} // namespace
} // namespace gx
