#pragma once

// What the proof and the route search share: the levels played one after another in one game
// from the start, as a person plays them, each proved as it comes, with what was played written
// out; and the small pieces every tool's main needs.

#include "LevelMap.hpp"
#include "harness/proof/ProveLevel.hpp"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gx::play {

using namespace proof;

/// The numbers of the game's levels, in the order of play.
std::vector<int> everyLevel();

/// The --level option's words: every level's number, and "both".
std::vector<std::string> levelWords();

/// The levels a --level word names.
std::vector<int> levelsNamed(const std::string& word);

/// The file name for one level: every "{level}" in `pattern` replaced by its number.
std::string forLevel(std::string pattern, int level);

/// With more than one level, a file name without {level} would be written over: the line to
/// refuse it with, or nothing when every name is fine.
std::optional<std::string> namesClash(const std::vector<int>& levels,
                                      const std::vector<const std::string*>& names);

/// Says on the error stream that `path` could not be written; returns false.
bool cannotWrite(const std::string& tool, const std::string& path);

/// The replay in the file, or nothing after one line on the error stream saying why not.
std::optional<Replay> loadReplay(const std::string& tool, const std::string& path);

/// Writes a replay file with a comment line naming its level; false when it could not.
bool writeReplayFile(const std::string& path, const Replay& replay, int level);

/// How the levels are played.
struct LevelsPlay {
    std::vector<int> levels;
    /// At 60 frames per second in a visible window, drawn as the player's is.
    bool watch = false;
    /// Each level's replay, asked for when the level comes.
    std::function<Replay(int level)> replayOf;
    /// Where a replay drifts without completing its level, the search to prove it with; none
    /// on a build that plays the replays to the bit.
    TrialPool* fallback = nullptr;
    SearchBudget budget;
    /// Draws a map of each level played, for afterLevel.
    bool map = false;
    /// Called after each level with what was played and its map; false when a file it was to
    /// write could not be written (said already).
    std::function<bool(int level, const LevelProof&, LevelMap&)> afterLevel;
};

/// Plays the levels in one game: prints "level N completed: ..." or "level N not completed:
/// ..." for each, and "completed: level 1, level 2" at the end. After the last level, when all
/// were played, checks that it leads back to Level 1. Returns the tool's status: Success,
/// Failed when a level was not completed, CannotWrite when afterLevel could not write.
int playLevels(const LevelsPlay& play);

/// The display the tool's windows open on, held for the whole run: nothing after one line on
/// the error stream when there is none it can use (exit with NoDisplay).
bool displayUsable();

} // namespace gx::play
