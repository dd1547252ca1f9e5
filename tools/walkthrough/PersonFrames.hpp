#pragma once

#include "harness/proof/Person.hpp"

#include <iosfwd>
#include <string>

namespace gx::walkthrough {

using namespace proof;

/// Plays a person route exactly (every press on time, every frame 1/60 s) and draws every
/// `every`-th frame of each leg with the game's own drawing, through the camera, `width` pixels
/// wide, with the keys A, W and D drawn at the bottom, lit while held. The frames of leg NN of
/// level N go to DIR/level<N>-leg<NN>/NNNN.png. Writes one line per leg to `out`. Returns
/// whether every leg reached its goal. Throws CannotWrite (Walkthrough.hpp), naming the first
/// folder or picture that could not be written.
bool drawPersonFrames(harness::FrameDriver& driver, const PersonRoute& route,
                      const std::string& dir, unsigned width, int every, std::ostream& out);

} // namespace gx::walkthrough
