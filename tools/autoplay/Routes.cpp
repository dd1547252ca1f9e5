#include "Search.hpp"

#include <stdexcept>

namespace gx::autoplay {

namespace {

/// A box of half-size r around a point: the key sensors are 1 m by 1.5 m, so a ball that has
/// collected a key is well inside this.
Box around(float x, float y, float r = 2.0f) {
    return {x - r, y - r, x + r, y + r};
}

// Level 1: the cyan key opens the door under rock E4; the light blue key beyond the pit opens
// the locked green key on E4; green opens the red key on E5; red opens the magenta key in the
// first valley; magenta opens the door before the exit. The pit lies between x = 64 and 73.
const Box hillBeforeThePit{53.0f, 10.0f, 57.0f, 12.5f};
const Box farSideOfThePit{73.5f, 1.0f, 80.0f, 9.0f};
const Box cyanDoorway{28.5f, 8.0f, 33.5f, 9.6f};

const Route levelOne{1,
                     {
                         {"the cyan key", around(28.02f, 8.88f), 1, 1e9f, false, 400},
                         {"the hill before the pit", hillBeforeThePit, 1, 1e9f, false, 400},
                         {"the far side of the pit", farSideOfThePit, 1, 1e9f, false, 300},
                         {"the light blue key", around(75.08f, 4.46f), 2, 1e9f, false, 300},
                         {"back over the pit", hillBeforeThePit, 2, 1e9f, false, 400},
                         {"on top of rock E4", {33.0f, 17.4f, 41.5f, 20.0f}, 2, 1e9f, false, 400},
                         {"the green key", around(38.683f, 18.478f), 3, 1e9f, false, 300},
                         {"on top of rock E5", {61.0f, 17.8f, 75.0f, 21.0f}, 3, 1e9f, false, 400},
                         {"the red key", around(70.99f, 19.098f), 4, 1e9f, false, 300},
                         {"back before the pit", hillBeforeThePit, 4, 1e9f, false, 400},
                         {"through the cyan doorway", cyanDoorway, 4, 1e9f, false, 400},
                         {"the magenta key", around(13.96f, 5.38f), 5, 1e9f, false, 500},
                         {"through the cyan doorway again", cyanDoorway, 5, 1e9f, false, 500},
                         {"the hill before the pit again", hillBeforeThePit, 5, 1e9f, false, 400},
                         {"the far side of the pit again", farSideOfThePit, 5, 1e9f, false, 300},
                         {"the exit", around(93.34f, 14.6f), 5, 1e9f, true, 600},
                     }};

// Level 2: the first pad throws the ball over the wall at x = 9; the first red key lies on a
// block over the pit, reached from the shelf and left the same way; the pad thrown again
// reaches the upper steps, from which the ball drops onto the second pad. The second red key
// lies across the pit on the right. Both red keys open the red door on the high steps, where the
// cyan key lies; cyan opens the cyan door to the ledges and the locked light blue key; light
// blue opens the locked magenta key; magenta opens the room of the exit. The ledges to the exit
// room are one unbroken chain from x = 45.75 to the room: from below it is a ceiling, so the
// ball goes back up through both doors and drops onto its left end from the high steps.
const Box firstPad{1.5f, 8.5f, 4.0f, 10.5f};
const Box shelf{10.5f, 11.6f, 16.3f, 13.0f};
const Box rightEndOfTheLowerSteps{46.5f, 8.6f, 49.5f, 10.0f};

const Route levelTwo{
    2,
    {
        {"the first bounce pad", firstPad, 0, 1e9f, false, 400},
        {"the shelf", shelf, 0, 4.0f, false, 300},
        {"the first red key", {19.4f, 11.9f, 20.6f, 12.6f}, 1, 2.0f, false, 300},
        {"back on the shelf", shelf, 1, 4.0f, false, 300},
        {"the first bounce pad again", firstPad, 1, 1e9f, false, 400},
        {"the upper steps", {18.75f, 18.4f, 23.25f, 20.5f}, 1, 4.0f, false, 400},
        {"the middle floor", {25.0f, 11.6f, 37.0f, 13.0f}, 1, 1e9f, false, 400},
        {"the right end of the lower steps", rightEndOfTheLowerSteps, 1, 5.0f, false, 400},
        {"the second red key", around(56.0f, 6.75f), 2, 1e9f, false, 300},
        {"back on the lower steps", rightEndOfTheLowerSteps, 2, 5.0f, false, 400},
        {"the middle floor again", {25.5f, 11.6f, 37.0f, 13.0f}, 2, 1e9f, false, 400},
        {"beyond the red door", {30.2f, 23.6f, 31.5f, 25.0f}, 2, 1e9f, false, 400},
        {"the cyan key", around(32.625f, 22.25f), 3, 1e9f, false, 300},
        {"through the cyan door", {44.2f, 19.8f, 45.2f, 21.2f}, 3, 1e9f, false, 400},
        {"the light blue key", around(39.75f, 9.25f), 4, 1e9f, false, 400},
        {"the magenta key", around(27.0f, 12.25f), 5, 1e9f, false, 400},
        {"beyond the red door again", {30.2f, 23.6f, 31.5f, 25.0f}, 5, 1e9f, false, 500},
        {"through the cyan door again", {44.2f, 19.8f, 45.2f, 21.2f}, 5, 1e9f, false, 400},
        {"the first of the ledges", {45.8f, 15.4f, 48.0f, 16.5f}, 5, 4.0f, false, 300},
        {"the ledges over the pit", {50.5f, 11.6f, 54.0f, 13.3f}, 5, 4.0f, false, 400},
        {"the long ledge before the exit", {59.5f, 15.4f, 65.5f, 16.5f}, 5, 1e9f, false, 400},
        {"the exit", around(67.5f, 15.75f), 5, 1e9f, true, 400},
    }};

} // namespace

const Route& routeOf(int level) {
    if (level == 1)
        return levelOne;
    if (level == 2)
        return levelTwo;
    throw std::invalid_argument("There are levels 1 and 2.");
}

} // namespace gx::autoplay
