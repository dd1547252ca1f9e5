// A scene switch into a fresh level, beside building the same bodies, fixtures and joints in a
// bare world.

#include "AllocationCounter.hpp"
#include "BenchGame.hpp"
#include "WorldBlueprint.hpp"

#include "app/Game.hpp"
#include "harness/FrameDriver.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <benchmark/benchmark.h>
#include <box2d/b2_world.h>

namespace bench {

namespace {

void BM_LevelBuild(benchmark::State& state) {
    const int levelNumber = static_cast<int>(state.range(0));
    // Every timed switch leaves a level of the same kind that has run a frame, as a level has
    // when it is left: its objects go, the fresh ones come. (A world that never stepped still
    // has every new body queued for its first contact search, which makes removing them slow.)
    enterFreshLevel(levelNumber);
    std::size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level().update(Step);
        state.ResumeTiming();
        const AllocationScope scope;
        enterFreshLevel(levelNumber);
        allocations += scope.count();
    }
    state.counters["allocs_per_build"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["objects"] =
        static_cast<double>(driver().game().getInstanceManager().getObjects().size());
    state.counters["bodies"] = static_cast<double>(level().getWorld()->GetBodyCount());
}

/// Builds the level's bodies, fixtures and joints in a bare world again and again. Like the
/// switch, each build first lets the previous world go, after that world has run a frame's steps;
/// `teardown` is how it goes.
template <typename Teardown> void buildWorlds(benchmark::State& state, Teardown teardown) {
    const int levelNumber = static_cast<int>(state.range(0));
    enterFreshLevel(levelNumber);
    const WorldBlueprint blueprint(*level().getWorld());
    if (!blueprint.getError().empty()) {
        state.SkipWithError(blueprint.getError().c_str());
        return;
    }
    std::unique_ptr<b2World> world = blueprint.build();
    for (auto _ : state) {
        state.PauseTiming();
        world->Step(Step, VelocityIterations, PositionIterations);
        world->Step(Step, VelocityIterations, PositionIterations);
        state.ResumeTiming();
        teardown(*world);
        world.reset();
        world = blueprint.build();
        benchmark::DoNotOptimize(world.get());
    }
    state.counters["bodies"] = static_cast<double>(blueprint.bodyCount());
    state.counters["fixtures"] = static_cast<double>(blueprint.fixtureCount());
}

void BM_BuildFloor(benchmark::State& state) {
    // The old world goes whole, with everything in it.
    buildWorlds(state, [](b2World&) {});
}

void BM_BuildFloorBodyByBody(benchmark::State& state) {
    // Not a goal, a measure of what stands between the switch and its floor: the old world's
    // bodies go one by one before the world does, as the level's objects remove theirs.
    buildWorlds(state, [](b2World& world) {
        while (b2Body* body = world.GetBodyList())
            world.DestroyBody(body);
    });
}

} // namespace

BENCHMARK(BM_LevelBuild)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFloor)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFloorBodyByBody)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace bench
