// The real game through its frame loop under conditions a desktop game meets sooner or later:
// its assets gone or broken, wild frame times, a window shrunk to nothing, the focus lost with
// keys down, a close request in the middle of a scene switch, several switches in one frame.
// Whatever happens, after every frame the soak's invariants hold: every body finite, the ball
// inside its level's boundary and never through its geometry, the registry consistent.

#include "app/Game.hpp"
#include "app/ResourceManager.hpp"
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/Invariants.hpp"
#include "harness/LevelWatch.hpp"
#include "input/Input.hpp"
#include "levels/LevelRegistry.hpp"
#include "levels/SceneLevel1.hpp"
#include "levels/SceneLevel2.hpp"
#include "objects/DeathZone.hpp"
#include "objects/LevelFinish.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleKey.hpp"
#include "scene/InstanceManager.hpp"
#include "support/CasePrinter.hpp"
#include "support/MessageBoxes.hpp"
#include "support/Probes.hpp"
#include "support/SfmlPrinters.hpp"
#include "support/TempFolder.hpp"
#include "support/TextureFolder.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_common.h>
#include <box2d/b2_world.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::PrintTo; // a failing case prints as its title

namespace fs = std::filesystem;
using ::testing::IsEmpty;

constexpr float Dt = harness::FrameDriver::DefaultStep;
const char* const textureNames[] = {"Key.png", "Door_Frame.png", "Door_Slider.png", "Finish.png"};

class Hostile : public ::testing::Test {
protected:
    Game& game() { return driver->game(); }
    InstanceManager& objects() { return game().getInstanceManager(); }
    sf::RenderWindow& window() { return game().getWindow(); }

    void enter(int level) {
        game().setScene(makeLevel(game(), level));
        expectIntact(true);
    }

    /// One frame with the queued events, then the checks.
    void frame(float dt = Dt) {
        const Scene* before = game().getScene();
        driver->frame(dt);
        ++framesRun;
        expectIntact(game().getScene() != before);
    }
    void frames(int count, float dt = Dt) {
        for (int i = 0; i < count; ++i)
            frame(dt);
    }

    void expectIntact(bool fresh) {
        EXPECT_THAT(checks.afterFrame(game(), fresh), IsEmpty()) << "after frame " << framesRun;
    }

    b2Body& ball() {
        Player* player = harness::findPlayer(game());
        EXPECT_NE(player, nullptr);
        return *player->getBody();
    }

    template <typename T> T* first() {
        for (const auto& [id, object] : objects().getObjects())
            if (auto* typed = dynamic_cast<T*>(object.get()))
                return typed;
        return nullptr;
    }

    /// The scene as the window would show it, drawn offscreen through the window's view.
    sf::Image picture() {
        sf::RenderTexture target;
        EXPECT_TRUE(compat::resize(target, {800, 600}));
        target.setView(window().getView());
        target.draw(*game().getScene());
        target.display();
        return target.getTexture().copyToImage();
    }

    std::unique_ptr<harness::FrameDriver> driver = std::make_unique<harness::FrameDriver>();
    harness::FrameChecks checks;
    /// For the tests of the checks themselves, which move the ball behind the game's back.
    harness::BallTracker tracker;
    int framesRun = 0;
};

/// The camera puts the ball 60 pixels below the middle of an 800 x 600 window: red at three of
/// four points around that centre (its blue radius line may cover one).
bool ballShownAtItsPlace(const sf::Image& image) {
    int red = 0;
    for (const sf::Vector2u p : {sf::Vector2u(408, 360), sf::Vector2u(392, 360),
                                 sf::Vector2u(400, 352), sf::Vector2u(400, 368)}) {
        const sf::Color c = compat::pixelAt(image, {p.x, p.y});
        red += c.r > 200 && c.g < 60 && c.b < 60;
    }
    return red >= 3;
}

// --- The checks themselves --------------------------------------------------------------------

// Every test below leans on these checks; a ball put through the ground or out of the level must
// be seen.
TEST_F(Hostile, TheChecksSeeABallPutThroughTheGroundOrOutOfTheLevel) {
    enter(1);
    frames(5);
    tracker.afterFrame(game());
    ball().SetTransform({1.0f, 15.0f}, 0.0f); // under the start's ground, y = 16.36
    driver->frame(Dt);
    const auto path = tracker.afterFrame(game());
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(harness::checkNoTunnelling(game(), *path).size(), 1u);

    ball().SetTransform({-3.0f, 10.0f}, 0.0f);
    EXPECT_EQ(harness::checkBallInside(game(), levelFacts(1)).size(), 1u);
}

// --- Assets -----------------------------------------------------------------------------------

struct AssetCase {
    const char* title;
    /// False: there is no asset folder at all.
    bool copied;
    /// Breaks Key.png in the copied texture folder; null leaves the copy intact.
    void (*breakKey)(const fs::path& key);
};

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

const AssetCase assetCases[] = {
    {"IntactCopy", true, nullptr},
    {"NoAssetFolder", false, nullptr},
    {"KeyOfRandomBytes", true,
     [](const fs::path& key) {
         std::string noise;
         for (int i = 0; i < 4096; ++i)
             noise += static_cast<char>((i * 7919 + 13) & 0xFF);
         writeBytes(key, noise);
     }},
    {"KeyEmpty", true, [](const fs::path& key) { writeBytes(key, ""); }},
    {"KeyCutShort", true,
     [](const fs::path& key) {
         std::ifstream in(key, std::ios::binary);
         std::string head(120, '\0');
         in.read(head.data(), static_cast<std::streamsize>(head.size()));
         in.close();
         writeBytes(key, head);
     }},
    {"KeyIsAFolder", true,
     [](const fs::path& key) {
         fs::remove(key);
         fs::create_directory(key);
     }},
};

/// Runs the game from a working directory inside a temporary folder: its ../Assets is the
/// case's asset tree, a copy of the game's (with Key.png broken, mostly), or nothing at all.
class Assets : public Hostile, public ::testing::WithParamInterface<AssetCase> {
protected:
    void SetUp() override {
        // Without the folder name's trailing separator, which Windows cannot look up.
        const fs::path textures = fs::absolute(fs::path(test::textureFolder()).parent_path());
        home = fs::current_path();
        root = test::makeTempFolder("zorvane-hostile-");
        fs::create_directories(root / "run");
        if (GetParam().copied) {
            fs::create_directories(root / "Assets");
            fs::copy(textures, root / "Assets" / "Textures", fs::copy_options::recursive);
            if (GetParam().breakKey)
                GetParam().breakKey(root / "Assets" / "Textures" / "Key.png");
        }
        fs::current_path(root / "run");
        // The game looks in ../Assets from its working directory, then beside its executable,
        // which is the test's: there stands a folder that does not exist either, so that with
        // nothing copied no folder holds the textures.
        std::vector<std::string> folders{ResourceManager::TextureFolder};
        if (!GetParam().copied)
            folders.push_back((root / "beside-the-game" / "Textures/").string());
        game().getResourceManager().setTextureFolders(folders);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(root);
    }

    /// The key drawn on its own, centred in a small picture: how many pixels it lit.
    int keyPixels() {
        SimpleKey* key = first<SimpleKey>();
        EXPECT_NE(key, nullptr);
        const float height = static_cast<float>(currentLevel(game())->getLevelSize().y);
        sf::RenderTexture target;
        EXPECT_TRUE(compat::resize(target, {64, 64}));
        target.setView(sf::View(toPixels(key->getBody()->GetPosition(), height), {64, 64}));
        target.clear(sf::Color::Black);
        target.draw(*key);
        target.display();
        const sf::Image image = target.getTexture().copyToImage();
        int lit = 0;
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x)
                lit += compat::pixelAt(image, {x, y}) != sf::Color::Black;
        return lit;
    }

    fs::path home;
    fs::path root;
};

// A texture that cannot be read is an empty one: the objects using it draw no image, and
// everything else plays and draws.
TEST_P(Assets, EveryLevelPlaysAndDrawsWhatItCan) {
    const bool keyIntact = GetParam().copied && !GetParam().breakKey;
    ::testing::internal::CaptureStderr();
    for (int level = 1; level <= levelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        enter(level);
        driver->pressKey(sf::Keyboard::Key::D);
        frames(45);
        driver->releaseKey(sf::Keyboard::Key::D);
        frame();
        EXPECT_TRUE(ballShownAtItsPlace(picture()));
        const int lit = keyPixels();
        if (keyIntact) {
            EXPECT_GT(lit, 100) << "the key image was not drawn";
        } else {
            EXPECT_EQ(lit, 0) << "a key without its image drew something";
        }
    }
    ResourceManager& resources = game().getResourceManager();
    for (const char* name : textureNames) {
        const bool intact = GetParam().copied && (keyIntact || std::string(name) != "Key.png");
        EXPECT_EQ(resources.getTexture(name)->getSize() != sf::Vector2u(0, 0), intact) << name;
    }
    // With no texture folder at all, one line says so and names each folder tried; a broken
    // file in a folder that is there is SFML's to report.
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = said.find("plays without textures"); at != std::string::npos;
         at = said.find("plays without textures", at + 1))
        ++lines;
    EXPECT_EQ(lines, GetParam().copied ? 0u : 1u) << said;
    if (!GetParam().copied) {
        EXPECT_THAT(said, ::testing::HasSubstr("\"" + ResourceManager::TextureFolder + "\""));
        // In the system's own spelling: beside-the-game\Textures on Windows.
        const std::string beside =
            (fs::path("beside-the-game") / "Textures").make_preferred().string();
        EXPECT_THAT(said, ::testing::HasSubstr(beside));
    }
    // On Windows the player also sees that line in a message box; elsewhere there is none.
    const std::string boxes = test::takeMessageBoxes();
#ifdef _WIN32
    EXPECT_EQ(boxes.find("plays without textures") != std::string::npos, !GetParam().copied)
        << boxes;
#else
    EXPECT_EQ(boxes, "");
#endif
}

INSTANTIATE_TEST_SUITE_P(Broken, Assets, ::testing::ValuesIn(assetCases),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Frame times ------------------------------------------------------------------------------

struct FrameTimeCase {
    const char* title;
    int level;
    float dt;
};

class FrameTimes : public Hostile, public ::testing::WithParamInterface<FrameTimeCase> {};

// The frame time goes to the physics as it is (up to 180 s; long_frame_test.cpp takes longer
// ones). A frame of zero time moves nothing, and neither does one too short for Box2D to divide
// by (a subnormal, whose inverse overflows): the game's clock cannot give one, but a frame driver
// can. A long one moves the ball at most Box2D's 2 m in each of the frame's two steps, and never
// through a wall. Whatever the frame time, the level stays the one entered.
TEST_P(FrameTimes, NeitherFreezeNorFlingTheBall) {
    const FrameTimeCase& c = GetParam();
    enter(c.level);
    const Scene* entered = game().getScene();
    driver->pressKey(sf::Keyboard::Key::D);
    frames(40); // rolling by now
    const bool stepsNothing = c.dt == 0.0f || !std::isfinite(1.0f / c.dt);
    for (int i = 0; i < 8; ++i) {
        if (i % 3 == 0)
            driver->pressKey(sf::Keyboard::Key::W);
        if (i % 3 == 1)
            driver->releaseKey(sf::Keyboard::Key::W);
        const b2Vec2 before = ball().GetPosition();
        frame(c.dt);
        const float moved = (ball().GetPosition() - before).Length();
        if (stepsNothing) {
            EXPECT_EQ(moved, 0.0f) << "a frame of " << c.dt << " s moved the ball";
        }
        EXPECT_LE(moved, 2.0f * b2_maxTranslation + 1e-3f) << "frame " << i;
        EXPECT_EQ(game().getScene(), entered) << "frame " << i;
        EXPECT_EQ(game().getPendingScene(), nullptr) << "frame " << i;
    }
    frames(90); // and the game goes on, checked frame by frame
}

INSTANTIATE_TEST_SUITE_P(
    Unclamped, FrameTimes,
    ::testing::Values(
        FrameTimeCase{"Level1Zero", 1, 0.0f}, FrameTimeCase{"Level1Tenth", 1, 0.1f},
        FrameTimeCase{"Level1Half", 1, 0.5f}, FrameTimeCase{"Level1Two", 1, 2.0f},
        FrameTimeCase{"Level1Ten", 1, 10.0f}, FrameTimeCase{"Level2Zero", 2, 0.0f},
        FrameTimeCase{"Level2Tenth", 2, 0.1f}, FrameTimeCase{"Level2Half", 2, 0.5f},
        FrameTimeCase{"Level2Two", 2, 2.0f}, FrameTimeCase{"Level2Ten", 2, 10.0f},
        // Too short to divide by; the smallest normal float is not.
        FrameTimeCase{"Level2Of1e45", 2, 1e-45f}, FrameTimeCase{"Level2Of1e40", 2, 1e-40f},
        FrameTimeCase{"Level2OfTheLeastSubnormal", 2, std::numeric_limits<float>::denorm_min()},
        FrameTimeCase{"Level2OfTheLeastNormal", 2, std::numeric_limits<float>::min()}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

// --- The window -------------------------------------------------------------------------------

sf::Event resized(unsigned width, unsigned height) {
    return compat::resizedEvent({width, height});
}

// The camera keeps the view as large as the window, however small; a minimised window reports
// 0 x 0 while keeping its size, and changes nothing.
TEST_F(Hostile, AWindowShrunkToOnePixelOrMinimisedKeepsTheViewOnTheBall) {
    enter(1);
    frames(10);
    const auto expectViewOnWindow = [this](sf::Vector2u size) {
        EXPECT_EQ(window().getSize(), size);
        EXPECT_EQ(window().getView().getSize(), sf::Vector2f(size));
        const sf::Vector2f centre = window().getView().getCenter();
        EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y));
    };

    window().setSize({1, 1});
    driver->queue(resized(1, 1));
    frames(10);
    expectViewOnWindow({1, 1});

    driver->queue(resized(0, 0));
    frames(10);
    expectViewOnWindow({1, 1});

    window().setSize({800, 600});
    driver->queue(resized(800, 600));
    frames(5);
    expectViewOnWindow({800, 600});
    EXPECT_TRUE(ballShownAtItsPlace(picture()));
}

// Keys held when the focus goes are never released to us: the game forgets them rather than
// push the ball for ever, and a release arriving after the focus is back does no harm.
TEST_F(Hostile, FocusLostWithKeysDownForgetsThemUntilPressedAgain) {
    enter(1);
    const Input& input = game().getInput();
    driver->pressKey(sf::Keyboard::Key::D);
    driver->queue(
        compat::buttonEvent(compat::EventKind::MouseButtonPressed, sf::Mouse::Button::Right));
    frames(20);
    ASSERT_TRUE(input.isHeld(Action::MoveRight));

    driver->queue(compat::makeEvent(compat::EventKind::LostFocus));
    frame();
    EXPECT_FALSE(input.isHeld(Action::MoveRight));
    EXPECT_FALSE(input.isHeld(Action::SpawnObject));
    frames(20);
    driver->queue(compat::makeEvent(compat::EventKind::GainedFocus));
    frames(10);
    EXPECT_FALSE(input.isHeld(Action::MoveRight));

    driver->releaseKey(sf::Keyboard::Key::D);
    frame();
    EXPECT_FALSE(input.wasReleased(Action::MoveRight)) << "released a key it had forgotten";
    driver->pressKey(sf::Keyboard::Key::D);
    frame();
    EXPECT_TRUE(input.isHeld(Action::MoveRight));
    EXPECT_TRUE(input.wasPressed(Action::MoveRight));
}

// --- Scene switches under pressure --------------------------------------------------------------

// The close request and a reset in the same frame: the window closes with the fresh level still
// pending, the loop ends there, and the Game goes with the level never entered.
TEST_F(Hostile, CloseRequestedWhileARestartIsPendingEndsCleanly) {
    enter(1);
    frames(10);
    Scene* current = game().getScene();
    driver->queue(compat::makeEvent(compat::EventKind::Closed));
    driver->pressKey(sf::Keyboard::Key::R);
    frame();
    EXPECT_FALSE(window().isOpen());
    EXPECT_EQ(game().getScene(), current);
    ASSERT_NE(game().getPendingScene(), nullptr);
    EXPECT_EQ(objects().getObjects().size(), 30u) << "the pending level was built";
    driver.reset(); // what main does once the window is closed
}

// The exit reached, and the close request arriving in the next frame, after the switch: the new
// level is entered, the close ends the loop, and drawing on the closed window does no harm.
TEST_F(Hostile, CloseRequestedInTheFrameOfALevelSwitchEndsCleanly) {
    enter(1);
    frames(10);
    first<LevelFinish<SceneLevel2>>()->onBeginContact(nullptr);
    frame();
    ASSERT_NE(game().getPendingScene(), nullptr);
    driver->queue(compat::makeEvent(compat::EventKind::Closed));
    frame();
    EXPECT_FALSE(window().isOpen());
    EXPECT_EQ(levelNumber(game().getScene()), 2);
    driver.reset();
}

struct PileUpCase {
    const char* title;
    int level;
};

class PileUp : public Hostile, public ::testing::WithParamInterface<PileUpCase> {};

// A death, the exit and a reset all in one frame: three requests, updated in depth order (zones
// at 0, the exit at -6, the ball at -10), so the ball's reset comes last and wins. One fresh copy
// of the same level follows, and nothing of the requests it replaced is left behind.
TEST_P(PileUp, TwoRestartsAndALevelExitInOneFrameLeaveOneFreshLevel) {
    enter(GetParam().level);
    frames(10);
    const bool levelOne = GetParam().level == 1;
    first<DeathZone>()->onBeginContact(nullptr);
    if (levelOne)
        first<LevelFinish<SceneLevel2>>()->onBeginContact(nullptr);
    else
        first<LevelFinish<SceneLevel1>>()->onBeginContact(nullptr);
    driver->pressKey(sf::Keyboard::Key::R);
    driver->releaseKey(sf::Keyboard::Key::R);
    frame();
    EXPECT_EQ(levelNumber(game().getPendingScene()), GetParam().level);

    frame(); // the switch: checked as a fresh level
    EXPECT_EQ(game().getPendingScene(), nullptr);
    frames(20);
}

INSTANTIATE_TEST_SUITE_P(BothLevels, PileUp,
                         ::testing::Values(PileUpCase{"Level1", 1}, PileUpCase{"Level2", 2}),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

} // namespace
} // namespace gx
