#pragma once

// A replay is a recorded way through one level: the key events of each frame, counted from the
// first frame the level is current. It is plain text so that a person can read and diff it:
//
//     # comment lines start with '#'
//     0 press D
//     41 press W
//     41 release W
//     60 check 3f2a9c0d1e4b7a65
//     2280 end
//
// Events of one frame are fed in the order they are listed. "end" gives the frame in which the
// level was finished. A "check" gives the checksum of the ball's state after that frame (see
// ballChecksum), recorded every CheckInterval frames: where another build's floating-point
// results differ, the first check that differs tells in which frame the replay left the path it
// was recorded on. Replays without checks play without the drift check. A level starts with nothing
// held: whoever plays a replay releases every key still held from the level before (see
// releaseAll), so each level's replay stands alone.

#include <SFML/Window/Keyboard.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gx::harness {

class FrameDriver;

/// Where the committed replays lie under tests/. The Linux and the Windows build play the same
/// ones frame for frame: nothing the simulation computes goes through maths functions whose
/// results differ between their C libraries.
inline constexpr const char* ReplayFolder = "replays";

/// The keys the autopilot plays with: the default bindings of MoveLeft, MoveRight and Jump.
struct PlayKey {
    sf::Keyboard::Key key;
    const char* name;
};

inline constexpr PlayKey playKeys[] = {
    {sf::Keyboard::Key::A, "A"},         {sf::Keyboard::Key::D, "D"},
    {sf::Keyboard::Key::W, "W"},         {sf::Keyboard::Key::Left, "Left"},
    {sf::Keyboard::Key::Right, "Right"}, {sf::Keyboard::Key::Up, "Up"},
};

std::optional<sf::Keyboard::Key> keyNamed(const std::string& name);
/// Throws std::invalid_argument for a key the autopilot does not play with.
const char* keyName(sf::Keyboard::Key key);

struct ReplayEvent {
    int frame;
    bool press;
    sf::Keyboard::Key key;

    bool operator==(const ReplayEvent&) const = default;
};

/// The checksum of the ball's state after one frame.
struct ReplayCheck {
    int frame;
    std::uint64_t sum;

    bool operator==(const ReplayCheck&) const = default;
};

/// How many frames apart checks are recorded, from the level's first frame.
inline constexpr int CheckInterval = 60;

/// The last frame a replay may name: over four hours of play at 60 frames per second, and far
/// enough below the largest int that counting frames beyond it cannot overflow.
inline constexpr int MaxReplayFrame = 1'000'000;

/// The longest line a replay may hold, in bytes without its end: five times the longest line
/// the autopilot writes.
inline constexpr std::size_t MaxReplayLine = 256;

/// The most bytes a replay may hold: room for hundreds of hours of recorded play, and a bound on
/// what reading one can cost.
inline constexpr std::size_t MaxReplayBytes = 16u << 20;

/// What a UTF-8 file edited on Windows may start with; a replay may.
inline constexpr const char* Utf8ByteOrderMark = "\xEF\xBB\xBF";

struct Replay {
    std::vector<ReplayEvent> events;
    /// In the order of their frames, at most one per frame.
    std::vector<ReplayCheck> checks;
    /// The frame in which the level was finished; -1 when unknown.
    int endFrame = -1;
};

/// Throws std::runtime_error with one line, "<name>:<line>: <what is wrong>: <the line>", for a
/// line that does not parse, a frame that is negative or beyond MaxReplayFrame, events out of
/// order, a line longer than MaxReplayLine; "<name>: ..." when the stream cannot be read, holds
/// no replay line at all or more than MaxReplayBytes. The line is quoted as cli::printable
/// makes it: cut short, its unprintable bytes escaped. Lines may end in "\r\n", and the first
/// may start with a UTF-8 byte order mark.
Replay readReplay(std::istream& in, const std::string& name = "replay");

/// The replay file of a level in a folder of replays: <folder>/level<N>.txt.
std::filesystem::path replayFileOf(const std::filesystem::path& folder, int level);

/// Reads a replay file. Throws std::runtime_error with one line naming the file when it is not a
/// regular file (a folder, a FIFO, a device: refused before it is opened, since opening a FIFO
/// waits for a writer), cannot be read, or does not read as a replay (as readReplay says).
Replay readReplayFile(const std::filesystem::path& path);

void writeReplay(std::ostream& out, const Replay& replay, const std::string& comment);

/// Queues the events of one frame; `next` is the index of the first event not yet fed and is
/// moved past the events of that frame.
void queueFrame(FrameDriver& driver, const Replay& replay, int frame, std::size_t& next);

/// Releases every key the autopilot plays with. Releasing a key that is not held does nothing.
void releaseAll(FrameDriver& driver);

} // namespace gx::harness
