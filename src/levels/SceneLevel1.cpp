/*
 * Holds a level as constant tables and builds its objects from them when the scene is entered. One
 * LevelContent gathers the tables as spans, and content() hands it out without needing a scene, so
 * counts and bounds worked out elsewhere come from the same rows that onEnter places. A restart
 * replaces the scene with a new instance instead of resetting the objects.
 */
#include "levels/SceneLevel1.hpp"

#include "app/Game.hpp"
#include "levels/LevelFactories.hpp"
#include "levels/SceneLevel2.hpp"
#include "objects/LevelFinish.hpp"
#include "scene/InstanceManager.hpp"

namespace gx {

namespace {

// A hilly landscape: the ball starts high on the left, rolls down to a bounce pad, crosses a
// pit of death and unlocks a chain of doors: cyan, light blue, green, red, then the magenta
// door in front of the exit.

constexpr LevelPoint E1[] = {{0.0f, 0.0f}, {0.0f, 30.0f}, {95.14f, 30.0f}, {95.14f, 0.0f}};

// Runs left to right from the boundary at x = 0 to the pit's edge at (64, 0.68). The step from
// (22.82, 2.1) to (22.82, 6.28) is a vertical wall, just right of the first bounce pad at x =
// 20.7.
constexpr LevelPoint E2[] = {
    {0.0f, 16.36f},   {3.0f, 16.36f},   {3.48f, 15.5f},   {3.84f, 14.82f},  {4.22f, 13.96f},
    {4.58f, 12.86f},  {4.9f, 11.64f},   {5.44f, 9.08f},   {5.7f, 7.9f},     {5.98f, 6.9f},
    {6.36f, 5.78f},   {6.72f, 5.02f},   {7.16f, 4.44f},   {7.62f, 4.0f},    {8.12f, 3.78f},
    {8.68f, 3.66f},   {9.38f, 3.64f},   {10.18f, 3.74f},  {11.2f, 3.96f},   {12.2f, 4.24f},
    {13.08f, 4.38f},  {13.86f, 4.46f},  {14.58f, 4.42f},  {15.36f, 4.26f},  {16.14f, 3.84f},
    {16.62f, 3.32f},  {17.24f, 2.42f},  {17.56f, 1.78f},  {17.92f, 1.26f},  {18.28f, 0.92f},
    {19.0f, 0.52f},   {19.84f, 0.28f},  {20.88f, 0.18f},  {21.44f, 0.22f},  {22.0f, 0.4f},
    {22.36f, 0.74f},  {22.58f, 1.08f},  {22.7f, 1.46f},   {22.82f, 2.1f},   {22.82f, 6.28f},
    {22.84f, 6.98f},  {22.98f, 7.46f},  {23.26f, 7.84f},  {23.7f, 8.06f},   {24.16f, 8.26f},
    {24.6f, 8.66f},   {25.36f, 9.56f},  {25.64f, 9.78f},  {25.94f, 9.8f},   {26.22f, 9.58f},
    {26.44f, 9.3f},   {27.0f, 8.52f},   {27.36f, 8.28f},  {27.86f, 8.14f},  {28.44f, 8.12f},
    {30.08f, 8.12f},  {30.6f, 8.04f},   {31.08f, 7.88f},  {31.4f, 7.7f},    {31.72f, 7.4f},
    {32.16f, 6.92f},  {32.56f, 6.7f},   {32.82f, 6.64f},  {34.02f, 6.64f},  {34.36f, 6.58f},
    {34.7f, 6.44f},   {34.98f, 6.2f},   {35.36f, 5.76f},  {35.74f, 5.5f},   {36.22f, 5.32f},
    {36.76f, 5.2f},   {37.46f, 5.14f},  {38.32f, 5.16f},  {38.88f, 5.26f},  {39.3f, 5.46f},
    {39.46f, 5.7f},   {39.54f, 5.96f},  {39.76f, 6.16f},  {40.0f, 6.24f},   {40.24f, 6.26f},
    {41.42f, 6.26f},  {41.7f, 6.36f},   {41.86f, 6.58f},  {42.0f, 6.82f},   {42.36f, 7.2f},
    {42.72f, 7.4f},   {43.08f, 7.52f},  {43.48f, 7.62f},  {44.46f, 7.88f},  {44.8f, 8.04f},
    {45.12f, 8.24f},  {45.42f, 8.56f},  {45.76f, 8.8f},   {46.24f, 9.02f},  {46.76f, 9.18f},
    {47.22f, 9.3f},   {48.32f, 9.48f},  {50.2f, 9.7f},    {51.32f, 9.7f},   {51.98f, 9.86f},
    {52.56f, 10.12f}, {53.12f, 10.34f}, {53.66f, 10.42f}, {55.28f, 10.42f}, {55.88f, 10.28f},
    {56.5f, 10.02f},  {56.82f, 9.78f},  {57.06f, 9.54f},  {58.02f, 8.52f},  {58.2f, 8.32f},
    {58.42f, 8.16f},  {60.4f, 6.72f},   {60.96f, 6.3f},   {61.38f, 5.9f},   {61.76f, 5.48f},
    {62.16f, 4.94f},  {62.66f, 4.1f},   {63.08f, 3.2f},   {64.0f, 0.68f}};

// Starts at the height where E2 ends, 9.22 m further right, and runs to the boundary at x = 95.14.
constexpr LevelPoint E3[] = {
    {73.22f, 0.68f},  {73.68f, 1.9f},   {73.94f, 2.36f},  {74.18f, 2.68f},  {74.62f, 3.02f},
    {75.16f, 3.46f},  {75.62f, 4.08f},  {76.78f, 6.32f},  {77.28f, 6.96f},  {77.82f, 7.5f},
    {78.28f, 7.84f},  {78.88f, 8.18f},  {79.68f, 8.54f},  {82.28f, 9.54f},  {83.18f, 9.9f},
    {84.3f, 10.4f},   {84.96f, 10.8f},  {85.8f, 11.46f},  {85.98f, 11.74f}, {86.08f, 12.04f},
    {86.2f, 12.38f},  {86.38f, 12.68f}, {86.64f, 12.92f}, {87.18f, 13.22f}, {87.88f, 13.52f},
    {88.66f, 13.78f}, {89.7f, 14.0f},   {90.62f, 14.02f}, {92.72f, 13.86f}, {93.44f, 13.84f},
    {94.22f, 13.86f}, {95.14f, 13.92f}};

constexpr LevelPoint E4[] = {
    {30.1f, 17.7f},   {32.18f, 17.54f}, {33.88f, 17.46f}, {35.66f, 17.42f}, {37.38f, 17.44f},
    {38.88f, 17.5f},  {41.72f, 17.72f}, {40.68f, 17.46f}, {39.76f, 17.22f}, {39.0f, 16.82f},
    {38.34f, 16.34f}, {37.8f, 15.66f},  {37.12f, 14.44f}, {36.76f, 13.72f}, {36.36f, 13.16f},
    {35.92f, 12.82f}, {35.56f, 12.64f}, {34.2f, 12.02f},  {33.76f, 11.7f},  {33.62f, 11.46f},
    {33.64f, 11.22f}, {33.8f, 10.96f},  {34.36f, 10.36f}, {34.48f, 10.14f}, {34.4f, 9.92f},
    {34.22f, 9.78f},  {32.64f, 9.22f},  {32.32f, 9.16f},  {31.94f, 9.18f},  {31.64f, 9.32f},
    {31.44f, 9.54f},  {31.3f, 9.92f},   {31.22f, 10.56f}, {31.24f, 11.38f}, {31.4f, 13.78f},
    {31.36f, 15.22f}, {31.24f, 15.74f}, {31.14f, 16.1f},  {31.0f, 16.44f},  {30.8f, 16.8f},
    {30.52f, 17.22f}};

constexpr LevelPoint E5[] = {{60.06f, 17.6f},  {61.5f, 17.8f},   {62.74f, 17.94f}, {64.16f, 18.08f},
                             {65.4f, 18.18f},  {66.9f, 18.24f},  {69.16f, 18.26f}, {70.64f, 18.16f},
                             {72.48f, 18.02f}, {75.86f, 17.6f},  {74.6f, 17.44f},  {72.74f, 17.26f},
                             {71.22f, 17.08f}, {70.06f, 16.92f}, {68.56f, 16.66f}, {67.18f, 16.36f},
                             {66.24f, 16.14f}, {65.46f, 16.0f},  {64.84f, 15.94f}, {64.16f, 15.96f},
                             {63.1f, 16.16f},  {62.32f, 16.46f}, {61.28f, 16.96f}};

constexpr LevelPoint E6[] = {{89.84f, 16.14f}, {90.58f, 16.26f}, {91.2f, 16.26f}, {91.6f, 16.24f},
                             {92.1f, 16.16f},  {93.44f, 15.9f},  {94.28f, 15.9f}, {95.14f, 16.04f}};

using namespace palette;

const OutlineRow outlines[] = {
    {E1, std::size(E1), true, false}, // the boundary: it collides but is never drawn
    {E2, std::size(E2), false, true}, // ground from the start to the pit
    {E3, std::size(E3), false, true}, // ground from the pit to the exit
    {E4, std::size(E4), true, true},  // first floating rock
    {E5, std::size(E5), true, true},  // second floating rock
    {E6, std::size(E6), false, true}, // ceiling over the exit
};

// The second pad is tilted like the ground under it: from (47.22, 9.3) to (48.32, 9.48) the rise
// is 0.18 over 1.1, which is 9.2933 degrees. Moving it to another slope needs a new angle.
const BouncePadRow bouncePads[] = {
    {20.7f, 0.17f, -2.0f, 1.8f, 0.1f, 1.5f, 35.0f, 50.0f},
    {48.18f, 9.44f, 9.2933f, 1.8f, 0.1f, 1.5f, 35.0f, 50.0f},
};

// The key's colour comes before the doors'. In the first row half the width is 0.8, so the doors
// stand at x = 13.24 and 14.68, the key between them at (13.96, 5.38), and the roof's apex is at y
// = 7.38.
const LockedKeyRow lockedKeys[] = {
    {13.96f, 4.38f, 0.0f, 1.6f, 1.0f, 0.5f, Magenta, Red, false},
    {38.74f, 17.48f, 3.2705f, 2.8f, 1.4f, 0.6f, Green, LightBlue, false},
    {70.92f, 18.1f, -3.9909f, 2.8f, 1.2f, 0.7f, Red, Green, true},
};

const KeyRow keys[] = {
    {28.02f, 8.88f, 0.0f, Cyan, false},
    {75.08f, 4.46f, -26.1139f, LightBlue, false},
};

// Positions are door centres and a door is 2 m tall, so the magenta one spans y = 14.06 to 16.06,
// between the ground and the ceiling E6.
const DoorRow doors[] = {
    {31.3f, 8.78f, 0.0f, Cyan},
    {89.88f, 15.06f, 0.0f, Magenta},
};

// From x = 63 to 74 it overlaps both edges of the pit, at 64 and 73.22, and its height of 0.68 is
// level with them.
const DeathZoneRow deathZones[] = {
    {63.0f, 0.0f, 11.0f, 0.68f},
};

// The spans point into the arrays above without copying them. The ball starts 0.5 m above the
// first point of E2.
const LevelContent level{
    {2880, 900}, {1.0f, 16.86f}, outlines, bouncePads,      deathZones,
    lockedKeys,  keys,           doors,    {93.34f, 14.6f},
};

} // namespace

const LevelContent& SceneLevel1::content() {
    return level;
}

sf::Vector2i SceneLevel1::getLevelSize() const {
    return level.size;
}

// The order of these calls sets the objects' ids, so swapping two lines changes them even though
// the tables stay the same.
void SceneLevel1::onEnter() {
    createLevelBasics();
    InstanceManager& objects = getGame().getInstanceManager();
    createPlayerAndCamera(objects, level.playerStart.x, level.playerStart.y);
    placeAll(objects, level.outlines);
    placeAll(objects, level.bouncePads);
    placeAll(objects, level.lockedKeys);
    placeAll(objects, level.keys);
    placeAll(objects, level.doors);
    placeAll(objects, level.deathZones);
    // The template argument is the link to the next level: exitTarget recognises this type and
    // returns 2.
    objects.create<LevelFinish<SceneLevel2>>(level.exit.x, level.exit.y, 0.0f);
}

void SceneLevel1::restart() {
    getGame().setScene(std::make_unique<SceneLevel1>(getGame()));
}

} // namespace gx
