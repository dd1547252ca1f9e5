// The player's frame: the committed replays played through the real game in a shown window with
// the player's context settings and the game's 60 fps limit, every shown frame timestamped as
// its buffer swap returns, and the intervals between them summarised.
//
//   zorvane-frametimes [--replays DIR] [--table FILE]   (from build/, on a display)
//
// --table writes every interval as a histogram in whole microseconds, the table the
// autopilot's model of a person playing draws its frame times from
// (harness/proof/FrameTimes60.txt).
//
// The replays play at the fixed step they were recorded at, so that they finish the levels;
// what the player's frame costs and how the limit paces it are the game's own.

#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"
#include "harness/DisplayConnection.hpp"
#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"
#include "levels/LevelRegistry.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// When each shown frame's buffer swap returned. Taken in the game's own frame loop rather than by
// intercepting OpenGL: SFML 2.5 imports glXSwapBuffers from libGL, where a definition of the
// program's own could stand in front of it, but SFML 2.6 loads libGL itself and calls it through
// a pointer it looked up. So the window has no frame limit of its own, and the tool holds the
// game's 60 fps the way SFML's display() does, after the timestamp: it sleeps for what is left of
// the frame's 1/60 s since the last one.
std::vector<Clock::time_point> shown;

double percentile(const std::vector<double>& sorted, double p) {
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[index];
}

/// Milliseconds between successive shown frames from `first` on, summarised on one line.
void summarise(const char* label, std::size_t first, std::size_t last) {
    std::vector<double> intervals;
    for (std::size_t i = first + 1; i < last; ++i)
        intervals.push_back(
            std::chrono::duration<double, std::milli>(shown[i] - shown[i - 1]).count());
    if (intervals.empty()) {
        std::printf("%-8s no frames\n", label);
        return;
    }
    std::sort(intervals.begin(), intervals.end());
    const auto late = std::count_if(intervals.begin(), intervals.end(),
                                    [](double ms) { return ms > 1.5 * 1000.0 / 60.0; });
    std::printf("%-8s %5zu intervals: median %.2f ms, p90 %.2f, p99 %.2f, max %.2f; "
                "%ld over 25 ms\n",
                label, intervals.size(), percentile(intervals, 0.5), percentile(intervals, 0.9),
                percentile(intervals, 0.99), intervals.back(), static_cast<long>(late));
}

/// The intervals between all shown frames as "{microseconds, count}," lines, for a C++ array.
bool writeTable(const std::string& path) {
    std::map<long, long> counts;
    for (std::size_t i = 1; i < shown.size(); ++i)
        ++counts[static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(shown[i] - shown[i - 1])
                .count())];
    std::ofstream out(path);
    out << "# Frame intervals of both committed replays played at the game's 60 fps limit, as\n"
           "# zorvane-frametimes --table measured them: microseconds, how many.\n";
    for (const auto& [us, n] : counts)
        out << us << ' ' << n << '\n';
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string replays = "../tests/replays";
    std::string table;
    gx::cli::CommandLine line(
        "zorvane-frametimes",
        "usage: zorvane-frametimes [--replays DIR] [--table FILE]\n"
        "Plays both replays of DIR (default ../tests/replays) at the game's "
        "60 fps limit and prints the frame intervals; --table also writes them "
        "all to FILE.\n");
    line.text("replays", replays).text("table", table);
    if (const auto status = line.parse(argc, argv))
        return *status;
    // Both replays are read first: one that does not read is the caller's mistake.
    std::vector<gx::harness::Replay> played;
    try {
        for (int level = 1; level <= gx::levelCount(); ++level)
            played.push_back(
                gx::harness::readReplayFile(gx::harness::replayFileOf(replays, level)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvane-frametimes: %s\n", error.what());
        return gx::cli::BadUsage;
    }
    // Held to the end, so that a virtual display never resets between the windows.
    const gx::harness::DisplayConnection display;
    if (const auto problem = display.problem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return gx::cli::NoDisplay;
    }
    try {
        gx::harness::FrameDriver driver(true, true,
                                        gx::harness::FrameDriver::Antialiasing::AsPlayer);
        gx::Game& game = driver.game();
        const sf::Time frameLimit = sf::seconds(1.0f / 60.0f);
        sf::Clock sinceLastFrame;
        game.setScene(gx::makeLevel(game, 1));
        shown.reserve(16384);

        std::size_t levelStart = 0;
        for (int level = 1; level <= gx::levelCount(); ++level) {
            const gx::harness::Replay& replay = played[static_cast<std::size_t>(level - 1)];
            gx::harness::LevelWatch watch(game);
            // A frame that ends with a scene switch pending (the exit reached) is neither drawn
            // nor shown.
            const auto timestamp = [&](int, gx::harness::Outcome) {
                if (!game.getPendingScene()) {
                    shown.push_back(Clock::now());
                    sf::sleep(frameLimit - sinceLastFrame.getElapsedTime());
                    sinceLastFrame.restart();
                }
                return true;
            };
            const gx::harness::LevelRun run =
                gx::harness::playReplay(driver, replay, watch, timestamp);
            if (run.outcome != gx::harness::Outcome::Finished) {
                std::fprintf(stderr, "The replay of level %d did not finish it.\n", level);
                return 1;
            }
            const std::string label = "level " + std::to_string(level);
            summarise(label.c_str(), levelStart, shown.size());
            levelStart = shown.size();
        }
        summarise("both", 0, shown.size());
        if (!table.empty() && !writeTable(table)) {
            std::fprintf(stderr, "Cannot write %s.\n", table.c_str());
            return gx::cli::CannotWrite;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
