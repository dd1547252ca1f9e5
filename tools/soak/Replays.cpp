#include "soak/Replays.hpp"

#include "levels/LevelRegistry.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace gx::soak {

std::vector<LevelReplay> loadReplays(const std::string& folder) {
    std::vector<LevelReplay> replays;
    for (int level = 1; level <= levelCount(); ++level) {
        const auto path =
            std::filesystem::path(folder) / ("level" + std::to_string(level) + ".txt");
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        if (std::filesystem::is_directory(path, error))
            throw std::runtime_error(path.string() + ": is a folder, not a replay file");
        std::ifstream in(path);
        if (!in)
            throw std::runtime_error(path.string() + ": cannot be read: " + std::strerror(errno));
        harness::Replay moves = harness::readReplay(in, path.string());
        const int lastEvent = moves.events.empty() ? 0 : moves.events.back().frame;
        const int end = std::max(moves.endFrame, lastEvent);
        replays.push_back({level, std::move(moves), end});
    }
    return replays;
}

} // namespace gx::soak
