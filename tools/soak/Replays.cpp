#include "soak/Replays.hpp"

#include "levels/LevelRegistry.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace gx::soak {

std::vector<LevelReplay> loadReplays(const std::string& folder) {
    std::vector<LevelReplay> replays;
    for (int level = 1; level <= levelCount(); ++level) {
        const auto path =
            std::filesystem::path(folder) / ("level" + std::to_string(level) + ".txt");
        std::ifstream in(path);
        if (!in)
            continue;
        try {
            harness::Replay moves = harness::readReplay(in);
            const int lastEvent = moves.events.empty() ? 0 : moves.events.back().frame;
            const int end = std::max(moves.endFrame, lastEvent);
            replays.push_back({level, std::move(moves), end});
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "zorvane-soak: %s: %s\n", path.string().c_str(), error.what());
        }
    }
    return replays;
}

} // namespace gx::soak
