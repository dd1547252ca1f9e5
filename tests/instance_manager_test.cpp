/*
 * Checks how InstanceManager owns, orders, updates, draws and destroys objects. Probe objects
 * write "label.hook" entries to a shared log, and the tests compare that log, or the labels
 * filtered from it, with the expected order. Higher depths come first, equal depths go by arrival,
 * and changes requested during an update pass are held back until its end: removals first, latest
 * request first, then additions, oldest first. Tables cover single situations, a long
 * pseudo-random run compares the order with a plain list, and the rest deal with pixels, names,
 * ids, detaching and clearing.
 */
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"
#include "support/Probes.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace gx {
namespace {

using test::Log;
using test::ProbeObject;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Compared word for word in expectNotOwned, so a change to the exception's text must be made here
// too.
constexpr const char* NotOwned = "Argument 'object' is not owned by this InstanceManager.";

/// The registry of a real Game on a hidden window, with no scene: tests drive update and draw
/// themselves.
class Registry : public ::testing::Test {
protected:
    // Creates a probe at the origin without rotation. The registry owns it, so the returned
    // pointer dangles once the object is removed. Called during an update pass, this only queues
    // the object; outside one it is registered before the call returns.
    ProbeObject* probe(const std::string& label, int depth = 0, const std::string& name = {}) {
        return objects.create<ProbeObject>(0, 0, 0, log, label, depth, name);
    }

    /// The labels of the log entries of one kind ("update", "draw", ...), in order.
    std::vector<std::string> entries(const std::string& hook) const {
        std::vector<std::string> labels;
        // The dot belongs to the suffix, and only the end of an entry is compared: "a.update"
        // yields "a", while "a.update-done" is passed over. The length test below must come first,
        // because the subtraction of unsigned sizes would wrap around for a shorter entry.
        const std::string suffix = "." + hook;
        for (const std::string& entry : log)
            if (entry.size() > suffix.size() &&
                entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                labels.push_back(entry.substr(0, entry.size() - suffix.size()));
        return labels;
    }

    // Draws the registry straight to the window without a level around it, so the log gets the
    // draw entries of visible objects in depth order.
    void drawAll() { driver.game().getWindow().draw(objects); }

    // The log outlives the Game, whose objects write to it when they are destroyed.
    Log log;
    // Has to be declared before objects, which is a reference obtained from its Game.
    harness::FrameDriver driver{false};
    InstanceManager& objects = driver.game().getInstanceManager();
};

// Accepts exactly one outcome: std::invalid_argument with the expected text. A call that returns
// is recorded as a failure, and an exception of another type passes through to the test framework.
void expectNotOwned(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), NotOwned);
    }
}

// --- Order ---------------------------------------------------------------------------------

/// A change to the registry, made before the update pass or from an object's update during it.
struct Change {
    enum Kind { Move, Detach, Remove, Create } kind;
    std::string target; ///< the object changed, or the label of the one created
    int depth = 0;      ///< for Move and Create
    std::string by{};   ///< made in this object's update during the pass; empty: before it
};

struct OrderCase {
    const char* title;
    std::vector<std::pair<std::string, int>> created; ///< label and depth, in creation order
    // Those without an actor are applied in list order before the pass. The others run when their
    // actor is updated, so between two actors the visiting order decides, and for one actor the
    // list order.
    std::vector<Change> changes;
    std::vector<std::string> updated;    ///< in the pass
    std::vector<std::string> destroyed;  ///< before the pass at once, then the deferred ones
    std::vector<std::string> registered; ///< the objects the changes created, by their onCreate
    std::vector<std::string> after;      ///< the update and draw order after the pass
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }
};

class RegistryOrder : public Registry, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RegistryOrder, UpdateDrawRemovalAndRegistrationKeepTheirOrder) {
    const OrderCase& c = GetParam();
    // Entries are not erased when an object is removed, so a case must not use a label again once
    // its object has been destroyed.
    std::map<std::string, ProbeObject*> byLabel;
    for (const auto& [label, depth] : c.created)
        byLabel[label] = probe(label, depth);
    // A pass before the changes, as in a running game: the next pass must see them all.
    objects.update(0.0f);
    // Drops the entries from setting up and from the first pass. What "create" finds later then
    // comes from the changes alone.
    log.clear();

    const auto apply = [&](const Change& change) {
        switch (change.kind) {
        case Change::Move:
            objects.setDepth(*byLabel.at(change.target), change.depth);
            break;
        case Change::Detach:
            objects.detach(*byLabel.at(change.target));
            break;
        case Change::Remove:
            objects.remove(*byLabel.at(change.target));
            break;
        case Change::Create:
            // Entering the new object under its label makes it available as target or actor for
            // changes further down the list.
            byLabel[change.target] = probe(change.target, change.depth);
            break;
        }
    };
    // The hooks see this by reference. It is turned off after the first checked pass, otherwise
    // the final update would repeat the changes and act on objects already destroyed.
    bool firstPass = true;
    for (const Change& change : c.changes) {
        if (change.by.empty()) {
            apply(change);
            continue;
        }
        // Looked up while the hooks are being set, before the pass. An actor must therefore exist
        // by then, and an unknown label makes at() throw.
        ProbeObject& actor = *byLabel.at(change.by);
        // Wraps the hook already set instead of replacing it, and calls it first. In
        // RemovalAndCreationInOnePass, b thus removes c, creates n and removes a, in that order.
        actor.whenUpdated = [&, change, earlier = actor.whenUpdated] {
            if (earlier)
                earlier();
            if (firstPass)
                apply(change);
        };
    }

    // The pass under test. Objects removed during it are still expected in the updated list, and
    // objects created during it are not.
    objects.update(0.0f);
    firstPass = false;
    EXPECT_THAT(entries("update"), ElementsAreArray(c.updated));
    EXPECT_THAT(entries("destroy"), ElementsAreArray(c.destroyed));
    EXPECT_THAT(entries("create"), ElementsAreArray(c.registered));

    // A second round with an empty log shows the settled order, once through drawing and once
    // through updating; both must agree.
    log.clear();
    drawAll();
    objects.update(0.0f);
    EXPECT_THAT(entries("draw"), ElementsAreArray(c.after));
    EXPECT_THAT(entries("update"), ElementsAreArray(c.after));
    // No entry left behind for an object that has gone or moved.
    EXPECT_EQ(objects.getDepthOrder().size(), c.after.size());
}

using C = Change;
// In SetDepthMoves the order starts as a, b, c, e, d. Moving a to its own depth gives b, c, e, a,
// d; moving e to -3 puts it behind d; moving b to 9 keeps it in front; moving d to -3 puts it
// behind e. The result is b, c, a, e, d. In RemovalDuringThePassMostRecentFirst the requests
// arrive as d, a, e and are carried out as e, a, d.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryOrder,
    ::testing::Values(
        OrderCase{"EqualDepths",
                  {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}},
                  {},
                  {"a", "b", "c", "d"},
                  {},
                  {},
                  {"a", "b", "c", "d"}},
        OrderCase{"Ascending",
                  {{"low", -10}, {"mid", 0}, {"high", 5}},
                  {},
                  {"high", "mid", "low"},
                  {},
                  {},
                  {"high", "mid", "low"}},
        OrderCase{
            "MixedDepths",
            {{"a0", 0}, {"a5", 5}, {"b0", 0}, {"world", -80000}, {"b5", 5}, {"camera", -100000}},
            {},
            {"a5", "b5", "a0", "b0", "world", "camera"},
            {},
            {},
            {"a5", "b5", "a0", "b0", "world", "camera"}},
        OrderCase{"RemoveOldestAndNewestOfADepth",
                  {{"a", 0}, {"b", 0}, {"high", 5}, {"c", 0}, {"d", 0}, {"low", -5}},
                  {{C::Remove, "a"}, {C::Remove, "d"}},
                  {"high", "b", "c", "low"},
                  {"a", "d"},
                  {},
                  {"high", "b", "c", "low"}},
        OrderCase{"SetDepthMoves",
                  {{"a", 0}, {"b", 0}, {"c", 0}, {"d", -3}, {"e", 0}},
                  {{C::Move, "a", 0}, // its own depth: to the back of it
                   {C::Move, "e", -3},
                   {C::Move, "b", 9},
                   {C::Move, "d", -3}},
                  {"b", "c", "a", "e", "d"},
                  {},
                  {},
                  {"b", "c", "a", "e", "d"}},
        OrderCase{"RemoveAMovedOne", // its entry went with it: none is left behind
                  {{"a", 0}, {"b", 0}, {"c", 0}},
                  {{C::Move, "b", 7}, {C::Remove, "b"}},
                  {"a", "c"},
                  {"b"},
                  {},
                  {"a", "c"}},
        OrderCase{"DetachOldestAndNewestThenRemoveOne",
                  {{"a", 0}, {"b", 0}, {"c", 0}, {"keys", -1000}},
                  {{C::Detach, "a"}, {C::Detach, "c"}, {C::Remove, "c"}},
                  {"b", "keys"},
                  {"c"},
                  {},
                  {"b", "keys"}},
        OrderCase{"RemovalDuringThePassMostRecentFirst",
                  {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", -5}},
                  {{C::Remove, "d", 0, "a"}, // the newest of its depth
                   {C::Remove, "a", 0, "a"}, // itself, the oldest
                   {C::Remove, "e", 0, "c"}},
                  {"a", "b", "c", "d", "e"},
                  {"e", "a", "d"},
                  {},
                  {"b", "c"}},
        OrderCase{"CreationDuringThePassOldestFirst",
                  {{"a", 0}, {"b", -5}},
                  {{C::Create, "x", 10, "a"},
                   {C::Create, "y", 0, "a"},
                   {C::Create, "z", 0, "b"},
                   {C::Create, "w", -5, "b"}},
                  {"a", "b"},
                  {},
                  {"x", "y", "z", "w"},
                  {"x", "a", "y", "z", "b", "w"}},
        OrderCase{"RemovalAndCreationInOnePass",
                  {{"a", 0}, {"b", 0}, {"c", 0}},
                  {{C::Remove, "c", 0, "b"}, {C::Create, "n", 0, "b"}, {C::Remove, "a", 0, "b"}},
                  {"a", "b", "c"},
                  {"a", "c"},
                  {"n"},
                  {"b", "n"}}),
    [](const auto& testCase) { return std::string(testCase.param.title); });

// Every change erases and inserts entries anywhere among many objects of few depths: the depth
// order must stay what a plain list built by the rules says, entry for entry.
TEST_F(Registry, DepthOrderMatchesAPlainListThroughALongRunOfChanges) {
    std::vector<ProbeObject*> model; // the expected depth order
    // Out of the depth order but still owned by the registry, so they are kept here for a later
    // removal.
    std::vector<ProbeObject*> detached;
    // Not cleaned up on removal. If a new object gets the address of a destroyed one, the
    // assignment after its creation overwrites the old label.
    std::map<const ProbeObject*, std::string> labels;
    const auto insert = [&](ProbeObject* object) {
        // After every object of the same or a higher depth.
        auto place = std::find_if(model.begin(), model.end(), [&](ProbeObject* other) {
            // Finds the first object with a strictly lower depth, or the end. With depths 1, 0, 0,
            // -1, a new 0 goes in before the -1, behind its equals. The object's own depth is read
            // here, so it must be up to date before insert is called.
            return other->getDepth() < object->getDepth();
        });
        model.insert(place, object);
    };
    // Takes the pointer out of the list before the caller passes the object on, so the list does
    // not hold a pointer to a destroyed object.
    const auto takeOut = [](std::vector<ProbeObject*>& from, std::size_t index) {
        ProbeObject* object = from[index];
        from.erase(from.begin() + static_cast<std::ptrdiff_t>(index));
        return object;
    };

    std::mt19937 random(13); // the raw engine's output is fixed by the standard
    for (int step = 0; step < 600; ++step) {
        // One of -1, 0 and 1. With so few depths, many objects share one, and their order among
        // equals is put to the test.
        const int depth = static_cast<int>(random() % 3) - 1;
        // Of the ten values, 0 to 3 create, 4 and 5 remove, 6 detaches, 7 removes a detached
        // object, and 8 and 9 change a depth. A 7 with nothing detached also changes a depth.
        const unsigned choice = random() % 10;
        // An empty model would mean a modulo by zero, so the pick is then 0. It goes unused, since
        // the first branch below creates an object in that case.
        const std::size_t pick = model.empty() ? 0 : random() % model.size();
        if (choice < 4 || model.empty()) {
            std::string label = "o";
            label += std::to_string(step);
            ProbeObject* created = probe(label, depth);
            labels[created] = label;
            insert(created);
        } else if (choice < 6) {
            objects.remove(*takeOut(model, pick));
        } else if (choice < 7) {
            ProbeObject* object = takeOut(model, pick);
            objects.detach(*object);
            detached.push_back(object);
        } else if (choice < 8 && !detached.empty()) {
            objects.remove(*takeOut(detached, random() % detached.size()));
        } else {
            ProbeObject* object = takeOut(model, pick);
            // Must precede insert, which places the object by its current depth. The new depth may
            // equal the old one, and the object then still goes to the back of its equals.
            objects.setDepth(*object, depth);
            insert(object);
        }

        std::vector<GameObject*> order;
        for (const auto& [key, object] : objects.getDepthOrder()) {
            // The key an entry is filed under must agree with the depth the object itself reports,
            // or the entry could no longer be found by that depth.
            EXPECT_EQ(key, object->getDepth());
            order.push_back(object);
        }
        // Stops the test at the first difference, because later steps build on the same two lists
        // and would only report consequences.
        ASSERT_THAT(order, ElementsAreArray(model.begin(), model.end())) << "after step " << step;
        if (step % 50 == 0) { // the pass walks its own copy of the order
            log.clear();
            objects.update(0.0f);
            std::vector<std::string> expected;
            for (ProbeObject* object : model)
                expected.push_back(labels.at(object));
            EXPECT_THAT(entries("update"), ElementsAreArray(expected)) << "after step " << step;
        }
    }
}

TEST_F(Registry, InvisibleObjectIsUpdatedButNotDrawnAndDrawnAgainOnceVisible) {
    // Created first at the same depth as the other, so it must come first again once it is
    // visible: hiding does not cost an object its place.
    ProbeObject* hidden = probe("hidden");
    probe("shown");
    hidden->setVisible(false);

    objects.update(0.0f);
    drawAll();
    EXPECT_THAT(entries("update"), ElementsAre("hidden", "shown"));
    EXPECT_THAT(entries("draw"), ElementsAre("shown"));

    log.clear();
    hidden->setVisible(true);
    drawAll();
    EXPECT_THAT(entries("draw"), ElementsAre("hidden", "shown"));
}

TEST_F(Registry, DrawHandsTheObjectItsOwnTransform) {
    // The first three arguments of create are x, y and rotation; the remaining ones go to the
    // object's constructor.
    ProbeObject* moved = objects.create<ProbeObject>(12.0f, 34.0f, 0.0f, log, "moved");
    drawAll();
    // Nothing else shifts the drawing here, so the origin seen in render must be the object's own
    // position.
    EXPECT_EQ(moved->lastRenderOrigin, sf::Vector2f(12.0f, 34.0f));
}

// Lower depths end up in front: checked on real pixels, through a level's draw, which clears
// first.
TEST(RegistryPixels, LowerDepthIsDrawnOnTopOfHigherDepth) {
    class Square : public GameObject {
    public:
        Square(Game& owner, int givenDepth, sf::Color givenColour)
            : GameObject(owner, ""), colour(givenColour) {
            // Runs in the constructor, before the object is registered, so registration already
            // files it under the given depth.
            owner.getInstanceManager().setDepth(*this, givenDepth);
        }
        void update(float) override {}

    protected:
        void render(sf::RenderTarget& target, sf::RenderStates& states) const override {
            // Placed at the local origin; the states passed in carry the object's position, so the
            // square covers 20 pixels each way from there.
            sf::RectangleShape square({20.0f, 20.0f});
            square.setFillColor(colour);
            target.draw(square, states);
        }

    private:
        sf::Color colour;
    };
    // Supplies just the overrides needed to make a level that can be drawn. The test relies on the
    // drawing it inherits from SceneLevel.
    class BareLevel : public SceneLevel {
    public:
        using SceneLevel::SceneLevel;
        void onEnter() override {}
        sf::Vector2i getLevelSize() const override { return {64, 64}; }
        void restart() override {}
    };

    harness::FrameDriver driver(false);
    InstanceManager& objects = driver.game().getInstanceManager();
    // Red first at the back (depth 0), green overlapping it in front (depth -10).
    objects.create<Square>(10.0f, 10.0f, 0.0f, -10, sf::Color::Green);
    // Created after the green square but expected beneath it, so creation order alone could not
    // produce the right picture.
    objects.create<Square>(0.0f, 0.0f, 0.0f, 0, sf::Color::Red);
    BareLevel level(driver.game());

    sf::RenderTexture canvas;
    ASSERT_TRUE(compat::resize(canvas, {64, 64}));
    // White differs from the black that the level clears to, which makes the level's own clearing
    // visible in the last check.
    canvas.clear(sf::Color::White);
    canvas.draw(level);
    // Finishes the drawing; the texture must not be read before this.
    canvas.display();
    const sf::Image picture = canvas.getTexture().copyToImage();

    // Red covers 0 to 20 and green 10 to 30 on both axes. So (5, 5) lies in red alone, (15, 15) in
    // both, (25, 25) in green alone and (50, 50) in neither.
    EXPECT_EQ(compat::pixelAt(picture, {5, 5}), sf::Color::Red); // red only
    EXPECT_EQ(compat::pixelAt(picture, {15, 15}),
              sf::Color::Green); // overlap: the lower depth wins
    EXPECT_EQ(compat::pixelAt(picture, {25, 25}), sf::Color::Green); // green only
    EXPECT_EQ(compat::pixelAt(picture, {50, 50}), sf::Color::Black); // cleared, not left white
}

// --- The update pass --------------------------------------------------------------------------

TEST_F(Registry, ChangesDuringThePassWaitForItsEndRemovalsFirstMostRecentFirst) {
    ProbeObject* a = probe("a", 10);
    ProbeObject* b = probe("b", 0);
    ProbeObject* c = nullptr;
    // Runs inside a's update, after "a.update" has been logged. With depth 10, a is visited before
    // b, so b's removal is requested while its turn is still to come.
    a->whenUpdated = [&] {
        c = probe("c", 20); // above a: would be visited next if it were registered at once
        EXPECT_FALSE(c->isRegistered());
        // While queued, the object exists and has an id, but it can't be looked up by that id and
        // counts as a pending addition.
        EXPECT_EQ(objects.getObjects().count(c->getId()), 0u);
        EXPECT_EQ(objects.getPendingAdditionCount(), 1u);
        objects.remove(*b);
        objects.remove(*a); // itself: it finishes its update normally
        log.push_back("a.update-done");
    };
    // Outside the pass, removals and additions in onDestroy happen at once.
    b->whenDestroyed = [&] { probe("d", -5); };

    log.clear();
    objects.update(0.25f);

    EXPECT_THAT(log, ElementsAre("a.update", "a.update-done", "b.update", // b still updated
                                 "a.destroy", "a.delete",                 // latest request first
                                 "b.destroy", "d.create", "b.delete",     // d registered at once
                                 "c.create"));                            // queued one last
    // Stops here if a's hook never ran, since the lines below dereference c.
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isRegistered());
    EXPECT_EQ(objects.getPendingAdditionCount(), 0u);

    log.clear();
    objects.update(0.25f);
    // Depth 20 comes before -5. Both a and b are gone, and their pointers must not be used any
    // more.
    EXPECT_THAT(entries("update"), ElementsAre("c", "d"));
    EXPECT_EQ(c->lastDt, 0.25f);
}

TEST_F(Registry, ObjectRemovedTwiceInOnePassIsDestroyedOnce) {
    // The higher depth makes the remover go first, so both requests are made before doomed has had
    // its turn in the pass.
    ProbeObject* remover = probe("remover", 1);
    ProbeObject* doomed = probe("doomed", 0);
    remover->whenUpdated = [&] {
        objects.remove(*doomed);
        objects.remove(*doomed);
    };

    objects.update(0.0f);

    EXPECT_THAT(entries("destroy"), ElementsAre("doomed"));
    EXPECT_THAT(entries("delete"), ElementsAre("doomed"));
    EXPECT_EQ(objects.getObjects().size(), 1u);
}

TEST_F(Registry, RemovingAnObjectStillQueuedThrowsAndChangesNothing) {
    ProbeObject* creator = probe("creator");
    creator->whenUpdated = [&] {
        ProbeObject* queued = probe("queued");
        // Although this registry created it, a queued object does not count as owned until it is
        // registered, so the same error is expected as for a foreign one.
        expectNotOwned([&] { objects.remove(*queued); });
    };

    objects.update(0.0f);

    // The failed removal left the queued object to be registered as usual.
    EXPECT_THAT(entries("create"), ElementsAre("creator", "queued"));
    EXPECT_THAT(entries("destroy"), IsEmpty());
    EXPECT_EQ(objects.getObjects().size(), 2u);
}

TEST_F(Registry, RemovingDetachingOrMovingAnObjectOfAnotherRegistryThrowsAndChangesNothing) {
    probe("mine", 0, "shared");
    // A second registry on the same Game. Being local, it is destroyed with its objects before the
    // fixture's log and Game.
    InstanceManager other(driver.game());
    // Bears the same name as the object in the first registry. Had one registry changed the
    // other's name index, the count for "shared" below would no longer be 1.
    ProbeObject* foreign = other.create<ProbeObject>(0, 0, 0, log, "foreign", 0, "shared");
    // Belongs to no registry at all; it lives on the stack and goes away at the end of the test.
    ProbeObject loose(driver.game(), log, "loose");

    expectNotOwned([&] { objects.remove(*foreign); });
    expectNotOwned([&] { objects.remove(loose); });
    // Its entry lives in the other registry's depth order, which this one must not touch.
    expectNotOwned([&] { objects.detach(*foreign); });
    expectNotOwned([&] { objects.setDepth(*foreign, 3); });
    // The depth must be unchanged as well, which requires the ownership check to come before the
    // new value is stored.
    EXPECT_EQ(foreign->getDepth(), 0);

    EXPECT_EQ(objects.getObjects().size(), 1u);
    EXPECT_EQ(objects.getDepthOrder().size(), 1u);
    EXPECT_EQ(objects.findByName("shared").size(), 1u);
    EXPECT_TRUE(foreign->isRegistered());
    EXPECT_EQ(other.getObjects().size(), 1u);
    EXPECT_EQ(other.getDepthOrder().size(), 1u);
    EXPECT_THAT(entries("destroy"), IsEmpty());
}

// --- Registration ---------------------------------------------------------------------------

TEST_F(Registry, OnCreateSeesItsPlaceButNotYetItsName) {
    struct Seen {
        // Each flag starts as the opposite of what is expected: three must be set to true and
        // foundByName must be set to false. If onCreate never ran, every one of these checks would
        // fail.
        bool registered = false, inObjects = false, inDepthOrder = false, foundByName = true;
        sf::Vector2f position;
        float rotation = 0.0f;
    };
    class Looker : public GameObject {
    public:
        Looker(Game& owner, Seen& givenSeen) : GameObject(owner, "Looker"), seen(givenSeen) {}
        void onCreate() override {
            InstanceManager& objects = getGame().getInstanceManager();
            seen.registered = isRegistered();
            seen.inObjects = objects.getObjects().count(getId()) == 1;
            // Searches the whole depth order for this very object, whatever depth it is filed
            // under.
            for (const auto& [entryDepth, object] : objects.getDepthOrder())
                seen.inDepthOrder |= object == this;
            seen.foundByName = objects.findByName("Looker").count(this) == 1;
            seen.position = getPosition();
            seen.rotation = getRotation();
        }
        void update(float) override {}

    protected:
        void render(sf::RenderTarget&, sf::RenderStates&) const override {}

    private:
        // Refers to a local of the test, which is gone before the registry destroys this object.
        // Only the constructor and onCreate touch it, and both have run when create returns.
        Seen& seen;
    };

    Seen seen;
    Looker* looker = objects.create<Looker>(3.0f, 4.0f, 90.0f, seen);

    EXPECT_TRUE(seen.registered);
    EXPECT_TRUE(seen.inObjects);
    EXPECT_TRUE(seen.inDepthOrder);
    EXPECT_FALSE(seen.foundByName);
    EXPECT_EQ(seen.position, sf::Vector2f(3.0f, 4.0f));
    EXPECT_EQ(seen.rotation, 90.0f);
    // By the time create returns the name is indexed, so the index is filled after onCreate.
    EXPECT_EQ(objects.findByName("Looker").count(looker), 1u);
}

// Ids are handed out on construction, not on registration. With a first id of 7, b gets 8, the
// unregistered object 9 and c 10.
TEST_F(Registry, ObjectsConstructedInARowGetConsecutiveIds) {
    const int first = probe("a")->getId();
    EXPECT_EQ(probe("b")->getId(), first + 1);
    ProbeObject loose(driver.game(), log, "loose"); // never registered, still numbered
    EXPECT_EQ(loose.getId(), first + 2);
    EXPECT_EQ(probe("c")->getId(), first + 3);
}

TEST_F(Registry, FindByName) {
    ProbeObject* first = probe("first", 0, "Twin");
    ProbeObject* second = probe("second", 0, "Twin");
    probe("unnamed");
    ProbeObject* gone = probe("gone", 0, "Gone");
    objects.remove(*gone);

    // Compares sets, so the order of the two objects with the same name does not matter.
    EXPECT_EQ(objects.findByName("Twin"), (InstanceManager::ObjectSet{first, second}));
    EXPECT_THAT(objects.findByName("Nobody"), IsEmpty());
    EXPECT_THAT(objects.findByName(""), IsEmpty()); // unnamed objects are not indexed
    EXPECT_THAT(objects.findByName("Gone"), IsEmpty());

    // Removing one holder of a name must leave the other one findable under it.
    objects.remove(*first);
    EXPECT_EQ(objects.findByName("Twin"), (InstanceManager::ObjectSet{second}));
}

TEST_F(Registry, DetachedObjectIsNeitherUpdatedNorDrawnButStaysOwnedAndNamed) {
    ProbeObject* detached = probe("detached", 0, "Keeper");
    probe("other");

    objects.detach(*detached);
    objects.detach(*detached); // a second detach does nothing
    objects.update(0.0f);
    drawAll();

    // isRegistered turns false although the registry still owns the object: it reports a place in
    // the depth order, not ownership.
    EXPECT_FALSE(detached->isRegistered());
    EXPECT_THAT(entries("update"), ElementsAre("other"));
    EXPECT_THAT(entries("draw"), ElementsAre("other"));
    EXPECT_EQ(objects.findByName("Keeper").count(detached), 1u);

    // Accepted because the object is still owned. It has no entry in the depth order any more, so
    // the one entry left must be that of "other".
    objects.remove(*detached);
    EXPECT_THAT(entries("destroy"), ElementsAre("detached"));
    EXPECT_EQ(objects.getDepthOrder().size(), 1u);
}

// --- clear ----------------------------------------------------------------------------------

TEST_F(Registry, ClearRemovesTheNonPersistentFromHighestDepthAndKeepsThePersistent) {
    probe("camera", -100000);
    probe("player", -10);
    probe("world", -80000);
    probe("ground", 0);
    ProbeObject* kept = probe("kept", -5, "Kept");
    kept->setPersistent(true);
    probe("high", 3);

    objects.clear();

    // Depths 3, 0, -10, -80000 and -100000. The persistent object at -5 lies between ground and
    // player and is passed over without disturbing the order. Creation order was different, so it
    // can't be what decides.
    EXPECT_THAT(entries("destroy"), ElementsAre("high", "ground", "player", "world", "camera"));
    EXPECT_EQ(objects.getObjects().size(), 1u);
    EXPECT_EQ(objects.findByName("Kept").count(kept), 1u);

    log.clear();
    objects.update(0.0f);
    drawAll();
    // Compares the whole log, so a leftover entry of a removed object would show up, as would a
    // persistent object that lost its place.
    EXPECT_THAT(log, ElementsAre("kept.update", "kept.draw"));
}

TEST_F(Registry, ClearWithOnlyPersistentObjectsRemovesNothing) {
    probe("a")->setPersistent(true);
    probe("b", 4)->setPersistent(true);

    objects.clear();

    EXPECT_THAT(entries("destroy"), IsEmpty());
    EXPECT_EQ(objects.getObjects().size(), 2u);
    // Survivors must keep their entries in the depth order as well as their ownership, or they
    // would no longer be updated and drawn.
    EXPECT_EQ(objects.getDepthOrder().size(), 2u);
}

} // namespace
} // namespace gx
