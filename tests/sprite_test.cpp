// Textured quads on physics objects: drawn 1:1 in pixels, upright, moving and turning with the
// body, tinted by their colour. Every check reads real pixels of the level picture.

#include "app/ResourceManager.hpp"
#include "app/SfmlCompat.hpp"
#include "physics/Box2dSprite.hpp"
#include "scene/InstanceManager.hpp"
#include "support/BallObject.hpp"
#include "support/FixtureLevel.hpp"
#include "support/SfmlPrinters.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace gx {
namespace {

using test::BallObject;

// A 30 x 45 texture, white but for a 6-pixel mark in each corner: red top left, green top right,
// blue bottom left, yellow bottom right. Any turn or mirror moves the marks.
sf::Texture markedTexture() {
    sf::Image image;
    compat::resize(image, {30, 45}, sf::Color::White);
    const struct {
        unsigned left, top;
        sf::Color color;
    } marks[] = {{0, 0, sf::Color::Red},
                 {24, 0, sf::Color::Green},
                 {0, 39, sf::Color::Blue},
                 {24, 39, sf::Color::Yellow}};
    for (const auto& mark : marks)
        for (unsigned y = 0; y < 6; ++y)
            for (unsigned x = 0; x < 6; ++x)
                compat::setPixel(image, {mark.left + x, mark.top + y}, mark.color);
    sf::Texture texture;
    EXPECT_TRUE(texture.loadFromImage(image));
    return texture;
}

// Where things lie in a drawn picture: the box around everything that is not background.
struct Extent {
    int left, top, right, bottom; // inclusive
    float centreX() const { return (left + right + 1) / 2.0f; }
    float centreY() const { return (top + bottom + 1) / 2.0f; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Extent extentOf(const sf::Image& image, sf::Color background = sf::Color::Black) {
    Extent extent{1 << 20, 1 << 20, -1, -1};
    const sf::Vector2u size = image.getSize();
    for (unsigned y = 0; y < size.y; ++y) {
        for (unsigned x = 0; x < size.x; ++x) {
            if (compat::pixelAt(image, {x, y}) == background)
                continue;
            extent.left = std::min(extent.left, static_cast<int>(x));
            extent.top = std::min(extent.top, static_cast<int>(y));
            extent.right = std::max(extent.right, static_cast<int>(x));
            extent.bottom = std::max(extent.bottom, static_cast<int>(y));
        }
    }
    return extent;
}

// The colour 3 pixels in from one corner of the extent: inside that corner's mark.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
sf::Color cornerColour(const sf::Image& image, const Extent& e, Corner corner) {
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    return compat::pixelAt(image, {static_cast<unsigned>(left ? e.left + 3 : e.right - 3),
                                   static_cast<unsigned>(top ? e.top + 3 : e.bottom - 3)});
}

// A body at (10, 5) m in a level 900 pixels high: level pixel (300, 750), shown at (50, 50) of a
// 100 x 100 picture.
class SpriteTest : public test::FixtureLevelTest {
protected:
    static constexpr float PictureLeft = 250.0f, PictureTop = 700.0f;

    SpriteTest() { enter({.build = {}, .size = {2880, 900}, .keyController = false}); }

    BallObject* placeWithSprite(float rotation, const sf::Texture& image) {
        BallObject* object = objects().create<BallObject>(10.0f, 5.0f, rotation, b2_staticBody);
        object->sprite = std::make_unique<Box2dSprite>(image);
        object->sprite->setOrigin({15.0f, 22.5f});
        return object;
    }

    sf::Image drawn(const BallObject& object) {
        test::Snapshot picture({300.0f, 750.0f}, {100.0f, 100.0f}, {100, 100});
        picture.draw(object);
        return picture.take();
    }

    sf::Texture texture = markedTexture();
};

TEST_F(SpriteTest, IsDrawnAtItsNaturalSizeUprightAndCentredOnTheBody) {
    const sf::Image image = drawn(*placeWithSprite(0.0f, texture));
    const Extent e = extentOf(image);

    EXPECT_EQ(e.width(), 30);
    EXPECT_EQ(e.height(), 45);
    EXPECT_FLOAT_EQ(PictureLeft + e.centreX(), 300.0f);
    EXPECT_NEAR(PictureTop + e.centreY(), 750.0f, 0.5f); // the origin sits half a pixel off
    EXPECT_EQ(cornerColour(image, e, Corner::TopLeft), sf::Color::Red);
    EXPECT_EQ(cornerColour(image, e, Corner::TopRight), sf::Color::Green);
    EXPECT_EQ(cornerColour(image, e, Corner::BottomLeft), sf::Color::Blue);
    EXPECT_EQ(cornerColour(image, e, Corner::BottomRight), sf::Color::Yellow);
    EXPECT_EQ(compat::pixelAt(image, {50, 50}), sf::Color::White) << "untinted, in its own colours";
}

TEST_F(SpriteTest, TurnsCounterClockwiseWithTheObject) {
    const sf::Image image = drawn(*placeWithSprite(90.0f, texture));
    const Extent e = extentOf(image);

    EXPECT_EQ(e.width(), 45);
    EXPECT_EQ(e.height(), 30);
    EXPECT_NEAR(PictureLeft + e.centreX(), 300.0f, 0.5f);
    EXPECT_FLOAT_EQ(PictureTop + e.centreY(), 750.0f);
    // The texture's top edge now faces left, its right edge up.
    EXPECT_EQ(cornerColour(image, e, Corner::BottomLeft), sf::Color::Red);
    EXPECT_EQ(cornerColour(image, e, Corner::TopLeft), sf::Color::Green);
    EXPECT_EQ(cornerColour(image, e, Corner::BottomRight), sf::Color::Blue);
    EXPECT_EQ(cornerColour(image, e, Corner::TopRight), sf::Color::Yellow);
}

// Objects and sprites remember the transform they were last drawn with while nothing moves:
// every change of the object, of the sprite's own transform or of what they are drawn under
// must still show in the very next picture.
TEST_F(SpriteTest, EachChangeShowsInTheNextPictureThoughTheLastPlaceIsRemembered) {
    BallObject* object = placeWithSprite(0.0f, texture);
    const auto centreDrawn = [&](const sf::Transform& parent) {
        test::Snapshot picture({300.0f, 750.0f}, {100.0f, 100.0f}, {100, 100});
        picture.target().draw(*object, sf::RenderStates(parent));
        const Extent e = extentOf(picture.take());
        return sf::Vector2f(PictureLeft + e.centreX(), PictureTop + e.centreY());
    };
    const sf::Transform none;
    const sf::Vector2f start = centreDrawn(none);
    EXPECT_EQ(centreDrawn(none), start) << "drawn again, unchanged";

    object->setPosition({10.5f, 5.0f}); // half a metre right: 15 pixels
    EXPECT_EQ(centreDrawn(none), start + sf::Vector2f(15.0f, 0.0f));
    object->sprite->setOrigin({5.0f, 22.5f}); // the quad lies 10 pixels further right of it
    EXPECT_EQ(centreDrawn(none), start + sf::Vector2f(25.0f, 0.0f));
    sf::Transform lower;
    lower.translate({0.0f, 10.0f});
    EXPECT_EQ(centreDrawn(lower), start + sf::Vector2f(25.0f, 10.0f));
    EXPECT_EQ(centreDrawn(none), start + sf::Vector2f(25.0f, 0.0f)) << "and back";
}

TEST_F(SpriteTest, AColourMultipliesTheTexture) {
    BallObject* object = placeWithSprite(0.0f, texture);
    object->sprite->setColor(sf::Color::Red);
    const sf::Image image = drawn(*object);
    const Extent e = extentOf(image);

    EXPECT_EQ(e.width(), 30) << "green and blue turn black, but the red corners span the quad";
    EXPECT_EQ(compat::pixelAt(image, {50, 50}), sf::Color::Red);
    EXPECT_EQ(cornerColour(image, e, Corner::TopLeft), sf::Color::Red);
    EXPECT_EQ(cornerColour(image, e, Corner::TopRight), sf::Color(0, 0, 0, 255));
    EXPECT_EQ(cornerColour(image, e, Corner::BottomLeft), sf::Color(0, 0, 0, 255));
    EXPECT_EQ(cornerColour(image, e, Corner::BottomRight), sf::Color::Red);
}

TEST_F(SpriteTest, AnEmptyTextureDrawsNothing) {
    const sf::Texture empty;
    Box2dSprite sprite(empty);
    EXPECT_EQ(sprite.getTexture(), &empty);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect({0, 0}, {0, 0}));
    EXPECT_EQ(extentOf(drawn(*placeWithSprite(0.0f, empty))).right, -1);
}

// The game's own picture of a key: Key.png from the assets, tinted like a key, on a moving body
// that the physics turned a quarter, drawn by the level scene itself. SFML's own sprite, placed
// by hand where the conventions say, must give the very same pixels.
TEST_F(SpriteTest, ATintedKeyOnATurnedBodyShowsWhereTheConventionsPutIt) {
    const sf::Texture* key = game().getResourceManager().getTexture("Key.png");
    ASSERT_EQ(key->getSize(), sf::Vector2u(30, 45));
    const sf::Color magenta(255, 0, 255, 255);
    BallObject* object = objects().create<BallObject>(20.0f, 20.0f, 0.0f);
    object->sprite = std::make_unique<Box2dSprite>(*key);
    object->sprite->setOrigin({15.0f, 22.5f});
    object->sprite->setColor(magenta);
    // A quarter of a pixel off the pixel grid, so that no pixel centre lies on an edge.
    const sf::Vector2f pixel(300.25f, 750.25f);
    object->getBody()->SetTransform({pixel.x / 30.0f, (900.0f - pixel.y) / 30.0f}, b2_pi / 2);
    object->update(1.0f / 60.0f); // the object takes its body's place and angle

    test::Snapshot picture({300.0f, 750.0f}, {100.0f, 100.0f}, {100, 100});
    picture.draw(*game().getScene());
    const sf::Image image = picture.take();

    test::Snapshot reference({300.0f, 750.0f}, {100.0f, 100.0f}, {100, 100});
    sf::Sprite expected(*key);
    expected.setOrigin({15.0f, 22.5f});
    expected.setPosition(pixel);
    gx::compat::setRotation(expected, -90.0f); // SFML turns clockwise on screen
    expected.setColor(magenta);
    reference.draw(expected);
    const sf::Image wanted = reference.take();

    int drawn = 0, differing = 0, leftHalf = 0, upperHalf = 0;
    for (unsigned y = 0; y < 100; ++y) {
        for (unsigned x = 0; x < 100; ++x) {
            const sf::Color c = compat::pixelAt(image, {x, y});
            differing += c != compat::pixelAt(wanted, {x, y});
            if (c == sf::Color::Black)
                continue;
            ++drawn;
            leftHalf += x < 50;
            upperHalf += y < 50;
            EXPECT_TRUE(c.g == 0 && c.r == c.b) << "not magenta at " << x << ", " << y << ": " << c;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 200) << "the key shows";
    // The ring, at the top of the texture, lies left of the body; the bit points up.
    EXPECT_GT(leftHalf, drawn - leftHalf);
    EXPECT_GT(upperHalf, drawn - upperHalf);
}

} // namespace
} // namespace gx
