#pragma once

#include "harness/Replay.hpp"

#include <string>
#include <vector>

namespace gx::soak {

/// The autopilot's recorded way through one level, played from the first frame that the
/// level is current.
struct LevelReplay {
    int level;
    harness::Replay moves;
    /// The frame in which the level should be finished.
    int endFrame;
};

/// The replays level1.txt and level2.txt of the folder, those that are there. Throws
/// std::runtime_error, in one line naming the file (and the line), for one that is there but
/// does not read as a replay, and naming the folder when it is not a folder or holds neither:
/// a soak that left them out would lose what they cover and still pass.
std::vector<LevelReplay> loadReplays(const std::string& folder);

} // namespace gx::soak
