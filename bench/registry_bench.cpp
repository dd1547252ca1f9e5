// The object registry alone, with plain objects that do nothing themselves: a whole life cycle
// (create N, one update pass, clear), and the single operations that must stay logarithmic
// however many objects share a depth.

#include "BenchGame.hpp"

#include "harness/FrameDriver.hpp"
#include "scene/GameObject.hpp"
#include "scene/InstanceManager.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace bench {

namespace {

/// An object with nothing to do: what is measured is the registry's own work.
class PlainObject : public gx::GameObject {
public:
    explicit PlainObject(gx::Game& owner) : GameObject(owner, "") {}
    void update(float) override {}

protected:
    void render(sf::RenderTarget&, sf::RenderStates&) const override {}
};

void BM_Registry(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    gx::InstanceManager registry(driver().game());
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            registry.create<PlainObject>(0.0f, 0.0f, 0.0f);
        registry.update(Step);
        registry.clear();
    }
    state.SetComplexityN(count);
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// One object created and removed again among N others of the same depth. The newest object
/// is the last of its depth, so a removal that searched the depth's entries would pay for all
/// N of them here.
void BM_RegistryChurn(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    gx::InstanceManager registry(driver().game());
    for (int i = 0; i < count; ++i)
        registry.create<PlainObject>(0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        PlainObject* newest = registry.create<PlainObject>(0.0f, 0.0f, 0.0f);
        registry.remove(*newest);
    }
    state.SetComplexityN(count);
}

/// N objects of one depth removed newest first, each the last of its depth when it goes. Only
/// the removals are timed, not the creations before them.
void BM_RegistryRemoveAll(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    gx::InstanceManager registry(driver().game());
    std::vector<PlainObject*> created(static_cast<std::size_t>(count));
    for (auto _ : state) {
        for (PlainObject*& object : created)
            object = registry.create<PlainObject>(0.0f, 0.0f, 0.0f);
        const auto start = std::chrono::steady_clock::now();
        for (auto newest = created.rbegin(); newest != created.rend(); ++newest)
            registry.remove(**newest);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    state.SetComplexityN(count);
}

} // namespace

BENCHMARK(BM_Registry)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_RegistryChurn)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kNanosecond)
    ->Complexity();
BENCHMARK(BM_RegistryRemoveAll)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace bench
