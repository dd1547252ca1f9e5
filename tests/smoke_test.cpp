#include "harness/FrameDriver.hpp"
#include "levels/SceneLevel1.hpp"

#include <gtest/gtest.h>

TEST(Smoke, LevelOneRunsAFrame) {
    gx::FrameDriver driver;
    driver.game().setScene(std::make_unique<gx::SceneLevel1>(driver.game()));
    driver.frames(3);
    EXPECT_NE(driver.game().getScene(), nullptr);
}
