#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gx {

class FrameDriver;

namespace soak {

/// One recorded way through a level, played from the first frame the level is current.
struct LevelReplay {
    int level = 0;
    int endFrame = -1;
};

/// The replays in the folder; none when there are none.
std::vector<LevelReplay> loadReplays(const std::string& folder);

/// Queues the replay's events of that frame of its level; next is the first event not yet fed.
void queueReplayFrame(FrameDriver& driver, const LevelReplay& replay, int frame, std::size_t& next);

} // namespace soak
} // namespace gx
