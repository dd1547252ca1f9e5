// Proof of play: the committed replays of the autopilot (tools/autoplay) complete both levels
// in the real game at the fixed step, through nothing but key events of the default bindings.
//
// When a change to physics or objects breaks a replay, this fails: rerun the autopilot's search
// (zorvane-autoplay --search --record ../tests/replays/level{level}.txt) and judge the change on
// whether the levels stay completable, not on the old replay.

#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/ColoredKey.hpp"
#include "scene/SceneLevel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gx::harness {
namespace {

Replay loadReplay(const std::string& name) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "replays" / name;
    std::ifstream in(path);
    if (!in)
        ADD_FAILURE() << "cannot read " << path;
    return readReplay(in);
}

struct LevelCase {
    const char* replay;
    int keys;
    int nextLevel;
};

// The whole cycle of the game: level 1 leads to level 2, which leads back to a fresh level 1.
const LevelCase cycle[] = {
    {"level1.txt", 5, 2},
    {"level2.txt", 5, 1},
};

TEST(ProofOfPlay, TheReplaysCompleteEachLevelAndLeadToTheNext) {
    FrameDriver driver;
    Game& game = driver.game();
    game.setScene(makeLevel(game, 1));

    for (const LevelCase& level : cycle) {
        SCOPED_TRACE(level.replay);
        const Replay replay = loadReplay(level.replay);
        ASSERT_GE(replay.endFrame, 0) << "the replay does not say where the level ends";
        LevelWatch watch(game);
        const LevelRun run = playReplay(driver, replay, watch);

        // Counted when the level became current, which for all but the first is in the first
        // frame of its replay.
        EXPECT_EQ(watch.keysAtStart, level.keys);

        ASSERT_EQ(run.outcome, Outcome::Finished) << "the exit was not reached";
        // Deterministic at a fixed step: the exit is reached in the very frame it was recorded.
        EXPECT_EQ(run.frames - 1, replay.endFrame);
        EXPECT_EQ(watch.pickups.size(), static_cast<std::size_t>(level.keys));
        EXPECT_EQ(watch.keysLeftAtFinish, 0);
        EXPECT_EQ(watch.closedDoorsAtFinish, 0) << "a door stayed shut with its colour collected";

        // The exit's switch happens at the start of the next frame, which is the first frame of
        // the next level and of its replay.
        EXPECT_EQ(levelNumber(game.getPendingScene()), level.nextLevel);
    }
    // The next level starts fresh: every key in place.
    driver.frame();
    EXPECT_EQ(levelNumber(game.getScene()), 1);
    EXPECT_EQ(objectsOf<ColoredKey>(game).size(), 5u);
}

// --- The replay format ---------------------------------------------------------------------

TEST(ReplayFile, ReadsWhatWasWrittenAndSkipsComments) {
    Replay replay;
    replay.events = {{0, true, sf::Keyboard::D},
                     {41, true, sf::Keyboard::W},
                     {41, false, sf::Keyboard::W},
                     {90, false, sf::Keyboard::D}};
    replay.endFrame = 120;
    std::stringstream text;
    writeReplay(text, replay, "two lines\nof comment");

    const Replay read = readReplay(text);
    EXPECT_EQ(read.events, replay.events);
    EXPECT_EQ(read.endFrame, 120);
}

TEST(ReplayFile, RefusesLinesItCannotPlay) {
    const char* const broken[] = {
        "5 press Space",          // not a key the autopilot plays with
        "5 hold D",               // neither press nor release
        "-1 press D",             // before the level's first frame
        "9 press D\n5 release D", // frames out of order
        "5 press D extra",        // trailing words
        "press D",                // no frame
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        EXPECT_THROW(readReplay(in), std::runtime_error);
    }
}

} // namespace
} // namespace gx::harness
