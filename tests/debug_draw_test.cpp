// The physics overlay: Box2D's colours in SFML and each primitive where physics space puts it.

#include "app/SfmlCompat.hpp"
#include "physics/DebugDraw.hpp"
#include "physics/Units.hpp"
#include "support/FixtureLevel.hpp"
#include "support/SfmlPrinters.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gx {
namespace {

// Checks the overlay at three levels: the colour conversions alone, each drawing primitive on a
// small texture, and a whole Box2D world drawn through the same class. The primitive tests share a
// fixture that maps metres to texture pixels, draw first and then read single pixels back by
// physics coordinates. The first read copies the texture into an image that later reads reuse, so
// drawing has to be finished before sampling starts. The last test takes the path of the real
// overlay, from the world's shapes through DebugDraw into a snapshot of level pixels.
struct ComponentCase {
    float component;
    std::uint8_t byte;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The cast to
// int matters: a std::uint8_t would be streamed as a character.
void PrintTo(const ComponentCase& c, std::ostream* out) {
    *out << c.component << " to " << int(c.byte);
}

class ColourTest : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(ColourTest, EachComponentIsScaledBy256AndFloored) {
    const ComponentCase c = GetParam();
    const float v = c.component;
    EXPECT_EQ(DebugDraw::toColor(b2Color(v, v, v, v)), sf::Color(c.byte, c.byte, c.byte, c.byte));
}

// Flooring shows in 0.3 * 256 = 76.8, which gives 76, and 0.6 * 256 = 153.6, which gives 153. At
// 1.0 the product is 256, one more than a byte holds, and 255 is expected.
INSTANTIATE_TEST_SUITE_P(BoxTwoDsPalette, ColourTest,
                         ::testing::Values(ComponentCase{0.0f, 0}, ComponentCase{0.3f, 76},
                                           ComponentCase{0.5f, 128}, ComponentCase{0.6f, 153},
                                           ComponentCase{0.7f, 179}, ComponentCase{0.8f, 204},
                                           ComponentCase{0.9f, 230}, ComponentCase{1.0f, 255}));

TEST(DebugDrawColours, ComponentsAreConvertedEachOnItsOwn) {
    EXPECT_EQ(DebugDraw::toColor(b2Color(0.5f, 0.9f, 0.3f, 1.0f)), sf::Color(128, 230, 76, 255));
}

TEST(DebugDrawColours, SolidFillsAreHalfTheOutlineAtHalfOpacity) {
    EXPECT_EQ(DebugDraw::toFill(b2Color(0.5f, 0.9f, 0.5f, 1.0f)), sf::Color(64, 115, 64, 128));
    // White tells the order of the steps: the converted 255 halved and floored is 127, whereas
    // halving the component first would give 0.5 * 256 = 128, as it does for the alpha.
    EXPECT_EQ(DebugDraw::toFill(b2Color(1.0f, 1.0f, 1.0f, 1.0f)), sf::Color(127, 127, 127, 128));
}

// A 200 x 200 picture of the physics square (0, 0) to (2, 2) at 100 pixels per metre, y up, so
// that 0.02 m outlines are 2 pixels wide. Drawing replaces pixels instead of blending them, so
// what is read back is exactly the colour each primitive drew with, a transparent fill too.
class DebugDrawTest : public ::testing::Test {
protected:
    static constexpr float Scale = 100.0f;
    static constexpr unsigned Size = 200;

    DebugDrawTest() {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(compat::resize(texture, {Size, Size}));
        texture.clear(Background);
        // The scale applies to a point first, then the shift: (x, y) lands on pixel (100x, 200 -
        // 100y), so (0.5, 0.2) goes to (50, 180).
        states.transform.translate({0.0f, static_cast<float>(Size)}).scale({Scale, -Scale});
        states.blendMode = sf::BlendNone;
        draw.setTarget(texture, states);
    }

    // The colour at a physics point.
    sf::Color at(float x, float y) {
        // Copied once and kept. A test that draws again after reading must reset the picture, or
        // it reads the old pixels.
        if (!picture) {
            texture.display();
            picture = texture.getTexture().copyToImage();
        }
        // The casts truncate, so a point reads the pixel that contains it: (0.5, 0.195) is (50,
        // 180.5) and reads row 180. Points must satisfy 0 <= x < 2 and 0 < y <= 2 to stay inside
        // the image.
        return compat::pixelAt(
            *picture, {static_cast<unsigned>(x * Scale), static_cast<unsigned>(Size - y * Scale)});
    }

    // Unlike every colour the tests expect from a primitive, so an untouched pixel cannot pass for
    // a drawn one, not even for a transparent fill.
    static inline const sf::Color Background{1, 2, 3, 255};
    static inline const b2Color Green{0.5f, 0.9f, 0.5f, 1.0f};
    static inline const sf::Color Outline{128, 230, 128, 255};
    static inline const sf::Color Fill{64, 115, 64, 128};

    sf::RenderTexture texture;
    sf::RenderStates states;
    DebugDraw draw;
    std::optional<sf::Image> picture;
};

TEST_F(DebugDrawTest, PolygonsAreOutlinedAndSolidOnesFilled) {
    const b2Vec2 hollow[] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}};
    const b2Vec2 solid[] = {{1.2f, 1.2f}, {1.8f, 1.2f}, {1.8f, 1.8f}, {1.2f, 1.8f}};
    draw.DrawPolygon(hollow, 4, Green);
    draw.DrawSolidPolygon(solid, 4, Green);

    EXPECT_EQ(at(0.5f, 0.5f), sf::Color::Transparent) << "the fill, written as it is";
    EXPECT_EQ(at(0.5f, 0.195f), Outline) << "the outline lies just outside the edge";
    EXPECT_EQ(at(0.805f, 0.5f), Outline);
    EXPECT_EQ(at(0.5f, 0.17f), Background) << "and is 0.02 m thick";
    EXPECT_EQ(at(1.5f, 1.5f), Fill);
    EXPECT_EQ(at(1.5f, 1.805f), Outline);
}

TEST_F(DebugDrawTest, CirclesAreCentredOnTheirCentre) {
    draw.DrawCircle({0.5f, 0.5f}, 0.25f, Green);
    // The axis points right, which keeps its line away from the samples taken above the centre.
    draw.DrawSolidCircle({1.5f, 1.5f}, 0.25f, {1.0f, 0.0f}, Green);

    EXPECT_EQ(at(0.5f, 0.5f), sf::Color::Transparent);
    EXPECT_EQ(at(0.5f, 0.7f), sf::Color::Transparent);
    // The outline spans 0.25 to 0.27 m from the centre. A coordinate of 0.245 reads pixel column
    // 24, which covers 0.24 to 0.25 and so lies just outside the left edge.
    for (b2Vec2 rim :
         {b2Vec2(0.5f, 0.76f), b2Vec2(0.5f, 0.245f), b2Vec2(0.245f, 0.5f), b2Vec2(0.76f, 0.5f)})
        EXPECT_EQ(at(rim.x, rim.y), Outline) << rim.x << ", " << rim.y;
    EXPECT_EQ(at(1.5f, 1.7f), Fill);
    EXPECT_EQ(at(1.5f, 1.76f), Outline);
}

struct AxisCase {
    b2Vec2 axis;
    const char* direction;
};
void PrintTo(const AxisCase& c, std::ostream* out) {
    *out << c.direction;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class SolidCircleAxisTest : public DebugDrawTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(SolidCircleAxisTest, TheAxisLineRunsFromTheCentreAlongTheAxisForOneRadius) {
    const b2Vec2 centre(1.0f, 1.0f);
    const float radius = 0.5f;
    const b2Vec2 axis = GetParam().axis;
    draw.DrawSolidCircle(centre, radius, axis, Green);

    // The line is 2 pixels wide, one on either side of the axis: sample both.
    const b2Vec2 across(-axis.y * 0.005f, axis.x * 0.005f);
    for (float along : {0.1f, 0.3f, 0.45f}) {
        for (const b2Vec2& side : {across, -across}) {
            const b2Vec2 on = centre + along * axis + side;
            // The mirrored point must still show the fill, which proves that the line is a radius
            // and not a diameter.
            const b2Vec2 behind = centre - along * axis + side;
            EXPECT_EQ(at(on.x, on.y), Outline) << along << " m along the axis";
            EXPECT_EQ(at(behind.x, behind.y), Fill) << along << " m behind the centre";
        }
    }
}

// The direction becomes the end of each test's name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    FourWays, SolidCircleAxisTest,
    ::testing::Values(AxisCase{{0.0f, 1.0f}, "up"}, AxisCase{{1.0f, 0.0f}, "right"},
                      AxisCase{{0.0f, -1.0f}, "down"}, AxisCase{{-1.0f, 0.0f}, "left"}),
    [](const auto& testCase) { return std::string(testCase.param.direction); });

TEST_F(DebugDrawTest, SegmentsArePlainLinesInTheirColour) {
    // A height of 1.005 is 99.5 in pixels, the middle of row 99. At 1.0 the line would run along
    // the border between two rows.
    draw.DrawSegment({0.2f, 1.005f}, {1.8f, 1.005f}, b2Color(0.9f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(at(0.3f, 1.005f), sf::Color(230, 179, 179, 255));
    EXPECT_EQ(at(1.7f, 1.005f), sf::Color(230, 179, 179, 255));
    EXPECT_EQ(at(1.0f, 1.03f), Background);
    EXPECT_EQ(at(1.9f, 1.005f), Background);
}

TEST_F(DebugDrawTest, TransformsShowTheirXAxisRedAndTheirYAxisGreen) {
    struct Case {
        float angle;
        b2Vec2 red;   // where the x axis points
        b2Vec2 green; // where the y axis points
    };
    const Case cases[] = {{0.0f, {1.0f, 0.0f}, {0.0f, 1.0f}},
                          {b2_pi / 2.0f, {0.0f, 1.0f}, {-1.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        texture.clear(Background);
        // Without this the second angle would be checked against the first one's picture.
        picture.reset();
        const b2Vec2 p(1.005f, 1.005f);
        draw.DrawTransform(b2Transform(p, b2Rot(c.angle)));
        for (float along : {0.05f, 0.25f}) {
            const b2Vec2 red = p + along * c.red;
            const b2Vec2 green = p + along * c.green;
            EXPECT_EQ(at(red.x, red.y), sf::Color::Red) << along;
            EXPECT_EQ(at(green.x, green.y), sf::Color::Green) << along;
        }
        const b2Vec2 beyond = p + 0.35f * c.red;
        EXPECT_EQ(at(beyond.x, beyond.y), Background) << "the axes are 0.3 m long";
    }
}

TEST_F(DebugDrawTest, PointsAreSquaresSizedInScreenPixels) {
    // 6 pixels on screen are 0.2 m.
    draw.DrawPoint({1.0f, 1.0f}, 6.0f, Green);
    EXPECT_EQ(at(1.0f, 1.0f), Outline);
    // Near a corner, about 0.127 m from the centre: a disc of the same 0.2 m width would not reach
    // it.
    EXPECT_EQ(at(0.91f, 1.09f), Outline);
    EXPECT_EQ(at(1.09f, 0.91f), Outline);
    EXPECT_EQ(at(1.11f, 1.0f), Background);
    EXPECT_EQ(at(1.0f, 0.89f), Background);
}

// Box2D's own drawing of a world reaches the level picture through the same states the Camera
// hands over: metres to level pixels, y up.
TEST(DebugDrawWorld, AStaticBoxIsFilledInTheStaticBodyColourWhereItLies) {
    b2World world(b2Vec2(0.0f, -12.0f));
    b2BodyDef def;
    def.position.Set(10.0f, 5.0f);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 0.5f);
    body->CreateFixture(&box, 0.0f);

    DebugDraw draw;
    // Restricts the world's drawing to shapes, so no joints, bounding boxes or centres of mass
    // land on the sampled pixels.
    draw.SetFlags(b2Draw::e_shapeBit);
    world.SetDebugDraw(&draw);
    test::Snapshot picture({300.0f, 750.0f}, {100.0f, 100.0f}, {100, 100});
    sf::RenderStates states(physicsToPixels(900.0f));
    states.blendMode = sf::BlendNone;
    draw.setTarget(picture.target(), states);
    // Needs no Step first: the body is drawn at the position it was created with, and gravity
    // never acts.
    world.DebugDraw();
    const sf::Image image = picture.take();

    // The box spans 270..330 by 735..765 level pixels; the picture starts at (250, 700).
    EXPECT_EQ(compat::pixelAt(image, {50, 50}), sf::Color(64, 115, 64, 128));
    // Level pixel (272, 740), just inside the box's upper left corner at (270, 735).
    EXPECT_EQ(compat::pixelAt(image, {22, 40}), sf::Color(64, 115, 64, 128));
    EXPECT_EQ(compat::pixelAt(image, {50, 20}), sf::Color::Black) << "above the box";
    EXPECT_EQ(compat::pixelAt(image, {15, 50}), sf::Color::Black) << "left of the box";
}

} // namespace
} // namespace gx
