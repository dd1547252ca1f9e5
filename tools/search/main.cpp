// zorvane-search: finds a route through each level by searching the deterministic game, plays
// what it found through the game's own input, and records it as a replay and a map. See
// docs/development.md, "Proof of play".

#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"
#include "harness/proof/SearchReplay.hpp"
#include "play/PlayLevels.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <variant>

namespace gx::play {
namespace {

const char* const Tool = "zorvane-search";

const char* const Usage =
    "usage: zorvane-search [--level N|both] [--seed N] [--jobs N] [--trials N] [--legs N]\n"
    "                      [--record FILE] [--map FILE]\n"
    "Searches each level for moves that complete it, plays them and prints one line per level.\n"
    "  --level   which level to search (default: both, in the order of play)\n"
    "  --seed    seed of the search (default 1)\n"
    "  --jobs    games the search plays at once, each in a process of its own (default 4; on\n"
    "            Windows they are played one after another in this process)\n"
    "  --trials  most trials the search spends on one leg of a route (default 480)\n"
    "  --legs    search only the first N legs of each route, then play what was found\n"
    "  --record  write what was played as a replay\n"
    "  --map     write a map of each level, with the path and the keys in order\n"
    "In file names, {level} stands for the level's number; it is needed for both levels.\n"
    "Exits 0 when every level was completed, 1 when one was not, 2 for a wrong argument,\n"
    "3 when --record or --map could not be written, 4 without a display.\n";

struct Options {
    std::vector<int> levels;
    int jobs = 4;
    SearchBudget budget{1, 480, 1000};
    std::string record;
    std::string map;
};

std::variant<Options, int> parse(int argc, char** argv) {
    Options options;
    std::string level = "both";
    cli::CommandLine line(Tool, Usage);
    line.oneOf("level", level, levelWords())
        .number("seed", options.budget.seed)
        .number("jobs", options.jobs, 0, 256)
        .number("trials", options.budget.trialsPerLeg, 1, 1000000)
        .number("legs", options.budget.legs, 0, 1000)
        .text("record", options.record)
        .text("map", options.map);
    if (const auto status = line.parse(argc, argv))
        return *status;
    options.levels = levelsNamed(level);
    if (const auto clash = namesClash(options.levels, {&options.record, &options.map}))
        return line.fail(*clash);
    return options;
}

/// Writes what was asked for of one level; false when a file could not be written.
bool writeLevel(const Options& options, int level, const LevelProof& proof, LevelMap& map) {
    bool written = true;
    if (!options.map.empty() && map.captured()) {
        const std::string path = forLevel(options.map, level);
        if (!map.compose(proof.path, proof.pickups).saveToFile(path))
            written = cannotWrite(Tool, path);
    }
    if (!options.record.empty()) {
        const std::string path = forLevel(options.record, level);
        if (!writeReplayFile(path, proof.played, level))
            written = cannotWrite(Tool, path);
    }
    return written;
}

int search(const Options& options, TrialPool& trials) {
    LevelsPlay play;
    play.levels = options.levels;
    play.replayOf = [&](int level) {
        return searchReplay(trials, level, options.budget, std::cerr);
    };
    play.map = !options.map.empty();
    play.afterLevel = [&](int level, const LevelProof& proof, LevelMap& map) {
        return writeLevel(options, level, proof, map);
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
    try {
        // The workers start before this process touches the display (see TrialPool).
        TrialPool trials(std::get<Options>(parsed).jobs);
        if (!displayUsable())
            return gx::cli::NoDisplay;
        return search(std::get<Options>(parsed), trials);
    } catch (const std::exception& failure) {
        // A search worker that died, or a frame that threw: said, not aborted on.
        std::cerr << Tool << ": " << failure.what() << '\n';
        return gx::cli::Failed;
    }
}
