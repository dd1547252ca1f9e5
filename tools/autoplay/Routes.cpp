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

const Route levelTwo{2, {}};

} // namespace

const Route& routeOf(int level) {
    if (level == 1)
        return levelOne;
    if (level == 2)
        return levelTwo;
    throw std::invalid_argument("There are levels 1 and 2.");
}

} // namespace gx::autoplay
