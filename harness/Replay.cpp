/*
 * Turns replay text into events, checks and an end frame, writes them back as text, and feeds the
 * events to a driver. Reading goes line by line: a line is split into words, the second word tells
 * its kind, and frames may not run backwards among the events or among the checks. Writing and
 * feeding rely on that order, since they walk the lists once with an index that only moves
 * forward. Text that breaks a rule ends the reading with an exception that starts with the
 * replay's name.
 */
#include "harness/Replay.hpp"

#include "cli/Quote.hpp"
#include "harness/FrameDriver.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace gx::harness {

// The match is exact, so "left" is not found while "Left" is.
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

namespace {

/// A frame number: decimal digits only, no sign, at most MaxReplayFrame.
std::optional<int> readFrame(std::string_view text) {
    int frame = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
    // from_chars stops at the first character that is no digit, so "41x" parses as 41 and is
    // refused only because the end was not reached. A number too large for an int comes back as an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || frame < 0 ||
        frame > MaxReplayFrame)
        return std::nullopt;
    return frame;
}

std::optional<std::uint64_t> readSum(std::string_view text) {
    std::uint64_t sum = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), sum, 16);
    // writeReplay pads sums with zeros to 16 digits, so a shorter one has lost digits and is
    // refused rather than read as another value.
    if (text.size() != 16 || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return sum;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

namespace {

/// Reads one line into `line`, without its end ("\n", or "\r\n" as a file edited on Windows
/// has). False at the end of the stream. Throws for a line longer than MaxReplayLine, without
/// reading on: a stream of one endless line must not grow memory without bound.
bool readLine(std::istream& in, std::string& line, std::size_t& bytes, const std::string& where) {
    line.clear();
    // Bytes are taken singly from the buffer so that both limits are tested before the line grows.
    std::streambuf* buffer = in.rdbuf();
    if (!in || !buffer)
        return false;
    for (;;) {
        const auto c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // sbumpc leaves the stream's state alone, so the end is noted by hand. A last line
            // without a newline is still returned; the next call then finds the end with nothing
            // read.
            in.setstate(std::ios::eofbit);
            if (line.empty())
                return false;
            break;
        }
        // The caller passes the same counter for every line, so this bounds the whole stream, line
        // ends included.
        if (++bytes > MaxReplayBytes)
            throw std::runtime_error(where + ": longer than " + std::to_string(MaxReplayBytes) +
                                     " bytes: not a replay");
        if (c == '\n')
            break;
        if (line.size() == MaxReplayLine)
            throw std::runtime_error(where + ": a line longer than " +
                                     std::to_string(MaxReplayLine) +
                                     " characters: " + cli::printable(line) + "");
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

Replay readReplay(std::istream& in, const std::string& givenName) {
    const std::string name = cli::printable(givenName, std::string::npos);
    Replay replay;
    std::string line;
    int number = 0;
    std::size_t bytes = 0;
    bool anything = false;
    // The line about to be read is not counted yet, hence the + 1: an error from readLine names
    // the line it was reading.
    while (readLine(in, line, bytes, name + ":" + std::to_string(number + 1))) {
        ++number;
        // A byte order mark, as editors on Windows write at the start of a UTF-8 file.
        if (number == 1 && line.rfind(Utf8ByteOrderMark, 0) == 0)
            line.erase(0, std::string_view(Utf8ByteOrderMark).size());
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        anything = true;
        const auto fail = [&](const std::string& why) {
            return std::runtime_error(name + ":" + std::to_string(number) + ": " + why + ": " +
                                      cli::printable(line));
        };
        const std::vector<std::string> words = wordsOf(line);
        // One branch is a temporary, so the result is a copy of the word, and the reference keeps
        // it alive. A line of one word gives an empty kind and fails below.
        const std::string& what = words.size() > 1 ? words[1] : std::string();
        const std::size_t expected = what == "end" ? 2 : 3;
        if (words.size() != expected ||
            (what != "end" && what != "check" && what != "press" && what != "release"))
            throw fail("not '<frame> press|release <key>', '<frame> check <sum>' or "
                       "'<frame> end'");
        const std::optional<int> frame = readFrame(words[0]);
        if (!frame)
            throw fail("the frame is not a number from 0 to " + std::to_string(MaxReplayFrame));
        if (what == "end") {
            // endFrame stays -1 until an end is read, which is how a second one is noticed.
            if (replay.endFrame >= 0)
                throw fail("a second end");
            replay.endFrame = *frame;
        } else if (what == "check") {
            const std::optional<std::uint64_t> sum = readSum(words[2]);
            if (!sum)
                throw fail("the checksum is not 16 hexadecimal digits");
            // Equal frames are refused here but allowed for events below: a frame has one state of
            // the ball, while "41 press W" and "41 release W" may share a frame.
            if (!replay.checks.empty() && replay.checks.back().frame >= *frame)
                throw fail("checks out of order");
            replay.checks.push_back({*frame, *sum});
        } else {
            if (!replay.events.empty() && replay.events.back().frame > *frame)
                throw fail("events out of order");
            const auto code = keyNamed(words[2]);
            if (!code)
                throw fail("not a key the autopilot plays with");
            replay.events.push_back({*frame, what == "press", *code});
        }
    }
    if (in.bad())
        throw std::runtime_error(name + ": cannot be read");
    if (!anything)
        throw std::runtime_error(name + ": holds no replay: no events and no end");
    return replay;
}

std::filesystem::path replayFileOf(const std::filesystem::path& folder, int level) {
    return folder / ("level" + std::to_string(level) + ".txt");
}

Replay readReplayFile(const std::filesystem::path& path) {
    const std::string name = cli::printable(path.string(), std::string::npos);
    // Opening a FIFO waits for a writer, and a device never ends: only a regular file is read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // When status itself fails, nothing is thrown here; the file is opened all the same, and a
    // failure there gives the message.
    if (!error && status.type() != std::filesystem::file_type::regular) {
        const char* kind = status.type() == std::filesystem::file_type::directory ? "a folder"
                           : status.type() == std::filesystem::file_type::fifo    ? "a FIFO"
                           : status.type() == std::filesystem::file_type::socket  ? "a socket"
                                                                                  : "a device";
        throw std::runtime_error(name + ": is " + kind + ", not a replay file");
    }
    // Binary mode hands over the bytes as they are in the file, so line ends and the byte limit
    // are treated alike on Windows and Linux.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(name + ": cannot be read: " + std::strerror(errno));
    // The raw path is passed on because readReplay makes its own printable name; passing the one
    // above would escape it twice.
    return readReplay(in, path.string());
}

void writeReplay(std::ostream& out, const Replay& replay, const std::string& comment) {
    std::istringstream lines(comment);
    std::string line;
    // Each line of the comment gets its own '#', so that no part of a longer comment is read back
    // as an event.
    while (std::getline(lines, line))
        out << "# " << line << '\n';
    // In frame order; a frame's check, taken after the frame, follows its events.
    std::size_t check = 0;
    // The index lives outside the lambda, so each call goes on where the last one stopped and no
    // check is written twice.
    const auto checksUpTo = [&](long long frame) {
        for (; check < replay.checks.size() && replay.checks[check].frame <= frame; ++check) {
            // Sixteen digits and the closing null.
            char sum[17];
            std::snprintf(sum, sizeof sum, "%016llx",
                          static_cast<unsigned long long>(replay.checks[check].sum));
            out << replay.checks[check].frame << " check " << sum << '\n';
        }
    };
    for (const ReplayEvent& e : replay.events) {
        // Stops one frame short: a check of frame 60 is held back while events of frame 60 are
        // written, and follows them. The long long keeps the subtraction from overflowing for any
        // int.
        checksUpTo(e.frame - 1LL);
        out << e.frame << (e.press ? " press " : " release ") << keyName(e.key) << '\n';
    }
    // Writes the checks that remain after the last event, or all of them when there are no events.
    checksUpTo(MaxReplayFrame);
    if (replay.endFrame >= 0)
        out << replay.endFrame << " end\n";
}

void queueFrame(FrameDriver& driver, const Replay& replay, int frame, std::size_t& next) {
    // Frames must be asked for in turn with none left out: an event whose frame was passed over
    // would never match again and would hold back all events after it.
    while (next < replay.events.size() && replay.events[next].frame == frame) {
        const ReplayEvent& e = replay.events[next++];
        if (e.press)
            driver.pressKey(e.key);
        else
            driver.releaseKey(e.key);
    }
}

// Goes through the whole key table, so nobody has to keep track of which keys are held.
void releaseAll(FrameDriver& driver) {
    for (const PlayKey& k : playKeys)
        driver.releaseKey(k.key);
}

} // namespace gx::harness
