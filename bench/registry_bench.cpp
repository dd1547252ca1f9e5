// The object registry alone: N plain objects created, updated once and cleared away.

#include "BenchGame.hpp"

#include "harness/FrameDriver.hpp"
#include "scene/GameObject.hpp"
#include "scene/InstanceManager.hpp"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_Registry)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace bench
