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
/// does not read as a replay: a soak that left it out would lose what it covers.
std::vector<LevelReplay> loadReplays(const std::string& folder);

} // namespace gx::soak
