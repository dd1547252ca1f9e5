#include "harness/Replay.hpp"

#include "harness/FrameDriver.hpp"

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace gx::harness {

std::optional<sf::Keyboard::Key> keyNamed(const std::string& name) {
    for (const PlayKey& k : playKeys)
        if (name == k.name)
            return k.key;
    return std::nullopt;
}

const char* keyName(sf::Keyboard::Key key) {
    for (const PlayKey& k : playKeys)
        if (key == k.key)
            return k.name;
    throw std::invalid_argument("Not a key the autopilot plays with.");
}

Replay readReplay(std::istream& in) {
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

void writeReplay(std::ostream& out, const Replay& replay, const std::string& comment) {
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line))
        out << "# " << line << '\n';
    for (const ReplayEvent& e : replay.events)
        out << e.frame << (e.press ? " press " : " release ") << keyName(e.key) << '\n';
    if (replay.endFrame >= 0)
        out << replay.endFrame << " end\n";
}

void queueFrame(FrameDriver& driver, const Replay& replay, int frame, std::size_t& next) {
    while (next < replay.events.size() && replay.events[next].frame == frame) {
        const ReplayEvent& e = replay.events[next++];
        if (e.press)
            driver.pressKey(e.key);
        else
            driver.releaseKey(e.key);
    }
}

void releaseAll(FrameDriver& driver) {
    for (const PlayKey& k : playKeys)
        driver.releaseKey(k.key);
}

} // namespace gx::harness
