/*
 * Maps level numbers to level classes through one constexpr table, so that a number, a scene or an
 * exit object leads to its level. Lookups by number go through entry() and its range check, while
 * the searches by object walk the table and return 0 when no row matches. A level's place in the
 * table is its number.
 */
#include "levels/LevelRegistry.hpp"

#include "levels/SceneLevel1.hpp"
#include "levels/SceneLevel2.hpp"
#include "objects/LevelFinish.hpp"

#include <array>
#include <stdexcept>
#include <typeinfo>

namespace gx {

namespace {

struct Entry {
    std::unique_ptr<SceneLevel> (*make)(Game& game);
    bool (*is)(const Scene* scene);
    bool (*leadsHere)(const GameObject* object);
    const LevelContent& (*content)();
};

// Captureless lambdas convert to plain function pointers, which lets the rows be constexpr. The
// dynamic_casts also accept classes derived from Level, and give false for null.
template <typename Level> constexpr Entry entryFor() {
    return {[](Game& game) -> std::unique_ptr<SceneLevel> { return std::make_unique<Level>(game); },
            [](const Scene* scene) { return dynamic_cast<const Level*>(scene) != nullptr; },
            [](const GameObject* object) {
                return dynamic_cast<const LevelFinish<Level>*>(object) != nullptr;
            },
            &Level::content};
}

// In the order the game plays them.
constexpr std::array entries{entryFor<SceneLevel1>(), entryFor<SceneLevel2>()};

const Entry& entry(int number) {
    if (number < 1 || number > levelCount())
        throw std::out_of_range("There is no level " + std::to_string(number) + ".");
    return entries[static_cast<std::size_t>(number - 1)];
}

} // namespace

int levelCount() {
    return static_cast<int>(entries.size());
}

std::unique_ptr<SceneLevel> makeLevel(Game& game, int number) {
    return entry(number).make(game);
}

int levelNumber(const Scene* scene) {
    for (int number = 1; number <= levelCount(); ++number)
        if (entry(number).is(scene))
            return number;
    return 0;
}

bool sameLevel(const Scene* a, const Scene* b) {
    if (!a || !b)
        return false;
    const int number = levelNumber(a);
    // A scene outside the table is compared by its exact dynamic type, whereas a subclass of a
    // listed level counts as that level.
    return number != 0 ? levelNumber(b) == number : typeid(*a) == typeid(*b);
}

int exitTarget(const GameObject* object) {
    for (int number = 1; number <= levelCount(); ++number)
        if (entry(number).leadsHere(object))
            return number;
    return 0;
}

const LevelContent& levelContent(int number) {
    return entry(number).content();
}

const LevelFacts& levelFacts(int number) {
    // Worked out once, on the first call; later calls return references into the same lasting
    // array.
    static const auto facts = [] {
        std::array<LevelFacts, entries.size()> all{};
        for (int n = 1; n <= levelCount(); ++n)
            all[static_cast<std::size_t>(n - 1)] = {n, countsOf(levelContent(n)),
                                                    boundsOf(levelContent(n))};
        return all;
    }();
    entry(number); // throws for a level that does not exist
    return facts[static_cast<std::size_t>(number - 1)];
}

} // namespace gx
