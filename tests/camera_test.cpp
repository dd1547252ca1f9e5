/*
 * Checks, by running frames of a game, where the camera puts the window's view and how the
 * function keys drive its physics overlay. Apart from the test on the real first level, the tests
 * enter a fixture level whose build callback creates the camera and stores it in the fixture. They
 * then press keys where needed and run a frame before reading results, since the view and the
 * overlay are checked as a frame leaves them. Flag tests compare the flags the camera keeps with
 * those of its debug draw, and the picture test counts pixel colours in the drawn scene.
 */
#include "levels/SceneLevel1.hpp"
#include "objects/Camera.hpp"
#include "objects/Environment.hpp"
#include "objects/Player.hpp"
#include "physics/DebugDraw.hpp"
#include "support/CasePrinter.hpp"
#include "support/FixtureLevel.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <box2d/b2_draw.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::PrintTo; // a failing case prints as its title

using test::FixtureLevel;
using test::FixtureLevelTest;
using test::Snapshot;
using Key = sf::Keyboard::Key;

/// Something to follow that stays where it is put.
class Marker : public GameObject {
public:
    // The empty name keeps the marker out of the InstanceManager's name index. It has no body
    // either, so the physics steps of a frame cannot move it.
    explicit Marker(Game& owner) : GameObject(owner, "") {}
    void update(float) override {}

protected:
    void render(sf::RenderTarget&, sf::RenderStates&) const override {}
};

class CameraTest : public FixtureLevelTest {
protected:
    /// A level with a camera, following a marker at `at` (metres) if asked to.
    void enterWithCamera(sf::Vector2i size, const sf::Vector2f* at = nullptr) {
        FixtureLevel::Setup setup;
        setup.size = size;
        // Captures the coordinates by value instead of the pointer, so the callback does not
        // depend on the caller's vector still existing when the level is built, or built again by
        // a restart. The zeros for a null `at` go unused, because `follow` is then false.
        setup.build = [this, size, follow = at != nullptr, x = at ? at->x : 0.0f,
                       y = at ? at->y : 0.0f](InstanceManager& objects) {
            camera = objects.create<Camera>(0, 0, 0);
            if (follow)
                camera->follow(objects.create<Marker>(x, y, 0));
        };
        enter(std::move(setup));
    }

    // The window's current view, by reference. Call it after frame(), or it still shows what was
    // set before the camera's latest update.
    const sf::View& view() { return game().getWindow().getView(); }

    // Set by the build callback and owned by the level's InstanceManager. Null until a level is
    // entered; a restart destroys the old camera, and the callback stores the new one here.
    Camera* camera = nullptr;
};

// --- View ----------------------------------------------------------------------------------

struct CentreCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters and
    // digits.
    const char* title;
    sf::Vector2i levelSize;
    sf::Vector2f followed; ///< metres
    sf::Vector2f centre;   ///< pixels
};

// The expected y is levelHeight - y * 30 - 60. For LevelOneStart that is 900 - 505.8 - 60 = 334.2,
// and x is 1 * 30 = 30. In the last case the centre lies right on the level's edge at 96 * 30 =
// 2880, so half the view shows what is beyond it.
const CentreCase centreCases[] = {
    {"LevelOneStart", {2880, 900}, {1.0f, 16.86f}, {30.0f, 334.2f}},
    {"LevelTwoStart", {2160, 1125}, {1.0f, 0.5f}, {30.0f, 1050.0f}},
    {"FarRightIsNotClampedToTheLevel", {2880, 900}, {96.0f, 0.0f}, {2880.0f, 840.0f}},
};

class CameraCentre : public CameraTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CameraCentre, PutsTheFollowedObjectSixtyPixelsBelowTheMiddle) {
    enterWithCamera(GetParam().levelSize, &GetParam().followed);
    frame();
    EXPECT_NEAR(view().getCenter().x, GetParam().centre.x, 1e-3f);
    EXPECT_NEAR(view().getCenter().y, GetParam().centre.y, 1e-3f);
    EXPECT_EQ(view().getSize(), sf::Vector2f(800.0f, 600.0f));
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraCentre, ::testing::ValuesIn(centreCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

TEST_F(CameraTest, WithoutAFollowedObjectShowsTheTopLeftCorner) {
    enterWithCamera({2880, 900});
    frame();
    // Half of the 800 by 600 view, which puts its top left corner at (0, 0).
    EXPECT_EQ(view().getCenter(), sf::Vector2f(400.0f, 300.0f));
}

TEST_F(CameraTest, ShowsAResizedWindowAtOnePixelPerPixel) {
    enterWithCamera({2880, 900});
    game().getWindow().setSize({1024, 768});
    // Stops here if the window did not take the new size, since the view checks below would then
    // compare against the wrong one.
    ASSERT_EQ(game().getWindow().getSize(), sf::Vector2u(1024, 768));
    frame();
    EXPECT_EQ(view().getSize(), sf::Vector2f(1024.0f, 768.0f));
    EXPECT_EQ(view().getCenter(), sf::Vector2f(512.0f, 384.0f));
    // A viewport over the whole window, with a view as large as the window in pixels, is what
    // gives the one to one scale.
    EXPECT_EQ(view().getViewport(), sf::FloatRect({0, 0}, {1, 1}));
}

TEST_F(CameraTest, FollowsTheBallOfTheRealFirstLevel) {
    game().setScene(std::make_unique<SceneLevel1>(game()));
    frame();
    // The ball starts resting on the ground at (1, 16.86) m.
    EXPECT_NEAR(view().getCenter().x, 30.0f, 0.5f);
    // The ball is a simulated body that may settle a little during the frame, so the tolerance is
    // half a pixel, about 0.017 m, instead of the 0.001 used for a marker.
    EXPECT_NEAR(view().getCenter().y, 334.2f, 0.5f);
}

// --- Overlay switch ------------------------------------------------------------------------

constexpr std::uint32_t DefaultFlags = 0x10000003;

TEST_F(CameraTest, StartsWithTheOverlayOff) {
    enterWithCamera({2880, 900});
    frame();
    EXPECT_FALSE(camera->isVisible());
    EXPECT_EQ(camera->getDebugDraw(), nullptr);
    // The camera keeps the flags itself, so they can be read while no debug draw exists.
    EXPECT_EQ(camera->getDebugFlags(), DefaultFlags);
}

TEST_F(CameraTest, ToggleAttachesADebugDrawWithClearShapesAndJoints) {
    enterWithCamera({2880, 900});
    press(Key::F1);
    frame();
    EXPECT_TRUE(camera->isVisible());
    ASSERT_NE(camera->getDebugDraw(), nullptr);
    // 0x10000003 is the clear bit 0x10000000, which lies above Box2D's own draw bits, plus shapes
    // (1) and joints (2).
    EXPECT_EQ(camera->getDebugDraw()->GetFlags(), DefaultFlags);
}

struct FlagKeyCase {
    const char* title;
    Key key;
    std::uint32_t bit;
};

const FlagKeyCase flagKeyCases[] = {
    {"F2Clear", Key::F2, 0x10000000},
    {"F3Shapes", Key::F3, b2Draw::e_shapeBit},
    {"F4Joints", Key::F4, b2Draw::e_jointBit},
    {"F5BoundingBoxes", Key::F5, b2Draw::e_aabbBit},
    {"F6CentresOfMass", Key::F6, b2Draw::e_centerOfMassBit},
};

class FlagKey : public CameraTest, public ::testing::WithParamInterface<FlagKeyCase> {
protected:
    // The release gets a frame of its own, so that the next tap of the same key counts as a new
    // press and not as a key still held.
    void tap(Key key) {
        press(key);
        frame();
        release(key);
        frame();
    }
};

TEST_P(FlagKey, TogglesItsBitOnlyWhileTheOverlayIsOn) {
    const FlagKeyCase& c = GetParam();
    enterWithCamera({2880, 900});

    tap(c.key);
    EXPECT_EQ(camera->getDebugFlags(), DefaultFlags) << "overlay off";
    EXPECT_EQ(camera->getDebugDraw(), nullptr);

    tap(Key::F1);
    tap(c.key);
    // Exclusive or covers both directions: F3 turns a default bit off, 0x10000003 ^ 1 =
    // 0x10000002, while F5 turns a new one on, 0x10000003 ^ 4 = 0x10000007.
    EXPECT_EQ(camera->getDebugFlags(), DefaultFlags ^ c.bit);
    ASSERT_NE(camera->getDebugDraw(), nullptr);
    EXPECT_EQ(camera->getDebugDraw()->GetFlags(), DefaultFlags ^ c.bit);

    tap(c.key);
    EXPECT_EQ(camera->getDebugDraw()->GetFlags(), DefaultFlags);
}

INSTANTIATE_TEST_SUITE_P(Camera, FlagKey, ::testing::ValuesIn(flagKeyCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// Flag keys are ignored while the overlay is off, so F1 has to take effect before F5 is looked at
// within the same frame.
TEST_F(CameraTest, ToggleAndAFlagKeyInOneFrameTurnBothOn) {
    enterWithCamera({2880, 900});
    press(Key::F1);
    press(Key::F5);
    frame();
    EXPECT_TRUE(camera->isVisible());
    ASSERT_NE(camera->getDebugDraw(), nullptr);
    EXPECT_EQ(camera->getDebugDraw()->GetFlags(), DefaultFlags | b2Draw::e_aabbBit);
}

TEST_F(CameraTest, SwitchingOffDeletesTheDebugDrawAndKeepsTheFlags) {
    enter([this](InstanceManager& objects) {
        // Something for a debug draw left behind in the world to be called on.
        objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{5, 10}, {15, 10}}, false);
        camera = objects.create<Camera>(0, 0, 0);
    });
    press(Key::F1);
    press(Key::F5);
    frame();
    release(Key::F1);
    release(Key::F5);
    frame();

    press(Key::F1);
    frame();
    EXPECT_FALSE(camera->isVisible());
    EXPECT_EQ(camera->getDebugDraw(), nullptr);
    EXPECT_EQ(camera->getDebugFlags(), DefaultFlags | b2Draw::e_aabbBit);
    // The world must not keep the deleted overlay (the sanitizer build catches a call on it).
    world().DebugDraw();
    frame();

    // F1 must be seen released before it can toggle again. The debug draw made by the next press
    // is a new one and has to take over the flags the camera kept, 0x10000007.
    release(Key::F1);
    frame();
    press(Key::F1);
    frame();
    ASSERT_NE(camera->getDebugDraw(), nullptr);
    EXPECT_EQ(camera->getDebugDraw()->GetFlags(), DefaultFlags | b2Draw::e_aabbBit);
}

TEST_F(CameraTest, ARestartedLevelStartsWithTheOverlayOffAndDefaultFlags) {
    enterWithCamera({2880, 900});
    press(Key::F1);
    press(Key::F5);
    frame();
    level().restart();
    frame();
    // Two entries show that the level was built again, so `camera` below is the new level's
    // camera. Neither key was released before the restart, and the overlay must still come up off.
    EXPECT_EQ(history->entries, 2);
    EXPECT_FALSE(camera->isVisible());
    EXPECT_EQ(camera->getDebugFlags(), DefaultFlags);
}

// --- Overlay picture -----------------------------------------------------------------------

/// A white square of 20 by 20 pixels at its position (pixels): drawn by the game, and with no
/// body it is nothing the overlay draws over.
class Patch : public GameObject {
public:
    explicit Patch(Game& owner) : GameObject(owner, "") {}
    void update(float) override {}

protected:
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override {
        // The states already hold the object's transform, so the square's top left corner lands on
        // its position. It covers 20 * 20 = 400 pixels, the number the white counts are measured
        // against.
        sf::RectangleShape square({20.0f, 20.0f});
        square.setFillColor(sf::Color::White);
        target.draw(square, states);
    }
};

/// A ledge with the ball on it, the camera following the ball, a patch beside them, and the
/// scene drawn as the window would show it.
class OverlayPicture : public CameraTest {
protected:
    void SetUp() override {
        enter([this](InstanceManager& objects) {
            objects.create<Environment>(0, 0, 0, std::vector<b2Vec2>{{5, 10}, {15, 10}}, false);
            Player* ball = objects.create<Player>(10.0f, 10.5f, 0);
            objects.create<Patch>(200.0f, 400.0f, 0);
            camera = objects.create<Camera>(0, 0, 0);
            camera->follow(ball);
        });
        // Lets the camera move the view to the ball, because drawScene takes its centre and size
        // from that view.
        frame();
    }

    // Each call replaces the stored picture and destroys the one before, so finish with a returned
    // reference before calling again.
    const Snapshot& drawScene() {
        picture = std::make_unique<Snapshot>(view().getCenter(), view().getSize(),
                                             sf::Vector2u(800, 600));
        picture->draw(*game().getScene());
        picture->take();
        return *picture;
    }

    // Box2D draws a static body's edges in (0.5, 0.9, 0.5), converted to bytes.
    const sf::Color staticEdge{128, 230, 128, 255};
    std::unique_ptr<Snapshot> picture;
};

TEST_F(OverlayPicture, WithTheClearBitShowsOnlyTheOverlay) {
    const Snapshot& plain = drawScene();
    // The patch alone gives exactly 400 white pixels, so a count above that needs the ledge as
    // well.
    EXPECT_GT(plain.count(sf::Color::White), 400) << "the patch and the ledge";
    EXPECT_GT(plain.count(sf::Color::Red), 500) << "the ball";
    EXPECT_EQ(plain.count(staticEdge), 0);

    press(Key::F1);
    frame();
    const Snapshot& overlay = drawScene();
    EXPECT_EQ(overlay.count(sf::Color::White), 0);
    EXPECT_EQ(overlay.count(sf::Color::Red), 0);
    // The ledge is 10 * 30 = 300 pixels long, so the limit of 200 leaves room for pixels that are
    // covered or blended.
    EXPECT_GT(overlay.count(staticEdge), 200) << "the ledge, 10 m long";

    release(Key::F1);
    // F2 takes the clear bit away, leaving flags of 3. Releasing F1 in the same frame does not
    // toggle anything, so the overlay stays on over the game's own picture.
    press(Key::F2);
    frame();
    const Snapshot& both = drawScene();
    EXPECT_GE(both.count(sf::Color::White), 400) << "the patch shows again";
    // The overlay's half-transparent disc covers the ball: red shows through it.
    EXPECT_GT(both.countIf([](const sf::Color& c) { return c.r > 150 && c.g < 100; }), 500);
    EXPECT_GT(both.count(staticEdge), 200);
}

} // namespace
} // namespace gx
