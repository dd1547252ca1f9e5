// Proof of play: the committed replays (tests/replays) complete both levels in the real game at
// the fixed step, through nothing but key events of the default bindings. Every build plays them
// to the bit where its Box2D computes as the recording's (the same fingerprint, the Linux and the
// Windows build alike), so a replay that drifts fails here at once: a change to the game's
// physics or objects. Only where the fingerprint differs (Box2D with fused multiply-adds: the
// FMA build, Debian's arm64 build) is a drifted level proved by the route search.
//
// When a change to physics or objects breaks a replay on purpose, search the levels again
// (zorvane-search --record ../tests/replays/level{level}.txt) and judge the change on whether
// the levels stay completable, not on the old replay.

#include "cli/Quote.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"
#include "harness/proof/ProveLevel.hpp"
#include "harness/proof/Trials.hpp"
#include "levels/LevelRegistry.hpp"
#include "objects/ColoredKey.hpp"
#include "scene/SceneLevel.hpp"
#include "support/ExactPlay.hpp"
#include "support/ProveLevel.hpp"
#include "support/TimeFactor.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace gx::harness {
namespace {

struct LevelCase {
    int level;
    int keys;
    int nextLevel;
};

// The whole cycle of the game: level 1 leads to level 2, which leads back to a fresh level 1.
const LevelCase cycle[] = {
    {1, 5, 2},
    {2, 5, 1},
};

TEST(ProofOfPlay, TheReplaysCompleteEachLevelAndLeadToTheNext) {
    // The search a drifted level falls back to, on another build of the physics only: its
    // workers and budget are those the drift test proves it with. Forked before this process
    // opens its first window (see TrialPool).
    std::unique_ptr<proof::TrialPool> pool;
    if (!proof::replaysPlayExactly())
        pool = std::make_unique<proof::TrialPool>(test::FallbackWorkers);
    harness::FrameDriver driver;
    Game& game = driver.game();
    game.setScene(makeLevel(game, 1));

    for (const LevelCase& level : cycle) {
        SCOPED_TRACE("level " + std::to_string(level.level));
        const Replay replay = test::committedReplay(level.level);
        ASSERT_GE(replay.endFrame, 0) << "the replay does not say where the level ends";
        ASSERT_FALSE(replay.checks.empty()) << "the replay has no checks to tell drift by";
        const proof::LevelProof proof = proof::proveLevel(
            driver, pool.get(), level.level, replay, test::proofBudget(), std::cout, std::cout);
        if (proof::replaysPlayExactly()) {
            ASSERT_LT(proof.replayRun.driftFrame, 0)
                << "the replay left its recorded path: the game's physics or objects changed";
        } else {
            // Else the fingerprint, not the physics, changed, and every test of exact play would
            // be skipped for nothing.
            EXPECT_GE(proof.replayRun.driftFrame, 0)
                << "the replay plays to the bit, yet this build's Box2D fingerprint differs from "
                   "the recorded one: the fingerprint's world changed without recording it again";
        }

        // Counted when the level became current, which for all but the first is in the first
        // frame of its replay.
        EXPECT_EQ(proof.keysAtStart, level.keys);
        ASSERT_EQ(proof.run.outcome, Outcome::Finished) << "the exit was not reached";
        // Deterministic at a fixed step: the exit is reached in the very frame it was recorded
        // (or, on another build of the physics, found), and every check agrees.
        EXPECT_EQ(proof.run.frames - 1,
                  proof.searched ? proof.fallback.found.endFrame : replay.endFrame);
        if (!proof.searched) {
            EXPECT_EQ(proof.run.checks, replay.checks);
        }
        EXPECT_EQ(proof.pickups.size(), static_cast<std::size_t>(level.keys));
        EXPECT_EQ(proof.keysLeftAtFinish, 0);
        EXPECT_EQ(proof.closedDoorsAtFinish, 0) << "a door stayed shut with its colour collected";

        // The exit's switch happens at the start of the next frame, which is the first frame of
        // the next level and of its replay.
        EXPECT_EQ(levelNumber(game.getPendingScene()), level.nextLevel);
    }
    // The next level starts fresh: every key in place.
    driver.frame();
    EXPECT_EQ(levelNumber(game.getScene()), 1);
    EXPECT_EQ(objectsOf<ColoredKey>(game).size(), 5u);
}

/// How a replay of level 1 plays on this build from a fresh level.
LevelRun playLevel1(const Replay& replay) {
    harness::FrameDriver driver;
    driver.setPresenting(false);
    driver.game().setScene(makeLevel(driver.game(), 1));
    LevelWatch watch(driver.game());
    return playReplay(driver, replay, watch);
}

/// Where a replay whose check at `changed` was altered tells that it drifted: there, or where
/// this build already drifted from the recording before it (`asRecorded`, -1 when it never does).
int expectedDrift(int asRecorded, int changed) {
    return asRecorded >= 0 && asRecorded < changed ? asRecorded : changed;
}

TEST(ProofOfPlay, ChecksTellTheFirstFrameThatLeftTheRecordedPath) {
    Replay replay = test::committedReplay(1);
    ASSERT_GE(replay.checks.size(), 3u);
    // This build may differ from the recording's by itself (another compiler or library); the
    // drift it tells is taken from its own run, not assumed.
    const LevelRun asRecorded = playLevel1(replay);
    if (proof::replaysPlayExactly()) {
        EXPECT_LT(asRecorded.driftFrame, 0) << "this build plays the replays to the bit";
    }
    // A recording whose third check this build does not reproduce.
    replay.checks[2].sum ^= 1;
    const LevelRun run = playLevel1(replay);
    EXPECT_EQ(run.driftFrame, expectedDrift(asRecorded.driftFrame, replay.checks[2].frame));
    // What was played is recorded afresh, whatever the replay's checks say: this build's own.
    EXPECT_EQ(run.checks, asRecorded.checks);
    if (asRecorded.driftFrame < 0) {
        replay.checks[2].sum ^= 1;
        EXPECT_EQ(
            std::vector<ReplayCheck>(run.checks.begin(),
                                     run.checks.begin() + static_cast<long>(replay.checks.size())),
            replay.checks);
    }
}

// --- The replay format ---------------------------------------------------------------------

TEST(ReplayFile, ReadsWhatWasWrittenAndSkipsComments) {
    Replay replay;
    replay.events = {{0, true, sf::Keyboard::Key::D},
                     {41, true, sf::Keyboard::Key::W},
                     {41, false, sf::Keyboard::Key::W},
                     {90, false, sf::Keyboard::Key::D}};
    // Leading zeros and the top bit of a checksum survive the text.
    replay.checks = {{0, 0x1ull}, {60, 0xfedcba9876543210ull}, {120, 0}};
    replay.endFrame = MaxReplayFrame;
    std::stringstream text;
    writeReplay(text, replay, "two lines\nof comment");
    EXPECT_NE(text.str().find("\n0 check 0000000000000001\n41 press W"), std::string::npos)
        << text.str();

    const Replay read = readReplay(text);
    EXPECT_EQ(read.events, replay.events);
    EXPECT_EQ(read.checks, replay.checks);
    EXPECT_EQ(read.endFrame, MaxReplayFrame);
}

TEST(ReplayFile, ReadsReplaysWithoutChecks) {
    std::istringstream in("# before checks were recorded\n0 press D\n30 release D\n30 end\n");
    const Replay read = readReplay(in);
    EXPECT_EQ(read.events.size(), 2u);
    EXPECT_TRUE(read.checks.empty());
    EXPECT_EQ(read.endFrame, 30);
}

TEST(ReplayFile, ReadsAFileEditedOnWindows) {
    // A byte order mark before the first line and CR LF line ends, as Windows editors write.
    std::istringstream in("\xEF\xBB\xBF"
                          "0 press D\r\n# a comment\r\n30 release D\r\n\r\n30 end\r\n");
    const Replay read = readReplay(in);
    EXPECT_EQ(read.events, (std::vector<ReplayEvent>{{0, true, sf::Keyboard::Key::D},
                                                     {30, false, sf::Keyboard::Key::D}}));
    EXPECT_EQ(read.endFrame, 30);
}

struct BrokenReplay {
    std::string text;
    /// The start of the one line of the error: the name, and the line where there is one.
    const char* where;
    const char* why;
};

const BrokenReplay brokenReplays[] = {
    {"5 press Space", "r.txt:1: ", "not a key"},
    {"5 hold D", "r.txt:1: ", "not '<frame>"},
    {"-1 press D", "r.txt:1: ", "not a number from 0"},
    {"9 press D\n5 release D", "r.txt:2: ", "out of order"},
    {"5 press D extra", "r.txt:1: ", "not '<frame>"},
    {"press D", "r.txt:1: ", "not '<frame>"},
    {"5 press", "r.txt:1: ", "not '<frame>"},
    {"5", "r.txt:1: ", "not '<frame>"},
    // Beyond the last frame, where counting the frames played after the end would overflow.
    {"# a comment\n2147483647 end", "r.txt:2: ", "not a number from 0 to 1000000"},
    {"1000001 end", "r.txt:1: ", "not a number from 0"},
    {"99999999999999999999 press D", "r.txt:1: ", "not a number from 0"},
    {"1e3 end", "r.txt:1: ", "not a number from 0"},
    {"+5 end", "r.txt:1: ", "not a number from 0"},
    {"five press D", "r.txt:1: ", "not a number from 0"},
    {"0 check 12345", "r.txt:1: ", "16 hexadecimal digits"},
    {"0 check 000000000000000g", "r.txt:1: ", "16 hexadecimal digits"},
    {"60 check 0000000000000001\n0 check 0000000000000001", "r.txt:2: ", "out of order"},
    {"5 end\n6 end", "r.txt:2: ", "a second end"},
    {"", "r.txt: ", "holds no replay"},
    {"# only a comment\n\n", "r.txt: ", "holds no replay"},
    // Bounded: a line beyond the limit is refused before the rest of it is read.
    {"# " + std::string(MaxReplayLine, 'x'), "r.txt:1: ", "a line longer than 256 characters"},
    {"0 press D\n" + std::string(20u << 20, '0'), "r.txt:2: ", "a line longer than"},
    {[] {
         std::string lines;
         while (lines.size() <= MaxReplayBytes)
             lines += "# a comment line\n";
         return lines + "0 end\n";
     }(),
     "r.txt:", "longer than 16777216 bytes"},
    // Bytes a terminal would act on are escaped where the line is quoted.
    {std::string("5 press\0 D", 10), "r.txt:1: ", "not '<frame>"},
    {"\x1b[2J5 hold D", "r.txt:1: ", "\\x1b[2J5 hold D"},
    {"5 press \xff\xfe", "r.txt:1: ", "5 press \\xff\\xfe"},
    // A mark of order anywhere but at the start is not one.
    {"0 press D\n\xEF\xBB\xBF"
     "5 end",
     "r.txt:2: ", "\\xef\\xbb\\xbf5 end"},
};

TEST(ReplayFile, RefusesLinesItCannotPlay) {
    for (const BrokenReplay& broken : brokenReplays) {
        SCOPED_TRACE(cli::printable(broken.text));
        std::istringstream in(broken.text);
        try {
            readReplay(in, "r.txt");
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(broken.where, 0), 0u) << message;
            EXPECT_NE(message.find(broken.why), std::string::npos) << message;
            // One short line of printable text, whatever the input held.
            EXPECT_LE(message.size(), 250u) << message.substr(0, 300);
            for (const char c : message)
                ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "unprintable byte in: " << message;
        }
    }
    // A stream that fails, as one opened on a folder does.
    const auto folder = test::testsFolder() / ReplayFolder;
    std::ifstream in(folder);
    EXPECT_THROW(readReplay(in, "folder"), std::runtime_error);
}

// The tools are run through popen and a POSIX shell, as the Linux build's programs: these cases
// are left out of the Windows build, whose suite runs the tools under wine itself (soak, prove).
#ifndef _WIN32
// --- The tool: one line and status 2 for a replay it cannot play ---------------------------

struct ToolRun {
    int status;
    std::string output;
};

ToolRun runTool(const std::string& command) {
    ToolRun result{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        result.output += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TEST(ProveTool, ReplaysItCannotPlayGiveOneLineAndStatusTwo) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zorvane-replay-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "a-folder");
    const struct {
        const char* name;
        const char* text; // null: not written
        const char* said;
    } cases[] = {
        {"overflow.txt", "0 press D\n2147483647 end\n", "overflow.txt:2: the frame is not"},
        {"negative.txt", "-5 press D\n", "negative.txt:1: the frame is not"},
        {"words.txt", "0 press D\nsoon end\n", "words.txt:2: the frame is not"},
        {"empty.txt", "", "empty.txt: holds no replay"},
        {"missing.txt", nullptr, "missing.txt: cannot be read: No such file"},
        {"a-folder", nullptr, "a-folder: is a folder, not a replay file"},
        // Refused before opening, which for a FIFO would wait for a writer for ever, and
        // before reading a device that never ends.
        {"a-fifo", nullptr, "a-fifo: is a FIFO, not a replay file"},
        {"/dev/zero", nullptr, "/dev/zero: is a device, not a replay file"},
        {"long.txt", "0 press D\n5 release D\n", "long.txt:3: a line longer than 256"},
        // As saved on Windows: still a replay, which its first line's frame shows.
        {"windows.txt",
         "\xEF\xBB\xBF"
         "0 press D\r\n2147483647 end\r\n",
         "windows.txt:2: the frame"},
    };
    ASSERT_EQ(::mkfifo((folder / "a-fifo").c_str(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / c.name;
        if (c.text)
            std::ofstream(path) << c.text;
        if (std::string(c.name) == "long.txt")
            std::ofstream(path, std::ios::app) << std::string(10u << 20, 'x') << '\n';
        // A hang would be this fault: the time limit only keeps it from stalling the suite.
        const ToolRun run =
            runTool("timeout " + std::to_string(test::scaledSeconds(20)) +
                    " " ZORVANE_PROVE " --level 1 --replay " + path.string() + " 2>&1");
        EXPECT_EQ(run.status, 2) << run.output;
        const std::string expected = "zorvane-prove: " + (folder / c.said).string();
        EXPECT_EQ(run.output.rfind(expected, 0), 0u) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1)
            << run.output.substr(0, 300);
        EXPECT_LE(run.output.size(), 300u) << run.output.substr(0, 300);
    }
    std::filesystem::remove_all(folder);
}

// A file a tool was asked to write and could not is said in one line and fails the run, even
// when the levels were completed: what was found would be lost behind a status of success.
TEST(ProveTool, FilesItCannotWriteGiveOneLineAndStatusThree) {
    // Under a plain file nothing can be made, not even by root.
    const auto file = std::filesystem::temp_directory_path() /
                      ("zorvane-unwritable-" + std::to_string(::getpid()));
    std::ofstream(file) << "a file, not a folder\n";
    const std::string nowhere = file.string() + "/";
    const ToolRun run = runTool(ZORVANE_PROVE " --level 1 --replay " +
                                replayFileOf(test::testsFolder() / ReplayFolder, 1).string() +
                                " --record " + nowhere + "out.file 2>&1");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("zorvane-prove: cannot write " + nowhere + "out.file\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("level 1 completed"), std::string::npos) << run.output;
    // The route search's replay and map: a search of minutes would be lost behind status 0.
    const ToolRun search = runTool(ZORVANE_SEARCH " --level 1 --jobs 2 --record " + nowhere +
                                   "level1.txt --map " + nowhere + "map.png 2>&1");
    // On the physics the replays were recorded on, the search's default seed and budget
    // complete level 1, so only the files fail the run (3); on another build of the physics
    // (FMA) it need not complete (1). Either way the files are said and the run fails.
    if (proof::replaysPlayExactly()) {
        EXPECT_EQ(search.status, 3) << search.output;
        EXPECT_NE(search.output.find("level 1 completed"), std::string::npos) << search.output;
    } else {
        EXPECT_NE(search.status, 0) << search.output;
    }
    for (const char* name : {"level1.txt", "map.png"})
        EXPECT_NE(search.output.find("zorvane-search: cannot write " + nowhere + name + "\n"),
                  std::string::npos)
            << search.output;
#ifdef ZORVANE_WALKTHROUGH
    // The pictures' folders: the first one the tool cannot make ends the run.
    for (const std::string job : {"maps", "frames"}) {
        SCOPED_TRACE(job);
        const ToolRun pictures =
            runTool(ZORVANE_WALKTHROUGH " " + job + " " + nowhere + " --level 1 2>&1");
        EXPECT_EQ(pictures.status, 3) << pictures.output;
        EXPECT_NE(pictures.output.find("zorvane-walkthrough: cannot write " + nowhere),
                  std::string::npos)
            << pictures.output;
    }
#endif
    std::filesystem::remove(file);
}

/// The soak's replay counts, read from its summary line (all -1 when there is none).
struct SoakReplays {
    int found = -1, played = -1, finished = -1, cut = -1, unfinished = -1;
};

SoakReplays soakReplays(const std::string& output) {
    SoakReplays counts;
    const std::size_t line = output.find("replays: ");
    if (line != std::string::npos)
        std::sscanf(output.c_str() + line,
                    "replays: %d found, %d played, %d reached their level's exit, %d cut short by "
                    "the frame budget, %d did not",
                    &counts.found, &counts.played, &counts.finished, &counts.cut,
                    &counts.unfinished);
    return counts;
}

/// A fresh folder for a soak's replays, removed at the end of the test.
struct SoakFolder : public ::testing::Test {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zorvane-soak-test-" + std::to_string(::getpid()));
    const std::string soak = std::string(ZORVANE_SOAK) + " --seed 1 --replays " + folder.string();
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

// The soak plays the replays it finds for their level switches: one that reaches no exit
// before the run's end fails it, with where it drifted. It plays them only where they play
// exactly, and so does this.
TEST_F(SoakFolder, FailsOnAReplayThatReachesNoExit) {
    ZORVANE_SKIP_UNLESS_EXACT_PLAY();
    Replay drifted = test::committedReplay(1);
    drifted.checks.at(1).sum ^= 1;
    // Cut short, so that it cannot reach the exit: it ends 600 frames after frame 60.
    drifted.events.resize(2);
    drifted.checks.resize(2);
    drifted.endFrame = drifted.checks.back().frame;
    std::ofstream(folder / "level1.txt") << [&] {
        std::ostringstream text;
        writeReplay(text, drifted, "cut short");
        return text.str();
    }();
    ToolRun run = runTool(soak + " --frames 800 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    // Where this build drifts by itself before the altered check, the soak tells that frame.
    const int drift =
        expectedDrift(playLevel1(test::committedReplay(1)).driftFrame, drifted.checks.back().frame);
    EXPECT_NE(run.output.find("the replay of level 1 reached no exit (it drifted at frame " +
                              std::to_string(drift) + " on this build)"),
              std::string::npos)
        << run.output;
    SoakReplays counts = soakReplays(run.output);
    EXPECT_EQ(counts.finished, 0) << run.output;
    EXPECT_GE(counts.unfinished, 1) << run.output;
    EXPECT_EQ(counts.finished + counts.cut + counts.unfinished, counts.played) << run.output;
    // The frame budget ends the run in the middle of the replay: not the replay's fault, and
    // counted as what it is.
    run = runTool(soak + " --frames 100 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    counts = soakReplays(run.output);
    EXPECT_EQ(counts.played, 1) << run.output;
    EXPECT_EQ(counts.cut, 1) << run.output;
    EXPECT_EQ(counts.finished + counts.unfinished, 0) << run.output;
}

// Where the replays cannot play exactly, the soak says so, and soaks on random input alone.
TEST_F(SoakFolder, SaysWhyItSkipsReplaysThatCannotPlayExactly) {
    std::filesystem::copy_file(replayFileOf(test::testsFolder() / ReplayFolder, 1),
                               folder / "level1.txt");
    const ToolRun run = runTool(soak + " --frames 100 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    const SoakReplays counts = soakReplays(run.output);
    const bool skipped =
        run.output.find("zorvane-soak: the replays are skipped (1 found): this build's "
                        "Box2D computes differently") != std::string::npos;
    EXPECT_EQ(skipped, !harness::replaysPlayExactly()) << run.output;
    EXPECT_EQ(counts.found, 1) << run.output;
    EXPECT_EQ(counts.played, skipped ? 0 : 1) << run.output;
}

// A replays folder that is missing, holds none or holds one that does not read stops the soak
// at once, on any build.
TEST_F(SoakFolder, StopsOnReplaysThatDoNotRead) {
    ToolRun run;
    // Replays asked for that are not there, or not a folder of them: an error, not a soak of
    // random input alone that passes.
    const auto empty = folder / "empty";
    std::filesystem::create_directories(empty);
    ASSERT_EQ(::mkfifo((folder / "a-fifo").c_str(), 0600), 0);
    const struct {
        std::filesystem::path replays;
        std::string said;
    } missing[] = {
        {empty, empty.string() + ": holds no replay (level1.txt to level2.txt)"},
        {folder / "nowhere", (folder / "nowhere").string() + ": no such folder of replays"},
        {folder / "a-fifo", (folder / "a-fifo").string() + ": is not a folder of replays"},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.replays.string());
        run = runTool("timeout " + std::to_string(test::scaledSeconds(20)) +
                      " " ZORVANE_SOAK " --seed 1 --frames 100 --replays " + c.replays.string() +
                      " 2>&1");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, "zorvane-soak: " + c.said + "\n");
    }
    // A FIFO in place of a level's replay is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((empty / "level1.txt").c_str(), 0600), 0);
    run = runTool("timeout " + std::to_string(test::scaledSeconds(20)) +
                  " " ZORVANE_SOAK " --seed 1 --frames 100 --replays " + empty.string() + " 2>&1");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "zorvane-soak: " + (empty / "level1.txt").string() +
                              ": is a FIFO, not a replay file\n");

    std::ofstream(folder / "level2.txt") << "0 press D\n2147483647 end\n";
    run = runTool(soak + " --frames 100 2>&1");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "zorvane-soak: " + (folder / "level2.txt").string() +
                              ":2: the frame is not a number from 0 to 1000000: 2147483647 end\n");
}
#endif

} // namespace
} // namespace gx::harness
