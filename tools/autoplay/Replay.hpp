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
//
// Header-only: the autopilot and the replay test share it.

#include "app/FrameDriver.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace gx::autoplay {

/// Where this system's committed replays lie under tests/. A replay only holds on the build it
/// was found on: Windows' maths library rounds sinf and cosf differently from glibc's, Box2D
/// calls them in every step, and the Linux replays drift off the route there. The Windows build
/// has replays of its own, found by its own search.
#ifdef _WIN32
inline constexpr const char* ReplayFolder = "replays/windows";
#else
inline constexpr const char* ReplayFolder = "replays";
#endif

/// The keys the autopilot plays with: the default bindings of MoveLeft, MoveRight and Jump.
struct PlayKey {
    sf::Keyboard::Key key;
    const char* name;
};

inline constexpr PlayKey playKeys[] = {
    {sf::Keyboard::A, "A"},       {sf::Keyboard::D, "D"},         {sf::Keyboard::W, "W"},
    {sf::Keyboard::Left, "Left"}, {sf::Keyboard::Right, "Right"}, {sf::Keyboard::Up, "Up"},
};

inline std::optional<sf::Keyboard::Key> keyNamed(const std::string& name) {
    for (const PlayKey& k : playKeys)
        if (name == k.name)
            return k.key;
    return std::nullopt;
}

inline const char* keyName(sf::Keyboard::Key key) {
    for (const PlayKey& k : playKeys)
        if (key == k.key)
            return k.name;
    throw std::invalid_argument("Not a key the autopilot plays with.");
}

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
inline Replay readReplay(std::istream& in) {
    Replay replay;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const auto fail = [&] {
            return std::runtime_error("Replay line " + std::to_string(number) +
                                      " does not read as '<frame> press|release <key>' or "
                                      "'<frame> end': " +
                                      line);
        };
        std::istringstream fields(line);
        int frame = -1;
        std::string what, key, rest;
        if (!(fields >> frame >> what) || frame < 0)
            throw fail();
        if (what == "end") {
            if (fields >> rest)
                throw fail();
            replay.endFrame = frame;
            continue;
        }
        const bool ordered = replay.events.empty() || replay.events.back().frame <= frame;
        if (!(fields >> key) || (fields >> rest) || (what != "press" && what != "release") ||
            !ordered)
            throw fail();
        const auto code = keyNamed(key);
        if (!code)
            throw fail();
        replay.events.push_back({frame, what == "press", *code});
    }
    return replay;
}

inline void writeReplay(std::ostream& out, const Replay& replay, const std::string& comment) {
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line))
        out << "# " << line << '\n';
    for (const ReplayEvent& e : replay.events)
        out << e.frame << (e.press ? " press " : " release ") << keyName(e.key) << '\n';
    if (replay.endFrame >= 0)
        out << replay.endFrame << " end\n";
}

/// Queues the events of one frame; `next` is the index of the first event not yet fed and is
/// moved past the events of that frame.
inline void queueFrame(FrameDriver& driver, const Replay& replay, int frame, std::size_t& next) {
    while (next < replay.events.size() && replay.events[next].frame == frame) {
        const ReplayEvent& e = replay.events[next++];
        if (e.press)
            driver.pressKey(e.key);
        else
            driver.releaseKey(e.key);
    }
}

/// Releases every key the autopilot plays with. Releasing a key that is not held does nothing.
inline void releaseAll(FrameDriver& driver) {
    for (const PlayKey& k : playKeys)
        driver.releaseKey(k.key);
}

} // namespace gx::autoplay
