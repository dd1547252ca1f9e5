// The texture cache, against the game's own textures in the folder the tests are given.

#include "app/ResourceManager.hpp"
#include "app/SfmlCompat.hpp"
#include "support/SfmlPrinters.hpp"
#include "support/TempFolder.hpp"
#include "support/TextureFolder.hpp"
#include "support/TimeFactor.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gx {
namespace {

/// A resource manager reading the game's textures.
class ResourceManagerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test body starts with its own
    // manager, its folder already set, and can expect exact load counts whatever ran before.
    ResourceManagerTest() { resources.setTextureFolders({test::textureFolder()}); }

    ResourceManager resources;
};

TEST_F(ResourceManagerTest, ReadsATextureOnceAndSharesIt) {
    sf::Texture* first = resources.getTexture("Key.png");
    sf::Texture* second = resources.getTexture("Key.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(resources.getTextureLoadCount(), 1);
    EXPECT_EQ(first->getSize(), sf::Vector2u(30, 45)) << "read from " << test::textureFolder();
    EXPECT_FALSE(first->isSmooth());
    EXPECT_FALSE(first->isRepeated());
}

TEST_F(ResourceManagerTest, AMissingFileGivesOneCachedEmptyTexture) {
    sf::Texture* missing = resources.getTexture("NoSuchTexture.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getSize(), sf::Vector2u(0, 0));
    EXPECT_EQ(resources.getTexture("NoSuchTexture.png"), missing);
    // The failed attempt itself counts as one load; a second attempt would make this 2.
    EXPECT_EQ(resources.getTextureLoadCount(), 1) << "the file is not tried again";
}

TEST_F(ResourceManagerTest, NamesThatDifferInCaseAreSeparateEntries) {
    sf::Texture* proper = resources.getTexture("Key.png");
    // On a file system that ignores case both names can open the same file, and elsewhere the
    // second may be missing. The checks compare only pointers and counts, so they hold either way.
    sf::Texture* shouting = resources.getTexture("KEY.PNG");
    EXPECT_NE(proper, shouting);
    EXPECT_EQ(resources.getTextureLoadCount(), 2);
    EXPECT_EQ(resources.getTexture("KEY.PNG"), shouting);
    EXPECT_EQ(resources.getTexture("Key.png"), proper);
    EXPECT_EQ(resources.getTextureLoadCount(), 2);
}

// The sprite origins of the keys, doors and exits assume these sizes.
TEST_F(ResourceManagerTest, TheGamesTexturesHaveTheSizesTheirSpritesAssume) {
    struct Case {
        const char* name;
        sf::Vector2u size;
    };
    const Case cases[] = {{"Key.png", {30, 45}},
                          {"Finish.png", {30, 45}},
                          {"Door_Frame.png", {44, 60}},
                          {"Door_Slider.png", {44, 60}}};
    // A missing file yields a 0 by 0 texture rather than null, so it shows up here as a size
    // mismatch under its name, and the remaining cases still run.
    for (const Case& c : cases)
        EXPECT_EQ(resources.getTexture(c.name)->getSize(), c.size) << c.name;
}

namespace fs = std::filesystem;
using ::testing::HasSubstr;

/// A texture folder of its own, removed at the end, and what SFML's error stream said meanwhile.
class OddTextureFiles : public ::testing::Test {
protected:
    OddTextureFiles() : folder(test::makeTempFolder("zorvane-resources-")) {
        resources.setTextureFolders({(folder / "").string()});
        previous = sf::err().rdbuf(said.rdbuf());
    }
    ~OddTextureFiles() override {
        sf::err().rdbuf(previous);
        fs::remove_all(folder);
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    fs::path folder;
    ResourceManager resources;
    std::ostringstream said;
    std::streambuf* previous = nullptr;
};

/// What the loader takes a picture of width x 2 for, written by SFML in that format.
struct SideCase {
    const char* extension;
    unsigned width;
    bool loads;
};

void PrintTo(const SideCase& c, std::ostream* out) {
    *out << c.width << " x 2 as " << c.extension;
}

class TextureSides : public OddTextureFiles, public ::testing::WithParamInterface<SideCase> {};

// A texture up to 4096 pixels on a side loads; a header declaring more is refused, in SFML's
// words for a file it cannot load, before SFML decodes any of it.
TEST_P(TextureSides, LoadUpTo4096PixelsOnASide) {
    const SideCase& c = GetParam();
    sf::Image image;
    compat::resize(image, {c.width, 2}, sf::Color::Red);
    const std::string name = std::string("Wide.") + c.extension;
    ASSERT_TRUE(image.saveToFile((folder / name).string()));
    const sf::Texture* texture = resources.getTexture(name);
    if (c.loads) {
        EXPECT_EQ(texture->getSize(), sf::Vector2u(c.width, 2)) << said.str();
        EXPECT_EQ(said.str(), "");
    } else {
        EXPECT_EQ(texture->getSize(), sf::Vector2u(0, 0));
        EXPECT_THAT(said.str(), HasSubstr("Failed to load image \"" + (folder / name).string() +
                                          "\". Reason: its header declares 4097 x 2 pixels"));
    }
    EXPECT_EQ(resources.getTexture(name), texture);
    EXPECT_EQ(resources.getTextureLoadCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormatSfmlWrites, TextureSides,
    ::testing::Values(SideCase{"png", 4096, true}, SideCase{"png", 4097, false},
                      SideCase{"bmp", 4096, true}, SideCase{"bmp", 4097, false},
                      SideCase{"tga", 4096, true}, SideCase{"tga", 4097, false},
                      SideCase{"jpg", 4096, true}, SideCase{"jpg", 4097, false}),
    [](const auto& testCase) {
        return std::string(testCase.param.extension) + std::to_string(testCase.param.width);
    });

std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string littleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The other formats the loader takes, as Key.png: headers declaring 16384 x 16384 pixels, the
// size of the 1 MB PNG that took the game past 2 GB, followed by no pixels.
TEST_F(OddTextureFiles, HeadersDeclaringHugeImagesAreRefusedInEveryFormat) {
    const std::uint32_t n = 16384;
    const std::string jpegFrame = "\xFF\xC0" + bigEndian(17, 2) + "\x08" + bigEndian(n, 2) +
                                  bigEndian(n, 2) + std::string(10, '\0');
    const struct {
        const char* format;
        std::string bytes;
    } cases[] = {
        {"PNG", "\x89PNG\r\n\x1a\n" + bigEndian(13, 4) + "IHDR" + bigEndian(n, 4) +
                    bigEndian(n, 4) + std::string("\x08\x06\0\0\0", 5) + bigEndian(0, 4)},
        // An EXIF segment before the frame header.
        {"JPEG", "\xFF\xD8\xFF\xE1" + bigEndian(8, 2) + std::string("Exif\0\0", 6) + jpegFrame},
        {"GIF", "GIF89a" + littleEndian(n, 2) + littleEndian(n, 2) + std::string(20, '\0')},
        {"PSD", "8BPS" + bigEndian(1, 2) + std::string(6, '\0') + bigEndian(4, 2) +
                    bigEndian(n, 4) + bigEndian(n, 4) + bigEndian(8, 2) + bigEndian(3, 2)},
        {"PIC", "\x53\x80\xF6\x34" + std::string(84, '\0') + "PICT" + bigEndian(n, 2) +
                    bigEndian(n, 2) + std::string(20, '\0')},
        {"PNM", "P6\n# made by hand\n16384 16384\n255\n"},
        {"HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16384 +X 16384\n"},
        {"BMP", "BM" + std::string(12, '\0') + littleEndian(40, 4) + littleEndian(n, 4) +
                    littleEndian(n, 4) + littleEndian(1, 2) + littleEndian(32, 2) +
                    std::string(24, '\0')},
        {"TGA", std::string("\0\0\x02", 3) + std::string(9, '\0') + littleEndian(n, 2) +
                    littleEndian(n, 2) + "\x20\x08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        said.str("");
        ResourceManager fresh;
        fresh.setTextureFolders({(folder / "").string()});
        write("Key.png", c.bytes);
        EXPECT_EQ(fresh.getTexture("Key.png")->getSize(), sf::Vector2u(0, 0));
        EXPECT_THAT(said.str(), HasSubstr("Reason: its header declares 16384 x 16384 pixels"));
    }
}

#ifndef _WIN32
// A FIFO where a texture should be: SFML's own open would wait for a writer for ever, the game's
// window frozen. It is refused like a missing file, at once. Should the load block all the same,
// the test opens the FIFO's other end itself, so that the load ends and the test fails.
TEST_F(OddTextureFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
    const fs::path fifo = folder / "Key.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto load = std::async(std::launch::async, [this] { return resources.getTexture("Key.png"); });
    const bool finished =
        load.wait_for(std::chrono::seconds(test::scaledSeconds(10))) == std::future_status::ready;
    if (!finished) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    const sf::Texture* texture = load.get();
    ASSERT_TRUE(finished) << "the load waited on the FIFO";
    EXPECT_EQ(texture->getSize(), sf::Vector2u(0, 0));
    EXPECT_EQ(said.str(),
              "Failed to load image \"" + fifo.string() + "\". Reason: not a regular file\n");
}

// Devices read without end (/dev/zero) are no textures either.
TEST_F(OddTextureFiles, ADeviceIsRefused) {
    resources.setTextureFolders({"/dev/"});
    EXPECT_EQ(resources.getTexture("zero")->getSize(), sf::Vector2u(0, 0));
    EXPECT_THAT(said.str(), HasSubstr("\"/dev/zero\". Reason: not a regular file"));
}
#endif

} // namespace
} // namespace gx
