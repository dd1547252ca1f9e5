#include "levels/SceneLevel2.hpp"

#include "app/Game.hpp"
#include "levels/LevelFactories.hpp"
#include "levels/SceneLevel1.hpp"
#include "objects/LevelFinish.hpp"
#include "scene/InstanceManager.hpp"

namespace gx {

namespace {

// Walls, floors and steps, mostly on a 0.75 m grid, over a pit of death. Both red keys open the
// red door; behind it lies the cyan key, which opens the way to the light-blue key, which frees
// the magenta key, which opens the room of the exit.

constexpr LevelPoint E1[] = {{0.0f, 0.0f}, {0.0f, 37.5f}, {72.0f, 37.5f}, {72.0f, 0.0f}};

constexpr LevelPoint E2[] = {
    {0.0f, 0.0f},  {3.0f, 0.0f},   {3.0f, 0.75f},   {3.75f, 0.75f},  {3.75f, 1.5f}, {4.5f, 1.5f},
    {4.5f, 2.25f}, {5.25f, 2.25f}, {5.25f, 3.0f},   {6.0f, 3.0f},    {6.0f, 3.75f}, {6.75f, 3.75f},
    {6.75f, 4.5f}, {7.5f, 4.5f},   {7.5f, 5.25f},   {8.25f, 5.25f},  {8.25f, 6.0f}, {9.0f, 6.0f},
    {9.0f, 13.5f}, {10.5f, 13.5f}, {10.5f, 11.25f}, {16.5f, 11.25f}, {16.5f, 0.0f}};

constexpr LevelPoint E3[] = {{16.5f, 16.5f},  {18.75f, 16.5f}, {18.75f, 18.0f},  {20.25f, 18.0f},
                             {20.25f, 19.5f}, {23.25f, 19.5f}, {23.25f, 11.25f}, {37.5f, 11.25f},
                             {37.5f, 8.25f},  {40.5f, 8.25f},  {40.5f, 5.25f},   {45.0f, 5.25f},
                             {45.0f, 6.75f},  {46.5f, 6.75f},  {46.5f, 8.25f},   {49.5f, 8.25f},
                             {49.5f, 0.0f}};

constexpr LevelPoint E4[] = {{54.75f, 0.0f},  {54.75f, 6.0f}, {57.75f, 6.0f}, {57.75f, 5.25f},
                             {59.25f, 5.25f}, {59.25f, 4.5f}, {61.5f, 4.5f},  {61.5f, 2.25f},
                             {72.0f, 2.25f},  {72.0f, 25.0f}};

constexpr LevelPoint E5[] = {{19.5f, 11.5f}, {20.5f, 11.5f}, {20.5f, 10.5f}, {19.5f, 10.5f}};

constexpr LevelPoint E6[] = {{30.0f, 23.25f}, {31.5f, 23.25f}, {31.5f, 21.75f}, {33.75f, 21.75f},
                             {33.75f, 19.5f}, {36.0f, 19.5f},  {36.0f, 17.25f}, {39.0f, 17.25f},
                             {39.0f, 19.5f},  {45.0f, 19.5f}};

constexpr LevelPoint E7[] = {{45.0f, 21.5f},   {42.75f, 21.5f}, {42.75f, 23.75f},
                             {40.5f, 23.75f},  {40.5f, 26.0f},  {38.25f, 26.0f},
                             {38.25f, 28.25f}, {36.0f, 28.25f}, {36.0f, 30.5f}};

constexpr LevelPoint E8[] = {{45.75f, 15.0f}, {48.0f, 15.0f},  {48.0f, 12.75f},  {50.25f, 12.75f},
                             {50.25f, 12.0f}, {51.75f, 12.0f}, {51.75f, 11.25f}, {54.0f, 11.25f},
                             {54.0f, 13.5f},  {57.0f, 13.5f},  {57.0f, 12.0f},   {59.25f, 12.0f},
                             {59.25f, 15.0f}, {69.0f, 15.0f},  {69.0f, 18.0f},   {66.0f, 18.0f},
                             {66.0f, 17.0f}};

constexpr LevelPoint E9[] = {{1.0f, 8.5f}, {2.0f, 7.5f}};

using namespace palette;

const OutlineRow outlines[] = {
    {E1, std::size(E1), true, false}, // the boundary: it collides but is never drawn
    {E2, std::size(E2), false, true}, // start floor, steps, wall and shelf on the left
    {E3, std::size(E3), false, true}, // upper steps, middle floor and lower steps
    {E4, std::size(E4), false, true}, // right-hand ground and right wall
    {E5, std::size(E5), true, true},  // 1 m block over the pit
    {E6, std::size(E6), false, true}, // high steps behind the red door
    {E7, std::size(E7), false, true}, // overhead steps above E6
    {E8, std::size(E8), false, true}, // ledges to the exit room
    {E9, std::size(E9), false, true}, // backing of the first bounce pad
};

const BouncePadRow bouncePads[] = {
    {1.5f, 8.0f, -45.0f, 1.4142f, 0.1f, 1.15f, 40.0f, 50.0f},
    {24.0f, 11.2f, 0.0f, 1.5f, 0.1f, 1.15f, 30.0f, 35.0f},
};

const DeathZoneRow deathZones[] = {
    {16.5f, 0.0f, 38.25f, 0.75f},
};

const LockedKeyRow lockedKeys[] = {
    {27.0f, 11.25f, 0.0f, 1.5f, 0.5f, 0.5f, Magenta, LightBlue, false},
    {39.75f, 8.25f, 0.0f, 1.5f, 0.8f, 0.3f, LightBlue, Cyan, false},
};

const KeyRow keys[] = {
    {20.0f, 12.0f, -90.0f, Red, false},
    {32.625f, 22.25f, 90.0f, Cyan, true},
    {56.0f, 6.75f, 0.0f, Red, false},
};

const DoorRow doors[] = {
    {30.08f, 24.25f, 0.0f, Red},
    {43.875f, 20.5f, 0.0f, Cyan},
    {66.0f, 16.0f, 0.0f, Magenta},
};

const LevelContent level{
    {2160, 1125}, {1.0f, 0.5f}, outlines, bouncePads,      deathZones,
    lockedKeys,   keys,         doors,    {67.5f, 15.75f},
};

} // namespace

const LevelContent& SceneLevel2::content() {
    return level;
}

sf::Vector2i SceneLevel2::getLevelSize() const {
    return level.size;
}

void SceneLevel2::onEnter() {
    createLevelBasics();
    InstanceManager& objects = getGame().getInstanceManager();
    createPlayerAndCamera(objects, level.playerStart.x, level.playerStart.y);
    placeAll(objects, level.outlines);
    placeAll(objects, level.bouncePads);
    placeAll(objects, level.deathZones);
    placeAll(objects, level.lockedKeys);
    placeAll(objects, level.keys);
    placeAll(objects, level.doors);
    objects.create<LevelFinish<SceneLevel1>>(level.exit.x, level.exit.y, 0.0f);
}

void SceneLevel2::restart() {
    getGame().setScene(std::make_unique<SceneLevel2>(getGame()));
}

} // namespace gx
