// The two levels as built by the real Game: every placement against the level design, the
// locked-key helper, the level cycle through the exits, restarts, the red keys of Level 2 and the
// invisible boundary that keeps the ball inside.

#include "app/Game.hpp"
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "levels/LevelFactories.hpp"
#include "levels/LevelRegistry.hpp"
#include "levels/SceneLevel1.hpp"
#include "levels/SceneLevel2.hpp"
#include "objects/BouncePad.hpp"
#include "objects/Camera.hpp"
#include "objects/DeathZone.hpp"
#include "objects/Environment.hpp"
#include "objects/KeyController.hpp"
#include "objects/LevelFinish.hpp"
#include "objects/Player.hpp"
#include "objects/SimpleDoor.hpp"
#include "objects/SimpleKey.hpp"
#include "physics/ObjectWorld.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"
#include "support/CasePrinter.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_prismatic_joint.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::PrintTo; // a failing case prints as its title

// Placements are given to three decimals; the float arithmetic adds a little on top.
constexpr float Placed = 6e-4f;

const sf::Color Magenta(255, 0, 255, 255);
const sf::Color Cyan(0, 255, 255, 255);
const sf::Color LightBlue(128, 128, 255, 255);
const sf::Color Green(10, 255, 10, 255);
const sf::Color Red(255, 0, 0, 255);
// Fully transparent black, the default for rows that have no colour. Colours are compared only for
// keys and doors.
const sf::Color None(0, 0, 0, 0);

// Gives a plain value to compare for what is otherwise known only by an object's class. The two
// exits are kept apart by the level they lead to.
enum class Kind {
    World,
    Controller,
    Player,
    Camera,
    Outline,
    Pad,
    Zone,
    Key,
    Door,
    ExitToLevel1,
    ExitToLevel2,
    Unknown
};

// Tries one class after another and returns the first that fits. An object of any other class
// becomes Unknown, which no row of the tables uses, so a stray object in a level fails the build
// tests.
Kind kindOf(GameObject* object) {
    if (dynamic_cast<ObjectWorld*>(object))
        return Kind::World;
    if (dynamic_cast<KeyController*>(object))
        return Kind::Controller;
    if (dynamic_cast<Player*>(object))
        return Kind::Player;
    if (dynamic_cast<Camera*>(object))
        return Kind::Camera;
    if (dynamic_cast<Environment*>(object))
        return Kind::Outline;
    if (dynamic_cast<BouncePad*>(object))
        return Kind::Pad;
    if (dynamic_cast<DeathZone*>(object))
        return Kind::Zone;
    if (dynamic_cast<SimpleKey*>(object))
        return Kind::Key;
    if (dynamic_cast<SimpleDoor*>(object))
        return Kind::Door;
    // The exits to the two levels are different instances of one template, so the number of the
    // target level tells them apart.
    if (exitTarget(object) == 1)
        return Kind::ExitToLevel1;
    if (exitTarget(object) == 2)
        return Kind::ExitToLevel2;
    return Kind::Unknown;
}

/// What each kind's constructor sets, whatever the level.
struct KindTraits {
    Kind kind;
    const char* name;
    // Compared exactly, as depths are whole numbers.
    int depth;
    bool visible;
};

// Needs one row for every kind a level creates. A kind without a row makes the depth test stop
// with "unexpected object". The zones and the two infrastructure kinds, world and camera, are not
// drawn.
const KindTraits kindTraits[] = {
    {Kind::World, "", -80000, false},    {Kind::Controller, "KeyController", -1000, true},
    {Kind::Player, "Player", -10, true}, {Kind::Camera, "Camera", -100000, false},
    {Kind::Outline, "", 0, true},        {Kind::Pad, "", 0, true},
    {Kind::Zone, "", 0, false},          {Kind::Key, "", -5, true},
    {Kind::Door, "", -4, true},          {Kind::ExitToLevel1, "", -6, true},
    {Kind::ExitToLevel2, "", -6, true},
};

/// One created object: kind, position (metres), rotation (degrees) and, for keys and doors,
/// colour. Locked keys appear as their four objects.
struct Placement {
    // Rows are matched to objects by position in the list, so inserting an object in a level
    // shifts all the rows after it.
    Kind kind;
    float x, y, rotation;
    sf::Color color = None;
};

struct OutlinePiece {
    // Counts the points as designed. A closed piece is drawn with one more vertex, the repeated
    // first point, which is not included here.
    std::size_t points;
    bool closed;
    bool visible;
    // The bounding box in metres. It pins down where an outline lies without listing each of its
    // points.
    float xMin, xMax, yMin, yMax;
};

struct Roof {
    // Left end, apex and right end, already turned and in world coordinates.
    sf::Vector2f points[3];
};

struct Pad {
    // Sizes in metres, force in newtons, speed in metres per second. The values appear in the
    // order in which the pad's constructor takes them.
    float width, height, travel, maxMotorForce, motorSpeed;
};

struct Zone {
    float width, height;
};

struct LevelCase {
    const char* title;
    // Makes the scene but does not enter it. Entering, which creates the objects, is left to
    // setScene().
    std::function<std::unique_ptr<SceneLevel>(Game&)> make;
    sf::Vector2i size;
    std::vector<Placement> placements;
    /// The level's own pieces, E1 first, then the roofs of its locked keys.
    std::vector<OutlinePiece> pieces;
    // In the order the locked keys are created. Each roof is an outline too, so it also has a row
    // among the placements.
    std::vector<Roof> roofs;
    std::vector<Pad> pads;
    std::vector<Zone> zones;
};

// Thirty objects. Each locked key takes four rows: two doors, the key and its roof. The first
// stands at (13.96, 4.38) and is 1.6 wide, so its doors are 0.8 - 0.08 = 0.72 to either side, at
// 13.24 and 14.68, with their centres 1 m up at 5.38. The key in the third is turned a further 90
// degrees, from -3.9909 to -93.9909.
const LevelCase level1{
    "Level1",
    [](Game& game) { return std::make_unique<SceneLevel1>(game); },
    {2880, 900},
    {
        {Kind::World, 0, 0, 0},
        {Kind::Controller, 0, 0, 0},
        {Kind::Player, 1, 16.86f, 0},
        {Kind::Camera, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Pad, 20.7f, 0.17f, -2},
        {Kind::Pad, 48.18f, 9.44f, 9.2933f},
        {Kind::Door, 13.240f, 5.380f, 0, Red},
        {Kind::Door, 14.680f, 5.380f, 0, Red},
        {Kind::Key, 13.960f, 5.380f, 0, Magenta},
        {Kind::Outline, 0, 0, 0},
        {Kind::Door, 37.365f, 18.403f, 3.2705f, LightBlue},
        {Kind::Door, 40.001f, 18.554f, 3.2705f, LightBlue},
        {Kind::Key, 38.683f, 18.478f, 3.2705f, Green},
        {Kind::Outline, 0, 0, 0},
        {Kind::Door, 69.673f, 19.189f, -3.9909f, Green},
        {Kind::Door, 72.306f, 19.006f, -3.9909f, Green},
        {Kind::Key, 70.990f, 19.098f, -93.9909f, Red},
        {Kind::Outline, 0, 0, 0},
        {Kind::Key, 28.02f, 8.88f, 0, Cyan},
        {Kind::Key, 75.08f, 4.46f, -26.1139f, LightBlue},
        {Kind::Door, 31.3f, 8.78f, 0, Cyan},
        {Kind::Door, 89.88f, 15.06f, 0, Magenta},
        {Kind::Zone, 63, 0, 0},
        {Kind::ExitToLevel2, 93.34f, 14.6f, 0},
    },
    {
        {4, true, false, 0, 95.14f, 0, 30},
        {119, false, true, 0, 64, 0.18f, 16.36f},
        {32, false, true, 73.22f, 95.14f, 0.68f, 14.02f},
        {41, true, true, 30.1f, 41.72f, 9.16f, 17.72f},
        {23, true, true, 60.06f, 75.86f, 15.94f, 18.26f},
        {8, false, true, 89.84f, 95.14f, 15.9f, 16.26f},
    },
    {
        {{{12.660f, 5.755f}, {13.960f, 7.380f}, {15.260f, 5.755f}}},
        {{{36.663f, 18.764f}, {38.546f, 20.874f}, {40.657f, 18.992f}}},
        {{{68.923f, 19.643f}, {71.143f, 21.292f}, {73.112f, 19.350f}}},
    },
    {{1.8f, 0.1f, 1.5f, 35, 50}, {1.8f, 0.1f, 1.5f, 35, 50}},
    {{11, 0.68f}},
};

// Thirty-one objects: nine outlines of the level itself and two locked keys with a roof each. At
// 30 pixels per metre the size of 2160 by 1125 is 72 by 37.5 m, the same as the bounds of the
// first outline.
const LevelCase level2{
    "Level2",
    [](Game& game) { return std::make_unique<SceneLevel2>(game); },
    {2160, 1125},
    {
        {Kind::World, 0, 0, 0},
        {Kind::Controller, 0, 0, 0},
        {Kind::Player, 1, 0.5f, 0},
        {Kind::Camera, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Outline, 0, 0, 0},
        {Kind::Pad, 1.5f, 8, -45},
        {Kind::Pad, 24, 11.2f, 0},
        {Kind::Zone, 16.5f, 0, 0},
        {Kind::Door, 26.330f, 12.250f, 0, LightBlue},
        {Kind::Door, 27.670f, 12.250f, 0, LightBlue},
        {Kind::Key, 27.000f, 12.250f, 0, Magenta},
        {Kind::Outline, 0, 0, 0},
        {Kind::Door, 39.080f, 9.250f, 0, Cyan},
        {Kind::Door, 40.420f, 9.250f, 0, Cyan},
        {Kind::Key, 39.750f, 9.250f, 0, LightBlue},
        {Kind::Outline, 0, 0, 0},
        {Kind::Key, 20, 12, -90, Red},
        {Kind::Key, 32.625f, 22.25f, 90, Cyan},
        {Kind::Key, 56, 6.75f, 0, Red},
        {Kind::Door, 30.08f, 24.25f, 0, Red},
        {Kind::Door, 43.875f, 20.5f, 0, Cyan},
        {Kind::Door, 66, 16, 0, Magenta},
        {Kind::ExitToLevel1, 67.5f, 15.75f, 0},
    },
    {
        {4, true, false, 0, 72, 0, 37.5f},
        {23, false, true, 0, 16.5f, 0, 13.5f},
        {17, false, true, 16.5f, 49.5f, 0, 19.5f},
        {10, false, true, 54.75f, 72, 0, 25},
        {4, true, true, 19.5f, 20.5f, 10.5f, 11.5f},
        {10, false, true, 30, 45, 17.25f, 23.25f},
        {9, false, true, 36, 45, 21.5f, 30.5f},
        {17, false, true, 45.75f, 69, 11.25f, 18},
        {2, false, true, 1, 2, 7.5f, 8.5f},
    },
    {
        {{{25.750f, 12.917f}, {27.000f, 13.750f}, {28.250f, 12.917f}}},
        {{{38.700f, 9.930f}, {39.750f, 11.050f}, {40.800f, 9.930f}}},
    },
    {{1.4142f, 0.1f, 1.15f, 40, 50}, {1.5f, 0.1f, 1.15f, 30, 35}},
    {{38.25f, 0.75f}},
};

/// The difference of two angles in degrees, folded into [0, 180]: the transform keeps
/// rotations in [0, 360).
float angleGap(float a, float b) {
    // Placed at -2 degrees, a pad reads back as 358: the difference of 360 folds to 0. For 350 and
    // 10 the difference is 340, and the shorter way round gives 20.
    float gap = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(gap, 360.0f - gap);
}

std::string describe(std::size_t index, GameObject* object) {
    // Numbers the objects from 1, as a reader counts the rows of a table; the id is given as well
    // because ids go on growing from one scene to the next.
    return "object #" + std::to_string(index + 1) + " (id " + std::to_string(object->getId()) + ")";
}

/// A level that holds only what keys and doors need: its world and the key controller.
class BareLevel : public SceneLevel {
public:
    using SceneLevel::SceneLevel;

    void onEnter() override {
        InstanceManager& objects = getGame().getInstanceManager();
        // The world comes first and is attached to the level at once, so the doors and keys a test
        // adds later find it there and get their bodies.
        auto* physics = objects.create<ObjectWorld>(0.0f, 0.0f, 0.0f);
        attachPhysics(physics->getWorld(), physics->getContactManager());
        objects.create<KeyController>(0.0f, 0.0f, 0.0f);
    }
    sf::Vector2i getLevelSize() const override { return {2880, 900}; }
    // Does nothing, as the test that uses this level runs no frames and has no ball that could
    // die.
    void restart() override {}
};

/// Runs a callback from inside the update pass, at its depth among the level's objects.
class UpdateHook : public GameObject {
public:
    // The name is empty and the depth is left as the base class sets it. A test that relies on the
    // hook running between two objects depends on that depth and on the order of creation.
    UpdateHook(Game& owner, std::function<void()> givenHook)
        : GameObject(owner, ""), hook(std::move(givenHook)) {}
    // Runs the callback once per update pass and ignores the elapsed time.
    void update(float) override { hook(); }

protected:
    void render(sf::RenderTarget&, sf::RenderStates&) const override {}

private:
    std::function<void()> hook;
};

/// The real Game on a hidden window, driven frame by frame at 60 frames per second.
class Levels : public ::testing::Test {
protected:
    Game& game() { return driver.game(); }
    InstanceManager& objects() { return game().getInstanceManager(); }

    // Any earlier scene is replaced at once, without the pending step that objects go through, so
    // the new level's objects exist when this returns.
    void enter(const LevelCase& level) { game().setScene(level.make(game())); }
    template <typename Level> void enter() { game().setScene(std::make_unique<Level>(game())); }

    /// The registered objects in the order they were created (ids only grow).
    std::vector<GameObject*> created() {
        // Plain pointers for looking things up: the manager keeps ownership, and an entry is dead
        // once its object is removed or the scene changes.
        std::vector<GameObject*> all;
        for (const auto& [id, object] : objects().getObjects())
            all.push_back(object.get());
        // Sorting by id makes the order independent of how the manager stores its objects. The
        // row-by-row comparison with the tables rests on it.
        std::sort(all.begin(), all.end(),
                  [](GameObject* a, GameObject* b) { return a->getId() < b->getId(); });
        return all;
    }

    template <typename T> std::vector<T*> all() {
        // Also finds objects of classes derived from T. The list is a separate copy in creation
        // order, so front() is the first one created.
        std::vector<T*> found;
        for (GameObject* object : created())
            if (auto* typed = dynamic_cast<T*>(object))
                found.push_back(typed);
        return found;
    }

    std::set<int> ids() {
        std::set<int> result;
        for (GameObject* object : created())
            result.insert(object->getId());
        return result;
    }

    // Looks the player up on every call, so it gives the ball of the current scene. The reference
    // must not be kept across a scene change.
    b2Body& ball() {
        Player* player = harness::findPlayer(game());
        EXPECT_NE(player, nullptr);
        return *player->getBody();
    }

    /// Puts the ball somewhere by hand, as a test may: the world carries it on from there.
    void putBall(b2Vec2 position, b2Vec2 velocity = {0.0f, 0.0f}) {
        b2Body& body = ball();
        body.SetTransform(position, 0.0f);
        body.SetLinearVelocity(velocity);
        body.SetAngularVelocity(0.0f);
        // Needed because neither SetTransform nor setting a zero velocity wakes a sleeping body,
        // and a sleeping ball would hang where it was put.
        body.SetAwake(true);
    }

    /// Runs frames until the current scene is another one; false if none came in time.
    bool framesUntilSceneChanges(int limit = 10) {
        // Comparing addresses is enough: the next scene is made while this one still exists, so
        // the two cannot share an address.
        Scene* before = game().getScene();
        for (int i = 0; i < limit; ++i) {
            driver.frame();
            if (game().getScene() != before)
                return true;
        }
        return false;
    }

    harness::FrameDriver driver;
};

// --- The build of each level ---------------------------------------------------------------

class LevelBuild : public Levels, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelBuild, CreatesEveryRowInOrderAtItsPlace) {
    const LevelCase& level = GetParam();
    // No frame runs in the build tests. The first one would already move the transform of a pad
    // from its base to its plate, and the placed position could no longer be read.
    enter(level);

    const std::vector<GameObject*> built = created();
    ASSERT_EQ(built.size(), level.placements.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(describe(i, built[i]));
        const Placement& row = level.placements[i];
        // An ASSERT, because after one missing or extra object all the later rows would be
        // compared with the wrong ones.
        ASSERT_EQ(kindOf(built[i]), row.kind);
        EXPECT_NEAR(built[i]->getPosition().x, row.x, Placed);
        EXPECT_NEAR(built[i]->getPosition().y, row.y, Placed);
        EXPECT_NEAR(angleGap(built[i]->getRotation(), row.rotation), 0.0f, 1e-3f);
        if (auto* key = dynamic_cast<ColoredKey*>(built[i])) {
            EXPECT_EQ(key->getColor(), row.color);
        }
        if (auto* door = dynamic_cast<ColoredDoor*>(built[i])) {
            EXPECT_EQ(door->getColor(), row.color);
            // Every door starts closed, whatever its colour.
            EXPECT_FALSE(static_cast<SimpleDoor*>(door)->isOpen());
        }
        // Bodies are built where the object was placed, so placing came before registering.
        auto* physical = dynamic_cast<Box2dObject*>(built[i]);
        // Pads are left out because their body is the plate, which starts a full travel away from
        // the placed position. Their bases are checked with the sizes and forces.
        if (physical && row.kind != Kind::Outline && row.kind != Kind::Pad) {
            ASSERT_NE(physical->getBody(), nullptr);
            EXPECT_NEAR(physical->getBody()->GetPosition().x, row.x, Placed);
            EXPECT_NEAR(physical->getBody()->GetPosition().y, row.y, Placed);
        }
    }
}

TEST_P(LevelBuild, NamesDepthsAndVisibilityComeFromEachKind) {
    enter(GetParam());

    // Raised only for outlines, as the test of the kind comes first in the condition. The value 0
    // therefore marks the level's first outline, wherever it stands among the other objects.
    std::size_t outlines = 0;
    for (GameObject* object : created()) {
        const Kind kind = kindOf(object);
        auto traits = std::find_if(std::begin(kindTraits), std::end(kindTraits),
                                   [kind](const KindTraits& t) { return t.kind == kind; });
        ASSERT_NE(traits, std::end(kindTraits)) << "unexpected object id " << object->getId();
        SCOPED_TRACE("object id " + std::to_string(object->getId()));
        EXPECT_EQ(object->getName(), traits->name);
        EXPECT_EQ(object->getDepth(), traits->depth);
        // Only the boundary, the first outline, is hidden by the level itself.
        const bool boundary = kind == Kind::Outline && outlines++ == 0;
        EXPECT_EQ(object->isVisible(), traits->visible && !boundary);
    }
    // Code that looks these objects up by name relies on there being exactly one of each.
    for (const char* name : {"Player", "Camera", "KeyController"})
        EXPECT_EQ(objects().findByName(name).size(), 1u) << name;
}

TEST_P(LevelBuild, WiresTheWorldAndTheCamera) {
    enter(GetParam());
    // The cast is unchecked; both cases of this suite make a SceneLevel.
    auto* level = static_cast<SceneLevel*>(game().getScene());

    ASSERT_EQ(all<ObjectWorld>().size(), 1u);
    // Bodies are created in the level's world, so it has to be the one that the ObjectWorld object
    // owns.
    EXPECT_EQ(level->getWorld(), all<ObjectWorld>().front()->getWorld());
    EXPECT_EQ(level->getContactManager(), all<ObjectWorld>().front()->getContactManager());
    EXPECT_EQ(level->getLevelSize(), GetParam().size);
    ASSERT_EQ(all<Camera>().size(), 1u);
    EXPECT_EQ(all<Camera>().front()->getFollowed(), all<Player>().front());
}

TEST_P(LevelBuild, OutlinesHaveTheirPointsAndShape) {
    const LevelCase& level = GetParam();
    enter(level);

    const std::vector<Environment*> outlines = all<Environment>();
    // Six pieces and three roofs in Level 1, nine and two in Level 2. An outline missing here
    // would put the indices below out of step.
    ASSERT_EQ(outlines.size(), level.pieces.size() + level.roofs.size());
    for (std::size_t i = 0; i < level.pieces.size(); ++i) {
        SCOPED_TRACE("E" + std::to_string(i + 1));
        const OutlinePiece& piece = level.pieces[i];
        const sf::VertexArray& drawn = outlines[i]->getOutline();
        const std::size_t n = piece.points;
        // A closed piece of 41 points is drawn with 42 vertices and has 41 edges in its chain. An
        // open one of 119 points has 119 vertices and 118 edges.
        ASSERT_EQ(drawn.getVertexCount(), n + (piece.closed ? 1 : 0));
        EXPECT_EQ(outlines[i]->getChain().GetChildCount(),
                  static_cast<int32>(piece.closed ? n : n - 1));
        if (piece.closed) {
            EXPECT_EQ(drawn[n].position, drawn[0].position);
        }
        EXPECT_EQ(outlines[i]->isVisible(), piece.visible);

        const sf::FloatRect bounds = drawn.getBounds();
        const sf::Vector2f corner = compat::positionOf(bounds);
        const sf::Vector2f size = compat::sizeOf(bounds);
        EXPECT_NEAR(corner.x, piece.xMin, 1e-4f);
        // The far edges get a wider tolerance than the near ones, because corner plus size is
        // rounded once more.
        EXPECT_NEAR(corner.x + size.x, piece.xMax, 1e-3f);
        EXPECT_NEAR(corner.y, piece.yMin, 1e-4f);
        EXPECT_NEAR(corner.y + size.y, piece.yMax, 1e-3f);
    }
    for (std::size_t i = 0; i < level.roofs.size(); ++i) {
        SCOPED_TRACE("roof " + std::to_string(i + 1));
        // The roofs were created after all the level's own pieces, so they follow them in the
        // list.
        const Environment& roof = *outlines[level.pieces.size() + i];
        ASSERT_EQ(roof.getOutline().getVertexCount(), 3u);
        EXPECT_EQ(roof.getChain().GetChildCount(), 2); // open: the ends stay apart
        for (std::size_t p = 0; p < 3; ++p) {
            EXPECT_NEAR(roof.getOutline()[p].position.x, level.roofs[i].points[p].x, Placed);
            EXPECT_NEAR(roof.getOutline()[p].position.y, level.roofs[i].points[p].y, Placed);
        }
    }
}

TEST_P(LevelBuild, PadsAndZonesHaveTheirSizesAndForces) {
    const LevelCase& level = GetParam();
    enter(level);

    const std::vector<BouncePad*> pads = all<BouncePad>();
    ASSERT_EQ(pads.size(), level.pads.size());
    for (std::size_t i = 0; i < pads.size(); ++i) {
        SCOPED_TRACE("pad " + std::to_string(i + 1));
        const Pad& expected = level.pads[i];
        b2Body* base = pads[i]->getBaseBody();
        ASSERT_NE(base, nullptr);
        EXPECT_NEAR(base->GetPosition().x, pads[i]->getPosition().x, 1e-5f);
        EXPECT_NEAR(base->GetPosition().y, pads[i]->getPosition().y, 1e-5f);
        // The plate has to start at the end of its travel, since the motor is meant to hold it
        // there and not to lift it first.
        EXPECT_NEAR((pads[i]->getBody()->GetPosition() - base->GetPosition()).Length(),
                    expected.travel, 1e-4f);
        const auto* box = static_cast<const b2PolygonShape*>(base->GetFixtureList()->GetShape());
        // Box2D lists a box's corners counter-clockwise from the lower left, so index 2 is the
        // upper right one, half the size away from the centre. A pad of 1.8 by 0.1 gives (0.9,
        // 0.05).
        EXPECT_NEAR(box->m_vertices[2].x, expected.width / 2, 1e-5f);
        EXPECT_NEAR(box->m_vertices[2].y, expected.height / 2, 1e-5f);
        ASSERT_NE(base->GetJointList(), nullptr);
        // The base's first joint is taken to be the one that guides the plate. The cast is
        // unchecked, so another type of joint there would be misread.
        const auto* joint = static_cast<const b2PrismaticJoint*>(base->GetJointList()->joint);
        EXPECT_FLOAT_EQ(joint->GetUpperLimit(), expected.travel);
        EXPECT_FLOAT_EQ(joint->GetMaxMotorForce(), expected.maxMotorForce);
        EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), expected.motorSpeed);
    }

    const std::vector<DeathZone*> zones = all<DeathZone>();
    ASSERT_EQ(zones.size(), level.zones.size());
    for (std::size_t i = 0; i < zones.size(); ++i) {
        EXPECT_FLOAT_EQ(zones[i]->getWidth(), level.zones[i].width);
        EXPECT_FLOAT_EQ(zones[i]->getHeight(), level.zones[i].height);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLevels, LevelBuild, ::testing::Values(level1, level2),
                         [](const auto& testCase) { return std::string(testCase.param.title); });

// --- createLockedKey -----------------------------------------------------------------------

struct LockedKeyCase {
    const char* title;
    // The position is the middle of the baseline on which the doors stand; the overhang is how far
    // the roof reaches past the doors on each side.
    float x, y, rotation, width, height, overhang;
    // Turns the key alone by another -90 degrees; doors and roof keep the rotation of the group.
    bool turnKey;
};

class LockedKey : public Levels, public ::testing::WithParamInterface<LockedKeyCase> {};

/// A local point of the group turned by its rotation about (x, y), worked out in double
/// precision without sf::Transform.
sf::Vector2f groupPoint(const LockedKeyCase& c, double lx, double ly) {
    // Repeats the rotation by a different route, so an error in the transform used by the helper
    // cannot hide in the expectation. With the group at (5, 5) and 120 degrees, the local point
    // (0, 1) becomes about (4.134, 4.5).
    const double r = c.rotation * 3.14159265358979 / 180.0;
    return {static_cast<float>(c.x + lx * std::cos(r) - ly * std::sin(r)),
            static_cast<float>(c.y + lx * std::sin(r) + ly * std::cos(r))};
}

TEST_P(LockedKey, CreatesDoorsKeyAndRoofInOrderAroundItsPosition) {
    const LockedKeyCase& c = GetParam();
    enter<BareLevel>();
    // Ids only grow, so everything the call below creates has this id or a higher one, and the
    // level's own objects have lower ones.
    const int firstNewId = created().back()->getId() + 1;

    createLockedKey(objects(), c.x, c.y, c.rotation, c.width, c.height, c.overhang, Magenta, Cyan,
                    c.turnKey);

    std::vector<GameObject*> group = created();
    // Keeps the new objects only, still in the order of their creation.
    group.erase(std::remove_if(group.begin(), group.end(),
                               [&](GameObject* o) { return o->getId() < firstNewId; }),
                group.end());
    ASSERT_EQ(group.size(), 4u);
    ASSERT_EQ(kindOf(group[0]), Kind::Door);
    ASSERT_EQ(kindOf(group[1]), Kind::Door);
    ASSERT_EQ(kindOf(group[2]), Kind::Key);
    ASSERT_EQ(kindOf(group[3]), Kind::Outline);

    // Doors stand on the group's baseline with their outer faces at +-half; the key sits level
    // with their centres; the roof rises from beyond the doors to the apex over the key.
    const double half = c.width * 0.5;
    const double reach = half + c.overhang;
    // The roof's slope runs from the apex through the point 2 m above the door's outer face and on
    // down past it. For width 1.6, height 1 and overhang 0.5, half is 0.8 and the ends lie at 2 -
    // 0.5 / 0.8 = 1.375, while the apex is at 3.
    const double low = 2.0 - c.height * c.overhang / half;
    // A door is 0.16 m thick, so its centre stands 0.08 inside the outer face. All three objects
    // have their centres 1 m above the baseline.
    const sf::Vector2f expected[] = {groupPoint(c, 0.08 - half, 1), groupPoint(c, half - 0.08, 1),
                                     groupPoint(c, 0, 1)};
    // With turnKey, a group turned by -3.9909 degrees has its key at -93.9909.
    const float rotations[] = {c.rotation, c.rotation, c.turnKey ? c.rotation - 90 : c.rotation};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(group[i]->getPosition().x, expected[i].x, 1e-4f);
        EXPECT_NEAR(group[i]->getPosition().y, expected[i].y, 1e-4f);
        EXPECT_NEAR(angleGap(group[i]->getRotation(), rotations[i]), 0.0f, 1e-4f);
    }
    EXPECT_EQ(static_cast<SimpleDoor*>(group[0])->getColor(), Cyan);
    EXPECT_EQ(static_cast<SimpleDoor*>(group[1])->getColor(), Cyan);
    EXPECT_EQ(static_cast<SimpleKey*>(group[2])->getColor(), Magenta);

    const auto* roof = static_cast<Environment*>(group[3]);
    // The roof object itself is neither moved nor turned: its points already contain the group's
    // position and rotation, and applying those again would shift it.
    EXPECT_EQ(roof->getPosition(), sf::Vector2f(0, 0));
    EXPECT_EQ(roof->getRotation(), 0.0f);
    const sf::Vector2f roofPoints[] = {groupPoint(c, -reach, low), groupPoint(c, 0, c.height + 2.0),
                                       groupPoint(c, reach, low)};
    ASSERT_EQ(roof->getOutline().getVertexCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(roof->getOutline()[i].position.x, roofPoints[i].x, 1e-4f) << i;
        EXPECT_NEAR(roof->getOutline()[i].position.y, roofPoints[i].y, 1e-4f) << i;
    }
}

// The first three are the locked keys of Level 1, so their results can be compared with its table.
// The fourth, with its large angle, would show swapped or wrongly signed sine terms that small
// angles nearly hide.
INSTANTIATE_TEST_SUITE_P(
    Placements, LockedKey,
    ::testing::Values(LockedKeyCase{"Unturned", 13.96f, 4.38f, 0, 1.6f, 1, 0.5f, false},
                      LockedKeyCase{"TurnedGroup", 38.74f, 17.48f, 3.2705f, 2.8f, 1.4f, 0.6f,
                                    false},
                      LockedKeyCase{"TurnedKey", 70.92f, 18.1f, -3.9909f, 2.8f, 1.2f, 0.7f, true},
                      LockedKeyCase{"SteepTurnedKey", 5, 5, 120, 1, 2, 0.25f, true}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

// --- Scene changes ---------------------------------------------------------------------------

TEST_F(Levels, ExitsLeadFromLevelOneToLevelTwoAndBackWithFreshObjects) {
    enter<SceneLevel1>();
    driver.frames(3);

    struct Leg {
        b2Vec2 exit;
        // The number of objects in the level being entered, equal to the number of rows in its
        // table.
        std::size_t count;
        // A plain function pointer, which the lambdas below can become because they capture
        // nothing.
        bool (*isNext)(Scene*);
    };
    const Leg legs[] = {
        {{93.34f, 14.6f}, 31, [](Scene* s) { return levelNumber(s) == 2; }},
        {{67.5f, 15.75f}, 30, [](Scene* s) { return levelNumber(s) == 1; }},
    };
    for (const Leg& leg : legs) {
        // Taken while the old level is still current. New objects always get new ids, so a shared
        // id means that an object was carried over.
        const std::set<int> before = ids();
        putBall(leg.exit);
        // The ball lies on the exit now; the frames run here let the exit notice it and the
        // pending level be entered.
        ASSERT_TRUE(framesUntilSceneChanges());
        ASSERT_TRUE(leg.isNext(game().getScene()));

        const std::set<int> after = ids();
        EXPECT_EQ(after.size(), leg.count);
        EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](int id) {
            return before.count(id) > 0;
        })) << "an object of the old level survived the switch";
        for (SimpleDoor* door : all<SimpleDoor>())
            EXPECT_FALSE(door->isOpen());
    }
    // Back in Level 1: every key lies in its place again, the ball at the start.
    EXPECT_EQ(all<SimpleKey>().size(), 5u);
    // The tolerance leaves room for the frames in which the ball may have moved since it was
    // created.
    EXPECT_NEAR(ball().GetPosition().x, 1.0f, 0.2f);
}

// The level's own zone was created first, so the update order is that zone, the first hook, the
// second zone, the second hook. Each hook thus sees the request made just before it.
TEST_F(Levels, TwoDeathsInOneFrameLeaveOneFreshLevel) {
    enter<SceneLevel1>();
    // A second zone over the pit, and a look at the pending scene after each zone's update.
    std::vector<Scene*> pending;
    // Only the addresses are kept. The first scene is replaced by the second request, so they may
    // be compared but not followed.
    auto watch = [&] { pending.push_back(game().getPendingScene()); };
    objects().create<UpdateHook>(0, 0, 0, watch);
    objects().create<DeathZone>(63, 0, 0, 11.0f, 0.68f);
    objects().create<UpdateHook>(0, 0, 0, watch);
    Scene* dying = game().getScene();
    // Read after the hooks and the extra zone were added, so the ids of the next level follow
    // directly on this one.
    const int lastOldId = created().back()->getId();

    // The zones cover [63, 74] x [0, 0.68], and the ball at this height reaches down to y = 0.1,
    // well inside both.
    putBall({68.5f, 0.6f});
    driver.frame();

    ASSERT_EQ(pending.size(), 2u);
    ASSERT_NE(pending[0], nullptr);
    ASSERT_NE(pending[1], nullptr);
    EXPECT_NE(pending[0], pending[1]) << "the second death did not request its own restart";
    // Asking for a restart does not switch scenes in the middle of an update; the dying level
    // finishes its frame.
    EXPECT_EQ(game().getScene(), dying);
    EXPECT_EQ(game().getPendingScene(), pending[1]);

    driver.frame();
    EXPECT_EQ(game().getScene(), pending[1]);
    EXPECT_EQ(game().getPendingScene(), nullptr);
    // Had the replaced restart ever been entered, its objects would have taken ids too.
    const std::vector<GameObject*> fresh = created();
    ASSERT_EQ(fresh.size(), 30u);
    // Objects take ids when a scene is entered, not when it is constructed. Had the replaced scene
    // been entered first, its 30 objects would have pushed this to lastOldId + 31.
    EXPECT_EQ(fresh.front()->getId(), lastOldId + 1);
    EXPECT_EQ(fresh.back()->getId(), lastOldId + 30);
}

// --- Level 2's red keys ----------------------------------------------------------------------

class RedKeys : public Levels, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RedKeys, OpenTheRedDoorOnlyWhenBothAreCollected) {
    enter<SceneLevel2>();
    std::vector<SimpleKey*> reds;
    for (SimpleKey* key : all<SimpleKey>())
        if (key->getColor() == Red)
            reds.push_back(key);
    // In creation order: index 0 is the key at (20, 12), index 1 the one at (56, 6.75). The pairs
    // of the suite refer to these positions.
    ASSERT_EQ(reds.size(), 2u);
    SimpleDoor* redDoor = nullptr;
    for (SimpleDoor* door : all<SimpleDoor>())
        if (door->getColor() == Red)
            redDoor = door;
    ASSERT_NE(redDoor, nullptr);
    KeyController& controller = *all<KeyController>().front();
    ASSERT_EQ(controller.getKeyCount(Red), 2);

    const auto [first, second] = GetParam();
    const std::size_t keysAtStart = all<SimpleKey>().size();

    // Drops the ball straight onto the key, so the way there plays no part. Two frames allow for
    // the contact and for the key's removal.
    putBall(toB2(reds[first]->getPosition()));
    driver.frames(2);
    // The ball must not have touched a death zone meanwhile, as a restart would bring the key
    // back.
    ASSERT_EQ(game().getPendingScene(), nullptr);
    EXPECT_EQ(all<SimpleKey>().size(), keysAtStart - 1);
    EXPECT_EQ(controller.getKeyCount(Red), 1);
    EXPECT_FALSE(redDoor->isOpen());
    EXPECT_NE(redDoor->getBody(), nullptr);

    // The first key no longer exists, so from here on only the second pointer may be used.
    putBall(toB2(reds[second]->getPosition()));
    driver.frames(2);
    EXPECT_EQ(all<SimpleKey>().size(), keysAtStart - 2);
    EXPECT_EQ(controller.getKeyCount(Red), 0);
    EXPECT_TRUE(redDoor->isOpen());
    EXPECT_EQ(redDoor->getBody(), nullptr);
    for (SimpleDoor* door : all<SimpleDoor>()) {
        // Collecting the red keys must leave the doors of all other colours shut.
        if (door != redDoor) {
            EXPECT_FALSE(door->isOpen()) << "a door of another colour opened";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, RedKeys, ::testing::Values(std::pair{0, 1}, std::pair{1, 0}),
                         [](const auto& testCase) {
                             // Names the case after the key collected first: index 0 lies above
                             // the one-metre block, index 1 is the other one.
                             return testCase.param.first == 0 ? std::string("BlockKeyFirst")
                                                              : std::string("StepKeyFirst");
                         });

// --- The mirrored cyan key of Level 2 ---------------------------------------------------------

TEST_F(Levels, MirroredCyanKeyIsMirroredOnlyInItsPicture) {
    enter<SceneLevel2>();
    SimpleKey* cyan = nullptr;
    for (SimpleKey* key : all<SimpleKey>())
        if (key->getColor() == Cyan)
            cyan = key;
    ASSERT_NE(cyan, nullptr);
    // The negative x scale belongs to the drawing only. The checks after it show that position,
    // angle and sensor are those of an unscaled key.
    EXPECT_EQ(cyan->getScale(), sf::Vector2f(-1, 1));
    EXPECT_NEAR(angleGap(cyan->getRotation(), 90), 0.0f, 1e-4f);

    b2Body* body = cyan->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetPosition().x, 32.625f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().y, 22.25f, 1e-5f);
    EXPECT_NEAR(body->GetAngle(), Pi / 2, 1e-5f);
    // The sensor is the plain 1 m by 1.5 m box, counter-clockwise as Box2D needs it.
    const auto* box = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
    // Upper right corner of the box. A sensor built from the mirrored scale would have its x sign
    // or its winding reversed.
    EXPECT_NEAR(box->m_vertices[2].x, 0.5f, 1e-6f);
    EXPECT_NEAR(box->m_vertices[2].y, 0.75f, 1e-6f);

    // Drawn around its centre: mirrored along its own x axis, which the quarter turn points up
    // the screen, the picture is the unmirrored one upside down.
    constexpr unsigned Size = 64;
    // The flip runs about the key's centre, which lies on a row boundary of the picture; its
    // column is rounded so that no edge of the image falls on a pixel centre.
    sf::Vector2f centre = toPixels(body->GetPosition(), 1125.0f);
    // 32.625 m is 978.75 pixels, which becomes 979. Both pictures use the same centre, so the
    // shift does not affect the comparison.
    centre.x = std::round(centre.x);
    // Draws the key alone at one image pixel per level pixel. It reads the key's scale at the time
    // of the call, so calling it before and after setScale gives the two pictures.
    auto picture = [&] {
        sf::RenderTexture target;
        EXPECT_TRUE(compat::resize(target, {Size, Size}));
        target.setView(sf::View(centre, sf::Vector2f(Size, Size)));
        target.clear(sf::Color::Black);
        target.draw(*cyan);
        target.display();
        return target.getTexture().copyToImage();
    };
    const sf::Image mirrored = picture();
    cyan->setScale({1, 1});
    const sf::Image plain = picture();

    // Counted over the key's own pixels only. The large black background would match in both
    // comparisons and hide a difference.
    int lit = 0, matchFlipped = 0, matchSame = 0;
    for (unsigned x = 0; x < Size; ++x)
        for (unsigned y = 0; y < Size; ++y) {
            const sf::Color m = compat::pixelAt(mirrored, {x, y});
            if (m == sf::Color::Black)
                continue;
            ++lit;
            // Row y of the mirrored picture is compared with row 63 - y of the plain one, in the
            // same column.
            matchFlipped += m == compat::pixelAt(plain, {x, Size - 1 - y});
            matchSame += m == compat::pixelAt(plain, {x, y});
        }
    // Percentages of a handful of pixels would mean little, so the key has to be visible first.
    ASSERT_GT(lit, 200) << "the key was not drawn";
    // A few pixels along the edges may differ between the two drawings, so a complete match is not
    // required.
    EXPECT_GT(matchFlipped, lit * 95 / 100);
    // Guards against a key that looks the same either way up, for which the comparison above would
    // prove nothing.
    EXPECT_LT(matchSame, lit * 80 / 100) << "the picture was not mirrored";
}

// --- The boundary ------------------------------------------------------------------------------

struct Launch {
    const char* title;
    // Points to one of the tables above, which exist for the whole run of the program.
    const LevelCase* level;
    b2Vec2 start;
    b2Vec2 velocity; ///< straight at one wall of the boundary
    // Width and height of the boundary in metres; its lower left corner is the origin.
    sf::Vector2f extent;
};

class Boundary : public Levels, public ::testing::WithParamInterface<Launch> {};

// At 80 m/s the ball covers about 1.33 m in one frame, more than its own diameter of 1 m. A wall
// checked only at the ball's positions after each step could be jumped over.
TEST_P(Boundary, HoldsABallLaunchedHardAtIt) {
    const Launch& launch = GetParam();
    enter(*launch.level);

    // The centre may come as near to a wall as the radius less a small allowance, as Box2D lets
    // touching shapes overlap slightly.
    constexpr float Radius = 0.5f, Slop = 0.05f;
    const b2Vec2 direction = (1.0f / launch.velocity.Length()) * launch.velocity;
    // Starts below any possible value, not at 0: for a launch to the left or downwards all the
    // projections are negative, and 0 would win the maximum at once.
    float furthest = -std::numeric_limits<float>::infinity();
    int outside = 0;
    // Looked at after each of the frame's two steps: from inside the update pass, which runs
    // between them, and after the frame.
    auto look = [&] {
        const b2Vec2 p = ball().GetPosition();
        // In Level 1 the centre must stay between 0.45 and 95.14 - 0.45 = 94.69 in x. Each look
        // from beyond any limit adds one.
        outside += p.x < Radius - Slop || p.x > launch.extent.x - Radius + Slop ||
                   p.y < Radius - Slop || p.y > launch.extent.y - Radius + Slop;
        furthest = std::max(furthest, b2Dot(p, direction));
    };
    // Created before the launch, so the very first frame is already looked at in the middle.
    objects().create<UpdateHook>(0, 0, 0, look);
    putBall(launch.start, launch.velocity);
    // Until it has hit the wall and turned back, or a death zone has ended the level.
    for (int frame = 0; frame < 60 && !game().getPendingScene(); ++frame) {
        driver.frame();
        look();
    }
    EXPECT_EQ(outside, 0);
    // It did reach that wall: nothing else stopped it on the way. Bouncing back at a fifth of
    // its speed, it can leave the wall again within the step that hit it.
    const float wall = direction.x + direction.y < 0
                           ? 0.0f
                           : b2Dot(b2Vec2(launch.extent.x, launch.extent.y), direction);
    // Measured along the launch direction, towards which the wall lies at 0 on the left and at the
    // bottom. There a ball touching it has its centre at -0.5; on the right of Level 1 it is at
    // 95.14 - 0.5 = 94.64.
    EXPECT_NEAR(furthest, wall - Radius, 0.3f);
}

// Each start has a clear path to its wall, since anything in the way would keep the ball from
// getting near enough. The two launches into the pits are aimed at the boundary below the gaps in
// the ground.
INSTANTIATE_TEST_SUITE_P(
    EveryWall, Boundary,
    ::testing::Values(Launch{"Level1Left", &level1, {2.5f, 16.86f}, {-80, 0}, {95.14f, 30}},
                      Launch{"Level1Top", &level1, {1, 20}, {0, 80}, {95.14f, 30}},
                      Launch{"Level1Right", &level1, {90, 25}, {80, 0}, {95.14f, 30}},
                      Launch{"Level1BottomOfThePit", &level1, {68.5f, 5}, {0, -80}, {95.14f, 30}},
                      Launch{"Level2Left", &level2, {2.5f, 0.5f}, {-80, 0}, {72, 37.5f}},
                      Launch{"Level2Top", &level2, {5, 20}, {0, 80}, {72, 37.5f}},
                      Launch{"Level2Right", &level2, {70, 30}, {80, 0}, {72, 37.5f}},
                      Launch{"Level2BottomOfThePit", &level2, {52, 5}, {0, -80}, {72, 37.5f}}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

} // namespace
} // namespace gx
