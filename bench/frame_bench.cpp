// Steady frames of both levels, each beside its floor: the update against two bare steps of the
// same world, the draw pass against the same drawables drawn in a plain loop.

#include "AllocationCounter.hpp"
#include "BenchGame.hpp"
#include "DrawFloor.hpp"

#include "app/Game.hpp"
#include "harness/FrameDriver.hpp"
#include "objects/Player.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <benchmark/benchmark.h>
#include <box2d/b2_world.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

void reportAllocations(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

/// The measured parts of one frame: time and heap allocations between each start and stop.
class Stopwatch {
public:
    void start() {
        allocationsAtStart = allocationCount();
        startTime = Clock::now();
    }
    void stop() {
        const Clock::time_point now = Clock::now();
        elapsed += now - startTime;
        allocations += allocationCount() - allocationsAtStart;
    }
    double takeSeconds() {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        elapsed = Clock::duration::zero();
        return seconds;
    }
    std::size_t getAllocations() const { return allocations; }

private:
    Clock::time_point startTime;
    Clock::duration elapsed = Clock::duration::zero();
    std::size_t allocationsAtStart = 0;
    std::size_t allocations = 0;
};

/// One benchmark iteration per frame, on a level that is entered fresh and warmed up again
/// whenever a window of frames has been measured, so that every measured frame has the ball in
/// the same stretch of its run; at each window's end the ball must be exactly where the real
/// game had it. Only what `frame` times between start and stop counts.
template <typename Frame> void measureWindows(benchmark::State& state, Frame frame) {
    const int levelNumber = static_cast<int>(state.range(0));
    const LevelRun& run = levelRun(levelNumber);
    const char* error = nullptr;
    if (!startRun(levelNumber, &error)) {
        state.SkipWithError(error);
        return;
    }
    gx::SceneLevel* scene = &level();
    gx::Player* ball = &player();
    int measured = 0;
    Stopwatch watch;
    for (auto _ : state) {
        if (measured == run.window) {
            if (!endRun(levelNumber, &error) || !startRun(levelNumber, &error)) {
                state.SkipWithError(error);
                break;
            }
            scene = &level();
            ball = &player();
            measured = 0;
        }
        frame(watch, *scene, *ball);
        state.SetIterationTime(watch.takeSeconds());
        ++measured;
    }
    reportAllocations(state, watch.getAllocations());
}

void BM_LevelUpdate(benchmark::State& state) {
    // The scene's update as the frame loop calls it: its own step, then the object update pass
    // with the ObjectWorld's step.
    measureWindows(state, [](Stopwatch& watch, gx::SceneLevel& scene, gx::Player&) {
        watch.start();
        scene.update(Step);
        watch.stop();
        // The floor reads the clock twice more for its two parts; so does this, so that both
        // carry the same cost of timing themselves.
        watch.start();
        watch.stop();
    });
}

void BM_PhysicsFloor(benchmark::State& state) {
    // The same two steps with nothing around them. Between them, untimed, the ball is pushed
    // exactly as its own update pushes it in the real frame, so that the world goes through the
    // very states the update benchmark measures; nothing else in a level touches the physics
    // during these frames.
    measureWindows(state, [](Stopwatch& watch, gx::SceneLevel& scene, gx::Player& ball) {
        b2World& world = *scene.getWorld();
        watch.start();
        world.Step(Step, VelocityIterations, PositionIterations);
        watch.stop();
        ball.update(Step);
        watch.start();
        world.Step(Step, VelocityIterations, PositionIterations);
        watch.stop();
    });
}

/// Runs the level to the middle of its measured window and points the offscreen target at the
/// view the camera set for that frame.
bool prepareDrawFrame(benchmark::State& state, sf::RenderTexture& target) {
    const int levelNumber = static_cast<int>(state.range(0));
    const char* error = nullptr;
    if (!startRun(levelNumber, &error)) {
        state.SkipWithError(error);
        return false;
    }
    driver().frames(levelRun(levelNumber).window / 2, Step);
    target.setView(driver().game().getWindow().getView());
    return true;
}

/// The drawing of one frame: what the frame loop does with the window, into the target.
void drawFrame(sf::RenderTexture& target, const gx::Scene& scene) {
    target.draw(scene, sf::RenderStates::Default);
    target.display();
}

/// The floor's frame, drawn the same way.
void drawFrame(sf::RenderTexture& target, const DrawFloor& floor) {
    floor.draw(target);
    target.display();
}

std::size_t differingPixels(const sf::Image& a, const sf::Image& b) {
    const std::size_t bytes = std::size_t(a.getSize().x) * a.getSize().y * 4;
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes; i += 4)
        count += std::memcmp(a.getPixelsPtr() + i, b.getPixelsPtr() + i, 4) != 0;
    return count;
}

/// Draws the same frame once per iteration, after a few untimed frames: shaders and buffers of
/// a software renderer come to life on first use.
template <typename Frame>
void measureDraws(benchmark::State& state, sf::RenderTexture& target, const Frame& frame) {
    for (int i = 0; i < 5; ++i)
        drawFrame(target, frame);
    std::size_t allocations = 0;
    for (auto _ : state) {
        AllocationScope scope;
        drawFrame(target, frame);
        allocations += scope.count();
    }
    reportAllocations(state, allocations);
}

void BM_LevelDraw(benchmark::State& state) {
    sf::RenderTexture& target = offscreen();
    if (prepareDrawFrame(state, target))
        measureDraws(state, target, level());
}

void BM_DrawFloor(benchmark::State& state) {
    sf::RenderTexture& target = offscreen();
    if (!prepareDrawFrame(state, target))
        return;
    const DrawFloor floor(level());
    if (!floor.getError().empty()) {
        state.SkipWithError(floor.getError().c_str());
        return;
    }

    // The floor must draw exactly the frame the level draws, or it is no floor.
    drawFrame(target, level());
    const sf::Image expected = target.getTexture().copyToImage();
    drawFrame(target, floor);
    const sf::Image actual = target.getTexture().copyToImage();
    if (const std::size_t differing = differingPixels(expected, actual)) {
        const std::string message =
            "the floor draws " + std::to_string(differing) + " pixels differently";
        state.SkipWithError(message.c_str());
        return;
    }

    measureDraws(state, target, floor);
    state.counters["drawables"] = static_cast<double>(floor.size());
}

} // namespace

// Manual time: only the parts between start and stop count, so the untimed push inside the
// floor's frame and the re-entry of the level after each window stay out of the figures.
BENCHMARK(BM_LevelUpdate)->Arg(1)->Arg(2)->UseManualTime();
BENCHMARK(BM_PhysicsFloor)->Arg(1)->Arg(2)->UseManualTime();
BENCHMARK(BM_LevelDraw)->Arg(1)->Arg(2);
BENCHMARK(BM_DrawFloor)->Arg(1)->Arg(2);

} // namespace bench
