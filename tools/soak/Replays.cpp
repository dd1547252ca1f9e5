#include "soak/Replays.hpp"

#include "levels/LevelRegistry.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace gx::soak {

std::vector<LevelReplay> loadReplays(const std::string& folder) {
    std::vector<LevelReplay> replays;
    for (int level = 1; level <= levelCount(); ++level) {
        const std::filesystem::path path = harness::replayFileOf(folder, level);
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        harness::Replay moves = harness::readReplayFile(path);
        const int lastEvent = moves.events.empty() ? 0 : moves.events.back().frame;
        const int end = std::max(moves.endFrame, lastEvent);
        replays.push_back({level, std::move(moves), end});
    }
    return replays;
}

} // namespace gx::soak
