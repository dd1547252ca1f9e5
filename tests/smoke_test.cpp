#include "app/SfmlCompat.hpp"
#include "app/Window.hpp"
#include "harness/FrameDriver.hpp"
#include "levels/SceneLevel1.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>

TEST(Smoke, LevelOneRunsAFrame) {
    gx::harness::FrameDriver driver;
    driver.game().setScene(std::make_unique<gx::SceneLevel1>(driver.game()));
    driver.frames(3);
    EXPECT_NE(driver.game().getScene(), nullptr);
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
