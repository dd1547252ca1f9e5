// Steady frames of both levels, each beside its floor: the update against two bare steps of the
// same world, the draw pass against the same drawables drawn in a plain loop, and the whole frame
// in the game's window against both floors together.

#include "AllocationCounter.hpp"
#include "BenchGame.hpp"
#include "DrawFloor.hpp"
#include "Instructions.hpp"

#include "app/Game.hpp"
#include "harness/FrameDriver.hpp"
#include "objects/Player.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

/// Box2D's own listener does nothing on any contact event: the floors' worlds use one like it.
b2ContactListener bareListener;

std::string labelled(const char* benchmark, benchmark::State& state) {
    return std::string(benchmark) + "/" + std::to_string(state.range(0));
}

/// Per measured frame: the allocations outside the graphics driver (the goal), and each side.
void reportAllocations(benchmark::State& state, const AllocationCounts& counts) {
    const auto perFrame = [](std::size_t count) {
        return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["allocs_per_frame"] = perFrame(counts.outsideDriver());
    state.counters["allocs_game"] = perFrame(counts.game);
    state.counters["allocs_engines"] = perFrame(counts.engines);
    state.counters["allocs_driver"] = perFrame(counts.driver);
    state.counters["counts_malloc"] = countsCAllocators() ? 1 : 0;
}

/// The measured parts of one frame: time, instructions and heap allocations between each start
/// and stop.
class Stopwatch {
public:
    void start() {
        recorder.start();
        startTime = Clock::now();
        instructions::start();
    }
    void stop() {
        instructions::stop();
        const Clock::time_point now = Clock::now();
        recorder.stop();
        elapsed += now - startTime;
    }
    double takeSeconds() {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        elapsed = Clock::duration::zero();
        return seconds;
    }
    /// Takes what the recorder holds; outside the measured parts.
    void collectAllocations() { allocations += recorder.take(); }
    const AllocationCounts& getAllocations() const { return allocations; }

private:
    AllocationRecorder recorder;
    Clock::time_point startTime;
    Clock::duration elapsed = Clock::duration::zero();
    AllocationCounts allocations;
};

/// One benchmark iteration per frame, on a level that is entered fresh and warmed up again
/// whenever a window of frames has been measured, so that every measured frame has the ball in
/// the same stretch of its run; at each window's end the ball must be exactly where the real
/// game had it. Only what `frame` times between start and stop counts; it is told the frame's
/// place in the window. Under callgrind every finished window is one dump of `name`.
template <typename Frame>
void measureWindows(benchmark::State& state, const std::string& name, Frame frame) {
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
    instructions::discard();
    for (auto _ : state) {
        if (measured == run.window) {
            instructions::dump(name, run.window);
            watch.collectAllocations();
            if (!endRun(levelNumber, &error) || !startRun(levelNumber, &error)) {
                state.SkipWithError(error);
                break;
            }
            scene = &level();
            ball = &player();
            measured = 0;
        }
        frame(watch, *scene, *ball, measured);
        state.SetIterationTime(watch.takeSeconds());
        ++measured;
    }
    instructions::discard();
    watch.collectAllocations();
    reportAllocations(state, watch.getAllocations());
}

void BM_LevelUpdate(benchmark::State& state) {
    // The scene's update as the frame loop calls it: its own step, then the object update pass
    // with the ObjectWorld's step.
    measureWindows(state, labelled("BM_LevelUpdate", state),
                   [](Stopwatch& watch, gx::SceneLevel& scene, gx::Player&, int) {
                       watch.start();
                       scene.update(Step);
                       watch.stop();
                       // The floor reads the clock twice more for its two parts; so does this, so
                       // that both carry the same cost of timing themselves.
                       watch.start();
                       watch.stop();
                   });
}

/// The physics floor's two steps, with Box2D's default contact listener in place of the game's.
/// Between them, untimed, the ball is pushed exactly as its own update pushes it in the real
/// frame, so that the world goes through the very states the game's frame goes through. The
/// watch is left running after the second step, for whatever the caller times with it.
void bareSteps(Stopwatch& watch, b2World& world, gx::Player& ball) {
    world.SetContactListener(&bareListener);
    watch.start();
    world.Step(Step, VelocityIterations, PositionIterations);
    watch.stop();
    ball.update(Step);
    watch.start();
    world.Step(Step, VelocityIterations, PositionIterations);
}

void BM_PhysicsFloor(benchmark::State& state) {
    // The same two steps with nothing of the game around them.
    measureWindows(state, labelled("BM_PhysicsFloor", state),
                   [](Stopwatch& watch, gx::SceneLevel& scene, gx::Player& ball, int) {
                       bareSteps(watch, *scene.getWorld(), ball);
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
    {
        const UndrawnFrames undrawn;
        driver().frames(levelRun(levelNumber).window / 2, Step);
    }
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
void measureDraws(benchmark::State& state, const std::string& name, sf::RenderTexture& target,
                  const Frame& frame) {
    for (int i = 0; i < 5; ++i)
        drawFrame(target, frame);
    Stopwatch watch;
    long frames = 0;
    instructions::discard();
    for (auto _ : state) {
        watch.start();
        drawFrame(target, frame);
        watch.stop();
        ++frames;
    }
    instructions::dump(name, frames);
    watch.collectAllocations();
    reportAllocations(state, watch.getAllocations());
}

// What the CPU hands over: an offscreen target without antialiasing, whose display does not
// wait for the renderer. The whole frame, rasterising included, is BM_LevelFrame's.
void BM_LevelDrawCpu(benchmark::State& state) {
    sf::RenderTexture& target = offscreen();
    if (prepareDrawFrame(state, target))
        measureDraws(state, labelled("BM_LevelDrawCpu", state), target, level());
}

void BM_DrawFloorCpu(benchmark::State& state) {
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

    measureDraws(state, labelled("BM_DrawFloorCpu", state), target, floor);
    state.counters["drawables"] = static_cast<double>(floor.size());
}

// ---- The whole frame in the game's window --------------------------------------------------

/// The drawables and the view of every frame of a level's window, taken from real frames: what
/// the whole-frame floor draws in place of the game, frame by frame.
struct WindowFloors {
    std::vector<std::unique_ptr<DrawFloor>> floors;
    std::vector<sf::View> views;
};

std::map<int, WindowFloors> windowFloors;

const WindowFloors* floorsOf(int levelNumber, const char** error) {
    WindowFloors& frames = windowFloors[levelNumber];
    if (!frames.floors.empty())
        return &frames;
    if (!startRun(levelNumber, error))
        return nullptr;
    // The camera sets the view in its update: what the frames would draw is all there undrawn.
    const UndrawnFrames undrawn;
    for (int frame = 0; frame < levelRun(levelNumber).window; ++frame) {
        driver().frame(Step);
        frames.floors.push_back(std::make_unique<DrawFloor>(level()));
        frames.views.push_back(driver().game().getWindow().getView());
        if (!frames.floors.back()->getError().empty()) {
            *error = "a visible object of a kind the floor does not draw";
            frames.floors.clear();
            return nullptr;
        }
    }
    if (!endRun(levelNumber, error)) {
        frames.floors.clear();
        return nullptr;
    }
    return &frames;
}

/// A few real frames of a fresh level before any is timed: the renderer compiles its shaders for
/// the window's samples on first use.
void warmWindow(int levelNumber) {
    enterFreshLevel(levelNumber);
    driver().frames(5, Step);
}

void BM_LevelFrame(benchmark::State& state) {
    warmWindow(static_cast<int>(state.range(0)));
    // One frame as the frame loop runs it (events, update, draw, display into the game's window
    // with the player's context settings), then glFinish, so that the rasterising is inside.
    measureWindows(state, labelled("BM_LevelFrame", state),
                   [](Stopwatch& watch, gx::SceneLevel&, gx::Player&, int) {
                       watch.start();
                       driver().frame(Step);
                       glFinish();
                       watch.stop();
                       watch.start();
                       watch.stop();
                   });
}

void BM_FrameFloor(benchmark::State& state) {
    // Bare Box2D and bare SFML: the two steps of BM_PhysicsFloor, then the drawables the real
    // frame drew at this point of the window, through its view, into the same window, shown and
    // finished the same way.
    warmWindow(static_cast<int>(state.range(0)));
    const char* error = nullptr;
    const WindowFloors* floors = floorsOf(static_cast<int>(state.range(0)), &error);
    if (!floors) {
        state.SkipWithError(error);
        return;
    }
    sf::RenderWindow& window = driver().game().getWindow();
    measureWindows(state, labelled("BM_FrameFloor", state),
                   [&](Stopwatch& watch, gx::SceneLevel& scene, gx::Player& ball, int frame) {
                       const auto index = static_cast<std::size_t>(frame);
                       window.setView(floors->views[index]);
                       bareSteps(watch, *scene.getWorld(), ball);
                       floors->floors[index]->draw(window);
                       window.display();
                       glFinish();
                       watch.stop();
                   });
}

} // namespace

// Manual time: only the parts between start and stop count, so the untimed push inside the
// floor's frame and the re-entry of the level after each window stay out of the figures.
BENCHMARK(BM_LevelUpdate)->Arg(1)->Arg(2)->UseManualTime();
BENCHMARK(BM_PhysicsFloor)->Arg(1)->Arg(2)->UseManualTime();
BENCHMARK(BM_LevelDrawCpu)->Arg(1)->Arg(2);
BENCHMARK(BM_DrawFloorCpu)->Arg(1)->Arg(2);
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameFloor)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace bench
