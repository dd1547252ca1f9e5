#include "app/SfmlCompat.hpp"
#include "app/Window.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/Invariants.hpp"
#include "harness/LevelWatch.hpp"
#include "levels/LevelRegistry.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::IsEmpty;

// The game's first frames as the player gets them: Level 1 is entered and stays the scene, D held
// from the first frame rolls its ball right, and after every frame the checks the soak runs hold
// (bodies finite, the ball inside the level, the registry consistent), with no restart pending.
TEST(Smoke, LevelOneRunsItsFirstFrames) {
    gx::harness::FrameDriver driver;
    gx::Game& game = driver.game();
    game.setScene(gx::makeLevel(game, 1));
    driver.frame();
    const auto start = gx::harness::readBall(game);
    ASSERT_TRUE(start.has_value()) << "no ball after the first frame";
    driver.pressKey(sf::Keyboard::Key::D);
    for (int frame = 2; frame <= 20; ++frame) {
        driver.frame();
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(gx::levelNumber(game.getScene()), 1);
        const auto* level = dynamic_cast<const gx::SceneLevel*>(game.getScene());
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->getWorld(), nullptr);
        EXPECT_THAT(gx::harness::checkBodiesFinite(*level->getWorld()), IsEmpty());
        EXPECT_THAT(gx::harness::checkBallInside(game, gx::levelFacts(1)), IsEmpty());
        EXPECT_THAT(gx::harness::checkRegistry(game), IsEmpty());
        EXPECT_FALSE(gx::harness::restartPending(game));
    }
    const auto later = gx::harness::readBall(game);
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(later->position.x, start->position.x + 0.05f) << "D did not roll the ball right";
}

// Hidden windows skip the antialiasing nobody sees; a window that must look or cost what the
// player's does asks for it, and gets what this X server grants the game's own window at the
// player's level (Debian 12's Xvfb grants 4 of 8, Debian 13's none).
TEST(FrameDriverWindow, AntialiasesOnlyWithThePlayersSettings) {
    gx::harness::FrameDriver hidden;
    EXPECT_EQ(gx::compat::antialiasingOf(hidden.game().getWindow().getSettings()), 0u);
    const unsigned granted =
        gx::compat::antialiasingOf(gx::createGameWindow(gx::PlayerAntialiasing)->getSettings());
    gx::harness::FrameDriver asPlayer(true, false,
                                      gx::harness::FrameDriver::Antialiasing::AsPlayer);
    EXPECT_EQ(gx::compat::antialiasingOf(asPlayer.game().getWindow().getSettings()), granted);
    EXPECT_LE(granted, gx::PlayerAntialiasing);
}
