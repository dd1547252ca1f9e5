#pragma once

// A replay is what the autopilot played in one level: the key events of each frame, counted
// from the first frame the level is current. It is plain text so that a person can read and
// diff it:
//
//     # comment lines start with '#'
//     0 press D
//     41 press W
//     41 release W
//     2280 end
//
// Events of one frame are fed in the order they are listed. "end" gives the frame in which the
// level was finished. A level starts with nothing held: whoever plays a replay releases every
// key still held from the level before (see releaseAll), so each level's replay stands alone.

#include <SFML/Window/Keyboard.hpp>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gx {
class FrameDriver;
}

namespace gx::harness {

/// The keys the autopilot plays with: the default bindings of MoveLeft, MoveRight and Jump.
struct PlayKey {
    sf::Keyboard::Key key;
    const char* name;
};

inline constexpr PlayKey playKeys[] = {
    {sf::Keyboard::A, "A"},       {sf::Keyboard::D, "D"},         {sf::Keyboard::W, "W"},
    {sf::Keyboard::Left, "Left"}, {sf::Keyboard::Right, "Right"}, {sf::Keyboard::Up, "Up"},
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

struct Replay {
    std::vector<ReplayEvent> events;
    /// The frame in which the level was finished; -1 when unknown.
    int endFrame = -1;
};

/// Throws std::runtime_error naming the line that does not parse.
Replay readReplay(std::istream& in);

void writeReplay(std::ostream& out, const Replay& replay, const std::string& comment);

/// Queues the events of one frame; `next` is the index of the first event not yet fed and is
/// moved past the events of that frame.
void queueFrame(FrameDriver& driver, const Replay& replay, int frame, std::size_t& next);

/// Releases every key the autopilot plays with. Releasing a key that is not held does nothing.
void releaseAll(FrameDriver& driver);

} // namespace gx::harness
