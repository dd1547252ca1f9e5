// zorvane-prove: plays the committed replays through the game's own input, as a person would
// with the keyboard, and proves that each level can be completed. See docs/development.md,
// "Proof of play".

#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"
#include "harness/proof/ProveLevel.hpp"
#include "play/PlayLevels.hpp"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gx::play {
namespace {

const char* const Tool = "zorvane-prove";

const char* const UsageText =
    "usage: zorvane-prove [--level N|both] [--replay FILE] [--record FILE] [--watch]\n"
    "                     [--seed S] [--jobs N] [--trials T]\n"
    "Plays the committed replays through the game's own input and prints one line per level.\n"
    "  --level   which level to play (default: both, in the order of play, and back to the first)\n"
    "  --replay  the replay to play (default: ../tests/replays/level{level}.txt)\n"
    "  --record  write what was played, with this build's checks, as a replay\n"
    "  --watch   play at 60 frames per second in a visible window\n"
    "In file names, {level} stands for the level's number; it is needed when both levels are\n"
    "played.\n";

// Where this build's Box2D computes as the recording's, a drift is a change to the game; only
// elsewhere is a drifted level searched again, with these options.
const char* const FallbackUsage =
    "A replay that leaves its recorded path fails its level where this build's Box2D has the\n"
    "fingerprint the replays were recorded with (zorvane-fingerprint). Where it has another, a\n"
    "replay that drifts without completing its level is replaced by the route search (8\n"
    "searches at most, with the seeds after --seed and more trials; none starts after 10\n"
    "minutes), each told in one line:\n"
    "  --seed    seed of the first search (default 1)\n"
    "  --jobs    games the search plays at once, each in a process of its own (default 4)\n"
    "  --trials  most trials the first search spends on one leg (default 480)\n";

const char* const StatusText =
    "Exits 0 when every level was completed, 1 when one was not, 2 for a wrong argument or a\n"
    "replay that does not read, 3 when --record could not be written, 4 without a display.\n";

struct Options {
    std::vector<int> levels;
    std::string replay = "../tests/replays/level{level}.txt";
    std::string record;
    bool watch = false;
    int jobs = 4;
    SearchBudget budget{1, 480, 1000};
};

std::variant<Options, int> parse(int argc, char** argv) {
    Options options;
    std::string level = "both";
    const std::string usage = std::string(UsageText) + FallbackUsage + StatusText;
    cli::CommandLine line(Tool, usage);
    line.oneOf("level", level, levelWords())
        .text("replay", options.replay)
        .text("record", options.record)
        .flag("watch", options.watch)
        .number("seed", options.budget.seed)
        .number("jobs", options.jobs, 0, 256)
        .number("trials", options.budget.trialsPerLeg, 1, MaxFallbackTrials);
    if (const auto status = line.parse(argc, argv))
        return *status;
    options.levels = levelsNamed(level);
    if (const auto clash = namesClash(options.levels, {&options.replay, &options.record}))
        return line.fail(*clash);
    return options;
}

int prove(const Options& options, const std::vector<Replay>& replays, TrialPool* fallback) {
    LevelsPlay play;
    play.levels = options.levels;
    play.watch = options.watch;
    play.replayOf = [&](int level) {
        for (std::size_t i = 0; i < options.levels.size(); ++i)
            if (options.levels[i] == level)
                return replays[i];
        return Replay{};
    };
    play.fallback = fallback;
    play.budget = options.budget;
    play.afterLevel = [&](int level, const LevelProof& proof, LevelMap&) {
        const std::string path = forLevel(options.record, level);
        return options.record.empty() || writeReplayFile(path, proof.played, level) ||
               cannotWrite(Tool, path);
    };
    return playLevels(play);
}

} // namespace
} // namespace gx::play

int main(int argc, char** argv) {
    using namespace gx::play;
    const auto parsed = parse(argc, argv);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const auto& options = std::get<Options>(parsed);
    // Every replay is read before anything is played: a file that does not read is the
    // caller's mistake, told in one line, not a level that was not completed.
    std::vector<Replay> replays;
    for (const int level : options.levels) {
        auto replay = loadReplay(Tool, forLevel(options.replay, level));
        if (!replay)
            return gx::cli::BadUsage;
        replays.push_back(std::move(*replay));
    }
    try {
        // The search's workers start before this process touches the display (see TrialPool).
        std::unique_ptr<TrialPool> fallback;
        if (!replaysPlayExactly())
            fallback = std::make_unique<TrialPool>(options.jobs);
        if (!displayUsable())
            return gx::cli::NoDisplay;
        return prove(options, replays, fallback.get());
    } catch (const std::exception& failure) {
        // A search worker that died, or a frame that threw: said, not aborted on.
        std::cerr << Tool << ": " << failure.what() << '\n';
        return gx::cli::Failed;
    }
}
