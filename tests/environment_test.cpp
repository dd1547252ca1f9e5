/*
 * Drops, throws and draws against outlines built from a few points, checking that an outline is
 * solid from both sides and that only a closed one has an edge from its last point back to its
 * first. Each test builds a small level through enter(), then either steps frames and reads the
 * ball's body or draws the outline offscreen and samples pixels. The object pointers are filled in
 * by the callback given to enter(), so they are null until it has run.
 */
#include "objects/Environment.hpp"
#include "objects/Player.hpp"
#include "physics/Units.hpp"
#include "support/CasePrinter.hpp"
#include "support/FixtureLevel.hpp"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace gx {
namespace {

using test::PrintTo; // a failing case prints as its title

using test::FixtureLevel;
using test::FixtureLevelTest;
using test::Snapshot;

// Takes its own copy, so reversing never disturbs the shared case table. Reversed, the box starts
// at (10, 5) and runs clockwise.
std::vector<b2Vec2> inOrder(std::vector<b2Vec2> points, bool reversed) {
    if (reversed)
        std::reverse(points.begin(), points.end());
    return points;
}

// Box2D 2.4 chains collide on one side only; the levels' outlines were drawn for two-sided
// ones, in both directions. Every outline must hold the ball from above and stop it from
// below whichever way its points run.
struct OutlineCase {
    const char* title;
    std::vector<b2Vec2> points;
    bool closed;
    bool reversed;
    // An open line is a single face, so top and bottom are both 5; the box lands the ball on 5 and
    // stops it at 3.
    float top;    ///< height of the face the ball lands on
    float bottom; ///< height of the face the ball bumps from below
};

const OutlineCase outlineCases[] = {
    {"OpenLeftToRight", {{10, 5}, {20, 5}}, false, false, 5.0f, 5.0f},
    {"OpenRightToLeft", {{10, 5}, {20, 5}}, false, true, 5.0f, 5.0f},
    {"ClosedCounterClockwise", {{10, 3}, {20, 3}, {20, 5}, {10, 5}}, true, false, 5.0f, 3.0f},
    {"ClosedClockwise", {{10, 3}, {20, 3}, {20, 5}, {10, 5}}, true, true, 5.0f, 3.0f},
};

class OutlineCollision : public FixtureLevelTest,
                         public ::testing::WithParamInterface<OutlineCase> {
protected:
    Player* enterWithBallAt(float x, float y) {
        const OutlineCase& c = GetParam();
        Player* ball = nullptr;
        enter([&](InstanceManager& objects) {
            objects.create<Environment>(0, 0, 0, inOrder(c.points, c.reversed), c.closed);
            ball = objects.create<Player>(x, y, 0);
        });
        return ball;
    }
};

TEST_P(OutlineCollision, HoldsTheBallFromAboveAndTheJumpRaysFindIt) {
    // For every case the top is 5, so the ball's centre starts at 7 and falls onto the middle of
    // the outline.
    Player* ball = enterWithBallAt(15.0f, GetParam().top + 2.0f);
    frames(90);
    b2Body& body = *ball->getBody();
    EXPECT_NEAR(body.GetPosition().y, GetParam().top + Player::Radius, 0.02f);
    EXPECT_NEAR(body.GetLinearVelocity().y, 0.0f, 0.05f);

    // Pressed only once the ball rests. Its vertical speed is then within 0.05 of zero, so more
    // than 8 a frame later has to come from the jump.
    press(sf::Keyboard::Key::W);
    frame();
    EXPECT_GT(body.GetLinearVelocity().y, 8.0f) << "the rays did not find the outline";
}

TEST_P(OutlineCollision, StopsTheBallFromBelow) {
    const float start = GetParam().bottom - 1.5f;
    Player* ball = enterWithBallAt(15.0f, start);
    b2Body& body = *ball->getBody();
    body.SetLinearVelocity({0.0f, 12.0f}); // enough to rise 3 m without the outline
    // The peak is kept across frames because the ball is on its way down again by the end.
    float highest = start;
    bool turnedBack = false;
    for (int i = 0; i < 30; ++i) {
        frame();
        highest = std::max(highest, body.GetPosition().y);
        turnedBack = turnedBack || body.GetLinearVelocity().y < 0.0f;
    }
    EXPECT_LE(highest, GetParam().bottom - Player::Radius + 0.02f);
    // A ball stuck under the face would pass the height limit but fail here.
    EXPECT_TRUE(turnedBack);
}

INSTANTIATE_TEST_SUITE_P(BothPointOrders, OutlineCollision, ::testing::ValuesIn(outlineCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// The U below, open on its left only when the outline is open: the closing edge runs from the
// last point back to the first, down the left side.
const std::vector<b2Vec2> cup = {{10, 3}, {20, 3}, {20, 6}, {10, 6}};

struct ClosingEdgeCase {
    const char* title;
    bool closed;
    bool ballGetsIn;
};

class ClosingEdge : public FixtureLevelTest,
                    public ::testing::WithParamInterface<ClosingEdgeCase> {};

TEST_P(ClosingEdge, CollidesOnlyWhenTheOutlineIsClosed) {
    Player* ball = nullptr;
    enter([&](InstanceManager& objects) {
        objects.create<Environment>(0, 0, 0, cup, GetParam().closed);
        // Two metres left of the edge at x = 10, and halfway up it, between y = 3 and y = 6.
        ball = objects.create<Player>(8.0f, 4.5f, 0);
    });
    b2Body& body = *ball->getBody();
    body.SetLinearVelocity({10.0f, 0.0f});
    float furthest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        frame();
        furthest = std::max(furthest, body.GetPosition().x);
    }
    if (GetParam().ballGetsIn) {
        // Two metres past the edge, so a ball merely pressed into it does not count as in.
        EXPECT_GT(furthest, 12.0f);
    } else {
        EXPECT_LE(furthest, 10.0f - Player::Radius + 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(Outlines, ClosingEdge,
                         ::testing::Values(ClosingEdgeCase{"Closed", true, false},
                                           ClosingEdgeCase{"Open", false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

class OutlineDrawing : public FixtureLevelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OutlineDrawing, DrawsTheOutlineWhiteAndClosesItOnlyWhenClosed) {
    const bool closed = GetParam();
    Environment* outline = nullptr;
    enter([&](InstanceManager& objects) {
        outline = objects.create<Environment>(0, 0, 0, cup, closed);
    });

    const sf::VertexArray& strip = outline->getOutline();
    EXPECT_EQ(strip.getPrimitiveType(), sf::PrimitiveType::LineStrip);
    // A line strip does not close itself, so a closed outline repeats its first point: 5 vertices
    // for these 4 points. Asserted, because the loops below index by these counts.
    ASSERT_EQ(strip.getVertexCount(), cup.size() + (closed ? 1 : 0));
    for (std::size_t i = 0; i < cup.size(); ++i)
        EXPECT_EQ(strip[i].position, sf::Vector2f(cup[i].x, cup[i].y)) << "vertex " << i;
    if (closed) {
        EXPECT_EQ(strip[cup.size()].position, strip[0].position);
    }
    for (std::size_t i = 0; i < strip.getVertexCount(); ++i)
        EXPECT_EQ(strip[i].color, sf::Color::White) << "vertex " << i;

    // Level pixels: 30 per metre, y flipped in the 900 pixel high level.
    const float height = 900.0f;
    // The centre (15, 4.5) falls on pixel (450, 900 - 135 = 765). The outline spans x 300 to 600
    // and y 720 to 810, so all four sides fit in a 400 x 200 picture around it.
    Snapshot picture(toPixels({15.0f, 4.5f}, height), {400.0f, 200.0f}, {400, 200});
    picture.draw(*outline);
    picture.take();
    EXPECT_TRUE(picture.near(toPixels({15.0f, 3.0f}, height), sf::Color::White)) << "bottom";
    EXPECT_TRUE(picture.near(toPixels({20.0f, 4.5f}, height), sf::Color::White)) << "right";
    EXPECT_TRUE(picture.near(toPixels({15.0f, 6.0f}, height), sf::Color::White)) << "top";
    // Compared with closed rather than expected true, so an open outline that draws its left side
    // fails as well.
    EXPECT_EQ(picture.near(toPixels({10.0f, 4.5f}, height), sf::Color::White), closed)
        << "closing edge";
    EXPECT_EQ(picture.at(toPixels({15.0f, 4.5f}, height)), sf::Color::Black) << "inside";
}

INSTANTIATE_TEST_SUITE_P(Outlines, OutlineDrawing, ::testing::Bool(),
                         [](const auto& testCase) { return testCase.param ? "Closed" : "Open"; });

} // namespace
} // namespace gx
