#include "soak/Replays.hpp"

namespace gx::soak {

// The hook for the autopilot's recorded replays (tests/replays/, one per level). Until they are
// read here the soak plays random stretches only, and levels switch only by restarts.
std::vector<LevelReplay> loadReplays(const std::string&) {
    return {};
}

void queueReplayFrame(FrameDriver&, const LevelReplay&, int, std::size_t&) {}

} // namespace gx::soak
