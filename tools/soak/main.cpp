// zorvane-soak --frames N --seed S [--replays DIR]
//
// Runs the real game headless (FrameDriver, dt 1/60, no frame limit) for N frames from a fresh
// Level 1, with seeded random input over every default binding and the window events a desktop
// sends. Between random stretches it plays the autopilot's recorded replays (DIR, by default
// ../tests/replays), so that both levels, their exits and the
// level cycle get exercised too. After every frame it checks the game's invariants (see
// Invariants.hpp) and, after every scene switch, that the new level is exactly as freshly built.
// Prints
//
//     soak: N frames, R restarts, L level switches, F invariant failures
//     replays: K found, P played, E reached their level's exit, C cut short by the frame budget,
//              U did not
//
// (on one line; E + C + U = P) and exits 0 only if F is 0; a replay that reaches no exit before
// the run's end counts as a failure, with the frame it drifted at if its checks tell. A replay file
// that does not read, or a replays folder that is missing or holds none, ends it with status 2
// before it starts. The replays are played only where this build's Box2D computes as the one the
// committed replays were recorded on (harness/fingerprint/); elsewhere they cannot reach their
// exits, and a line says that they are skipped and why. Run it from a build folder (the textures
// are read from ../Assets) on an X display.

#include "soak/RandomInput.hpp"
#include "soak/Replays.hpp"

#include "app/Game.hpp"
#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"
#include "harness/DisplayConnection.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/Invariants.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/fingerprint/Box2dFingerprint.hpp"
#include "levels/LevelRegistry.hpp"
#include "scene/SceneLevel.hpp"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace gx::soak {
namespace {

struct Options {
    long long frames = 0;
    std::uint32_t seed = 0;
    std::string replays = std::string("../tests/") + harness::ReplayFolder;
};

const char* const Usage =
    "usage: zorvane-soak --frames N --seed S [--replays DIR]\n"
    "Runs the real game on seeded random input and the autopilot's replays for N frames,\n"
    "checking its invariants after every frame.\n"
    "  --frames   frames to run, at 60 per second of game time\n"
    "  --seed     seed of the random input\n"
    "  --replays  folder of level1.txt, level2.txt (default ../tests/replays)\n"
    "Exits 0 when no invariant failed, 1 when one did or there is no display it can play on,\n"
    "2 for a wrong argument, or a replays folder that is missing, holds no replay or holds\n"
    "one that does not read.\n";

/// A trillion frames is five centuries of game time: any real run fits.
constexpr long long MaxFrames = 1'000'000'000'000;

/// The options, or the status to exit with at once (after --help or a bad argument).
std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options options;
    cli::CommandLine line("zorvane-soak", Usage);
    line.number("frames", options.frames, 0, MaxFrames)
        .required("frames")
        .number("seed", options.seed)
        .required("seed")
        .text("replays", options.replays);
    if (const auto status = line.parse(argc, argv))
        return *status;
    return options;
}

/// Details of the first failures go to the error stream; after that they are only counted.
constexpr long long ReportedFailures = 20;
/// Runs this long tell how far they have got, every tenth of the way.
constexpr long long LongRun = 20000;

class Soak {
public:
    /// `found` counts the replays read, `givenReplays` those to play (none where they are skipped).
    Soak(const Options& givenOptions, std::vector<LevelReplay> givenReplays, std::size_t found)
        : options(givenOptions), input(givenOptions.seed), replays(std::move(givenReplays)),
          replaysFound(found) {
        game().setScene(makeLevel(game(), 1));
        checkFrame(true);
    }

    void run() {
        // The game starts in a fresh Level 1. Its replay, if there is one, comes first, and the
        // next level's straight after, once round the cycle, so that even a short run goes
        // through every exit.
        const LevelReplay* opening = replayFor(levelNumber(game().getScene()));
        for (int played = 0; opening && played < 2 && !done(); ++played) {
            playReplay(*opening);
            opening = replayForPending();
        }
        while (!done()) {
            // The level cycle: a finished replay leaves the next level pending, and often its
            // replay follows straight on.
            if (const LevelReplay* next = replayForPending(); next && input.chance() < 0.6) {
                playReplay(*next);
                continue;
            }
            randomStretch();
            if (!replays.empty() && input.chance() < 0.5)
                requestFreshLevel();
        }
    }

    void report() const {
        std::printf("soak: %lld frames, %lld restarts, %lld level switches, %lld invariant "
                    "failures\n",
                    frames, restarts, levelSwitches, failures);
        std::printf("replays: %zu found, %lld played, %lld reached their level's exit, %lld cut "
                    "short by the frame budget, %lld did not\n",
                    replaysFound, replaysPlayed, replaysFinished, replaysCut, replaysUnfinished);
    }

    bool passed() const { return failures == 0; }

private:
    Game& game() { return driver.game(); }
    bool done() const { return aborted || frames >= options.frames; }

    void randomStretch() {
        const long long end = frames + 300 + static_cast<long long>(input.chance() * 1500.0);
        while (frames < end && !done()) {
            input.nextFrame(driver);
            frame();
        }
    }

    /// A reset with nothing held, so that the next frame starts a level as a replay expects.
    void requestFreshLevel() {
        if (done())
            return;
        input.releaseAll(driver);
        driver.pressKey(sf::Keyboard::Key::R);
        driver.releaseKey(sf::Keyboard::Key::R);
        frame();
    }

    /// The replay for the level that the next frame switches to, if there is one.
    const LevelReplay* replayForPending() {
        return replayFor(levelNumber(game().getPendingScene()));
    }

    const LevelReplay* replayFor(int level) const {
        for (const LevelReplay& replay : replays)
            if (replay.level == level)
                return &replay;
        return nullptr;
    }

    /// Plays a replay from its first frame, the next one, until its level ends one way or the
    /// other: at its exit (a level switch is pending), by a restart, or after its time is up.
    void playReplay(const LevelReplay& replay) {
        ++replaysPlayed;
        // A level's replay starts with nothing held: neither what the random input holds nor
        // what the replay before held at its exit.
        input.releaseAll(driver);
        harness::LevelWatch watch(game());
        try {
            const harness::LevelRun run = harness::playReplay(
                driver, replay.moves, watch, [this](int, harness::Outcome outcome) {
                    afterFrame();
                    return !done() && outcome != harness::Outcome::Died;
                });
            if (run.outcome == harness::Outcome::Finished) {
                ++replaysFinished;
            } else if (frames >= options.frames) {
                ++replaysCut;
            } else {
                // Only the soak's own end may cut a replay short: one that reaches no exit
                // would silently lose the level switches it is played for.
                ++replaysUnfinished;
                fail("the replay of level " + std::to_string(replay.level) + " reached no exit" +
                     (run.driftFrame >= 0 ? " (it drifted at frame " +
                                                std::to_string(run.driftFrame) + " on this build)"
                                          : std::string()));
            }
        } catch (const std::exception& error) {
            ++replaysUnfinished;
            frameThrew(error);
        }
    }

    void frame() {
        try {
            driver.frame(harness::FrameDriver::DefaultStep);
        } catch (const std::exception& error) {
            frameThrew(error);
            return;
        }
        afterFrame();
    }

    void frameThrew(const std::exception& error) {
        fail(std::string("the frame threw: ") + error.what());
        // A frame cut short leaves the game in no state worth checking further.
        aborted = true;
    }

    /// Counts the frame just run and checks the game after it.
    void afterFrame() {
        ++frames;
        if (options.frames >= LongRun && frames % (options.frames / 10) == 0)
            std::fprintf(stderr, "soak: %lld of %lld frames, %lld invariant failures so far\n",
                         frames, options.frames, failures);
        const Scene* now = game().getScene();
        const bool switched = now != lastScene;
        if (switched) {
            if (levelNumber(now) != 0 && levelNumber(now) == lastLevel)
                ++restarts;
            else
                ++levelSwitches;
        }
        checkFrame(switched);
    }

    void checkFrame(bool switched) {
        lastScene = game().getScene();
        lastLevel = levelNumber(lastScene);
        for (const std::string& failure : checks.afterFrame(game(), switched))
            fail(failure);
    }

    void fail(const std::string& what) {
        if (++failures <= ReportedFailures)
            std::fprintf(stderr, "frame %lld: %s\n", frames, what.c_str());
    }

    const Options options;
    harness::FrameDriver driver;
    RandomInput input;
    harness::FrameChecks checks;
    /// The scene the last check saw, only ever compared (it may be gone), and its level.
    const Scene* lastScene = nullptr;
    int lastLevel = 0;
    std::vector<LevelReplay> replays;
    std::size_t replaysFound = 0;
    long long frames = 0;
    bool aborted = false;
    long long restarts = 0;
    long long levelSwitches = 0;
    long long failures = 0;
    long long replaysPlayed = 0;
    long long replaysFinished = 0;
    long long replaysCut = 0;
    long long replaysUnfinished = 0;
};

} // namespace
} // namespace gx::soak

int main(int argc, char** argv) {
    const auto parsed = gx::soak::parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const auto* options = &std::get<gx::soak::Options>(parsed);
    // Held to the end, so the virtual display never resets under the game's windows.
    const gx::harness::DisplayConnection display;
    if (const auto problem = display.problem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return gx::cli::NoDisplay;
    }
    std::vector<gx::soak::LevelReplay> replays;
    try {
        replays = gx::soak::loadReplays(options->replays);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "zorvane-soak: %s\n", error.what());
        return gx::cli::BadUsage;
    }
    const std::size_t found = replays.size();
    try {
        if (!replays.empty() && !gx::harness::replaysPlayExactly()) {
            std::printf("zorvane-soak: the replays are skipped (%zu found): %s\n", replays.size(),
                        gx::harness::thisPhysicsBuild().whyNotExact().c_str());
            replays.clear();
        }
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "zorvane-soak: %s\n", error.what());
        return gx::cli::Failed;
    }
    bool passed = false;
    {
        gx::soak::Soak soak(*options, std::move(replays), found);
        soak.run();
        soak.report();
        passed = soak.passed();
    }
    return passed ? gx::cli::Success : gx::cli::Failed;
}
