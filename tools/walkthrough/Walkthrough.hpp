#pragma once

#include "harness/proof/Moves.hpp"

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace gx::walkthrough {

using namespace proof;

/// A file or folder that was asked for and could not be written; what() names it.
struct CannotWrite : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Plays a level's replay from a fresh level and draws one map per leg of the level's route
/// into the folder `dir` (made if missing), named level<N>-leg<NN>.png: the level as it looked
/// when the leg began, the path so far with the leg's own part brighter, the keys collected so
/// far, and the leg's goal boxed. Writes one line per leg to `out`: its frames and key events.
/// Returns whether every leg's goal was reached, in order, before the level ended. Throws
/// CannotWrite, naming the folder or the first picture, when one could not be written.
bool drawWalkthrough(harness::FrameDriver& driver, int level, const Replay& replay,
                     const std::string& dir, std::ostream& out);

} // namespace gx::walkthrough
