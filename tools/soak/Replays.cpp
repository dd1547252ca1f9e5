/*
 * Collects the replay files of a folder in level order, each with the frame its level should end
 * by, and refuses a folder that yields none.
 */
#include "soak/Replays.hpp"

#include "cli/Quote.hpp"
#include "levels/LevelRegistry.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace gx::soak {

std::vector<LevelReplay> loadReplays(const std::string& folder) {
    const std::string name = cli::printable(folder, std::string::npos);
    std::error_code status;
    // The error_code overloads do not throw, so a failed lookup also ends in one of these two
    // messages.
    if (!std::filesystem::is_directory(folder, status))
        throw std::runtime_error(name + (std::filesystem::exists(folder, status)
                                             ? ": is not a folder of replays"
                                             : ": no such folder of replays"));
    std::vector<LevelReplay> replays;
    for (int level = 1; level <= levelCount(); ++level) {
        const std::filesystem::path path = harness::replayFileOf(folder, level);
        std::error_code error;
        // symlink_status does not follow links: a dangling link counts as present and goes on to
        // the reader instead of being skipped.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            continue;
        harness::Replay moves = harness::readReplayFile(path);
        // A replay whose endFrame is 0 and whose last event is at frame 480 ends at 480. This must
        // be worked out before moves is moved from.
        const int lastEvent = moves.events.empty() ? 0 : moves.events.back().frame;
        const int end = std::max(moves.endFrame, lastEvent);
        replays.push_back({level, std::move(moves), end});
    }
    if (replays.empty())
        throw std::runtime_error(name + ": holds no replay (" +
                                 harness::replayFileOf("", 1).string() + " to " +
                                 harness::replayFileOf("", levelCount()).string() + ")");
    return replays;
}

} // namespace gx::soak
