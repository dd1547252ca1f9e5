#include "app/Window.hpp"
#include "harness/FrameDriver.hpp"
#include "levels/SceneLevel1.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>

TEST(Smoke, LevelOneRunsAFrame) {
    gx::FrameDriver driver;
    driver.game().setScene(std::make_unique<gx::SceneLevel1>(driver.game()));
    driver.frames(3);
    EXPECT_NE(driver.game().getScene(), nullptr);
}

// Hidden windows skip the antialiasing nobody sees; a window that must look or cost what the
// player's does asks for it, and gets what this X server grants the game's own window at the
// player's level (Debian 12's Xvfb grants 4 of 8, Debian 13's none).
TEST(FrameDriverWindow, AntialiasesOnlyWithThePlayersSettings) {
    gx::FrameDriver hidden;
    EXPECT_EQ(hidden.game().getWindow().getSettings().antialiasingLevel, 0u);
    const unsigned granted =
        gx::createGameWindow(gx::PlayerAntialiasing)->getSettings().antialiasingLevel;
    gx::FrameDriver asPlayer(true, false, gx::FrameDriver::Antialiasing::AsPlayer);
    EXPECT_EQ(asPlayer.game().getWindow().getSettings().antialiasingLevel, granted);
    EXPECT_LE(granted, gx::PlayerAntialiasing);
}
