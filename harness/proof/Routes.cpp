#include "Search.hpp"

#include "levels/LevelRegistry.hpp"

#include <stdexcept>

namespace gx::proof {

namespace {

/// Where a key of the level lies at its start, as the level's own tables place it.
LevelPoint keyAt(int level, Rgba color, int nth = 0) {
    return keyOf(levelContent(level), color, nth).position;
}

/// A box of half-size r around a point: the key sensors are 1 m by 1.5 m, so a ball that has
/// collected a key is well inside this.
Box around(LevelPoint p, float r = 2.0f) {
    return {p.x - r, p.y - r, p.x + r, p.y + r};
}

// Level 1: the cyan key opens the door under rock E4; the light blue key beyond the pit opens
// the locked green key on E4; green opens the red key on E5; red opens the magenta key in the
// first valley; magenta opens the door before the exit. The pit lies between x = 64 and 73.
Route levelOne() {
    const Box cyanKey = around(keyAt(1, palette::Cyan));
    const Box lightBlueKey = around(keyAt(1, palette::LightBlue));
    const Box greenKey = around(keyAt(1, palette::Green));
    const Box redKey = around(keyAt(1, palette::Red));
    const Box magentaKey = around(keyAt(1, palette::Magenta));
    const Box exit = around(levelContent(1).exit);
    const Box hillBeforeThePit{53.0f, 10.0f, 57.0f, 12.5f};
    const Box farSideOfThePit{73.5f, 1.0f, 80.0f, 9.0f};
    const Box cyanDoorway{28.5f, 8.0f, 33.5f, 9.6f};
    const Box topOfRockE4{33.0f, 17.4f, 41.5f, 20.0f};
    const Box topOfRockE5{61.0f, 17.8f, 75.0f, 21.0f};
    // clang-format off
    return {1, {
        {.what = "the cyan key", .region = cyanKey, .keys = 1, .frames = 400},
        {.what = "the hill before the pit", .region = hillBeforeThePit, .keys = 1, .frames = 400},
        {.what = "the far side of the pit", .region = farSideOfThePit, .keys = 1, .frames = 300},
        {.what = "the light blue key", .region = lightBlueKey, .keys = 2, .frames = 300},
        {.what = "back over the pit", .region = hillBeforeThePit, .keys = 2, .frames = 400},
        {.what = "on top of rock E4", .region = topOfRockE4, .keys = 2, .frames = 400},
        {.what = "the green key", .region = greenKey, .keys = 3, .frames = 300},
        {.what = "on top of rock E5", .region = topOfRockE5, .keys = 3, .frames = 400},
        {.what = "the red key", .region = redKey, .keys = 4, .frames = 300},
        {.what = "back before the pit", .region = hillBeforeThePit, .keys = 4, .frames = 400},
        {.what = "through the cyan doorway", .region = cyanDoorway, .keys = 4, .frames = 400},
        {.what = "the magenta key", .region = magentaKey, .keys = 5, .frames = 500},
        {.what = "through the cyan doorway again", .region = cyanDoorway, .keys = 5, .frames = 500},
        {.what = "the hill before the pit again", .region = hillBeforeThePit, .keys = 5,
         .frames = 400},
        {.what = "the far side of the pit again", .region = farSideOfThePit, .keys = 5,
         .frames = 300},
        {.what = "the exit", .region = exit, .keys = 5, .exit = true, .frames = 600},
    }};
    // clang-format on
}

// Level 2: the first pad throws the ball over the wall at x = 9; the first red key lies on a
// block over the pit, reached from the shelf and left the same way; the pad thrown again
// reaches the upper steps, from which the ball drops onto the second pad. The second red key
// lies across the pit on the right. Both red keys open the red door on the high steps, where the
// cyan key lies; cyan opens the cyan door to the ledges and the locked light blue key; light
// blue opens the locked magenta key; magenta opens the room of the exit. The ledges to the exit
// room are one unbroken chain from x = 45.75 to the room: from below it is a ceiling, so the
// ball goes back up through both doors and drops onto its left end from the high steps.
Route levelTwo() {
    // The first red key's block is narrow: the ball has to come to rest on it, beside the key.
    const LevelPoint firstRed = keyAt(2, palette::Red, 0);
    const Box firstRedKey{firstRed.x - 0.6f, firstRed.y - 0.1f, firstRed.x + 0.6f,
                          firstRed.y + 0.6f};
    const Box secondRedKey = around(keyAt(2, palette::Red, 1));
    const Box cyanKey = around(keyAt(2, palette::Cyan));
    const Box lightBlueKey = around(keyAt(2, palette::LightBlue));
    const Box magentaKey = around(keyAt(2, palette::Magenta));
    const Box exit = around(levelContent(2).exit);
    const Box firstPad{1.5f, 8.5f, 4.0f, 10.5f};
    const Box shelf{10.5f, 11.6f, 16.3f, 13.0f};
    const Box upperSteps{18.75f, 18.4f, 23.25f, 20.5f};
    const Box middleFloor{25.0f, 11.6f, 37.0f, 13.0f};
    const Box middleFloorRightOfThePad{25.5f, 11.6f, 37.0f, 13.0f};
    const Box rightEndOfTheLowerSteps{46.5f, 8.6f, 49.5f, 10.0f};
    const Box beyondTheRedDoor{30.2f, 23.6f, 31.5f, 25.0f};
    const Box throughTheCyanDoor{44.2f, 19.8f, 45.2f, 21.2f};
    const Box firstLedge{45.8f, 15.4f, 48.0f, 16.5f};
    const Box ledgesOverThePit{50.5f, 11.6f, 54.0f, 13.3f};
    const Box longLedge{59.5f, 15.4f, 65.5f, 16.5f};
    // clang-format off
    return {2, {
        {.what = "the first bounce pad", .region = firstPad, .keys = 0, .frames = 400},
        {.what = "the shelf", .region = shelf, .keys = 0, .maxSpeed = 4.0f, .frames = 300},
        {.what = "the first red key", .region = firstRedKey, .keys = 1, .maxSpeed = 2.0f,
         .frames = 300},
        {.what = "back on the shelf", .region = shelf, .keys = 1, .maxSpeed = 4.0f, .frames = 300},
        {.what = "the first bounce pad again", .region = firstPad, .keys = 1, .frames = 400},
        {.what = "the upper steps", .region = upperSteps, .keys = 1, .maxSpeed = 4.0f,
         .frames = 400},
        {.what = "the middle floor", .region = middleFloor, .keys = 1, .frames = 400},
        {.what = "the right end of the lower steps", .region = rightEndOfTheLowerSteps, .keys = 1,
         .maxSpeed = 5.0f, .frames = 400},
        {.what = "the second red key", .region = secondRedKey, .keys = 2, .frames = 300},
        {.what = "back on the lower steps", .region = rightEndOfTheLowerSteps, .keys = 2,
         .maxSpeed = 5.0f, .frames = 400},
        {.what = "the middle floor again", .region = middleFloorRightOfThePad, .keys = 2,
         .frames = 400},
        {.what = "beyond the red door", .region = beyondTheRedDoor, .keys = 2, .frames = 400},
        {.what = "the cyan key", .region = cyanKey, .keys = 3, .frames = 300},
        {.what = "through the cyan door", .region = throughTheCyanDoor, .keys = 3, .frames = 400},
        {.what = "the light blue key", .region = lightBlueKey, .keys = 4, .frames = 400},
        {.what = "the magenta key", .region = magentaKey, .keys = 5, .frames = 400},
        {.what = "beyond the red door again", .region = beyondTheRedDoor, .keys = 5,
         .frames = 500},
        {.what = "through the cyan door again", .region = throughTheCyanDoor, .keys = 5,
         .frames = 400},
        {.what = "the first of the ledges", .region = firstLedge, .keys = 5, .maxSpeed = 4.0f,
         .frames = 300},
        {.what = "the ledges over the pit", .region = ledgesOverThePit, .keys = 5,
         .maxSpeed = 4.0f, .frames = 400},
        {.what = "the long ledge before the exit", .region = longLedge, .keys = 5, .frames = 400},
        {.what = "the exit", .region = exit, .keys = 5, .exit = true, .frames = 400},
    }};
    // clang-format on
}

} // namespace

const Route& routeOf(int level) {
    // Built on first use, from the level tables of the game library.
    static const Route routes[] = {levelOne(), levelTwo()};
    if (level < 1 || level > static_cast<int>(std::size(routes)))
        throw std::invalid_argument("There are levels 1 and 2.");
    return routes[level - 1];
}

} // namespace gx::proof
