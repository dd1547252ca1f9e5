#include "app/SfmlCompat.hpp"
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
// player's does asks for it, and gets what the driver grants of the player's level (llvmpipe
// grants 4 of 8).
TEST(FrameDriverWindow, AntialiasesOnlyWithThePlayersSettings) {
    gx::FrameDriver hidden;
    EXPECT_EQ(gx::compat::antialiasingOf(hidden.game().getWindow().getSettings()), 0u);
    gx::FrameDriver asPlayer(true, false, gx::FrameDriver::Antialiasing::AsPlayer);
    const unsigned level = gx::compat::antialiasingOf(asPlayer.game().getWindow().getSettings());
    EXPECT_GT(level, 0u);
    EXPECT_LE(level, gx::PlayerAntialiasing);
}
