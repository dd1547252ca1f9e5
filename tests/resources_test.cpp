// The texture cache, against the game's own textures in the folder the tests are given.

#include "app/ResourceManager.hpp"
#include "support/SfmlPrinters.hpp"
#include "support/TextureFolder.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

#include <string>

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
    // A null here ends the test, because the pointer is dereferenced below.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(resources.getTextureLoadCount(), 1);
    EXPECT_EQ(first->getSize(), sf::Vector2u(30, 45))
        << "read from " << test::textureFolder();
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

} // namespace
} // namespace gx
