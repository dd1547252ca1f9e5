#pragma once

// What tells "this Box2D computes differently" apart from "the game changed": a fingerprint of
// Box2D alone. A fixed world of the bodies, shapes, joint and contacts the game uses is stepped
// the way the game steps, and the exact bits of every body's state after each step are hashed.
// The game's own code is built without contracted floating point (-ffp-contract=off), so that
// its arithmetic is the same on every architecture; Box2D comes as the system built it, fused
// multiply-adds and all (Debian's arm64 build has them, its amd64 build has none). Where this
// build's fingerprint is the one the committed replays were recorded with, they play to the bit
// and a drift is a change to the game; where it differs, the replays prove nothing here and the
// proof of play searches the levels afresh.
//
// Needs nothing but Box2D and the C++ library (and, to find its record, where the program lies),
// so that it builds and runs anywhere Box2D does.

#include <cstdint>
#include <filesystem>
#include <string>

namespace gx::harness {

/// The world the fingerprint steps. The defaults are the game's: its gravity, step and
/// iterations. Another value of any of them is another physics, and gives another fingerprint.
struct FingerprintWorld {
    float gravity = -12.0f;
    float timeStep = 1.0f / 60.0f;
    int velocityIterations = 8;
    int positionIterations = 4;
    int steps = 480;
};

/// The hash of every body's position, angle and velocities, and of a ray cast as the ball's
/// jump test makes, after each of the world's steps.
std::uint64_t box2dFingerprint(const FingerprintWorld& world = {});

/// 16 lower-case hexadecimal digits, as the fingerprint file holds them.
std::string fingerprintText(std::uint64_t fingerprint);

/// The fingerprint a file records: its one line that is neither empty nor a comment ('#'), 16
/// hexadecimal digits. Throws std::runtime_error, with one line naming the file, for a file that
/// does not read or holds anything else.
std::uint64_t readFingerprintFile(const std::filesystem::path& file);

/// The file beside the committed replays that holds the fingerprint of the build they were
/// recorded on (tests/replays/box2d-fingerprint.txt).
std::filesystem::path recordedFingerprintFile();

/// This build's Box2D against the one a fingerprint file records.
struct PhysicsBuild {
    std::uint64_t thisBuild = 0;
    std::uint64_t recorded = 0;

    /// This build computes as the recording's: the replays play to the bit.
    bool sameAsRecorded() const { return thisBuild == recorded; }
    /// Why exact play is not to be expected here, in one line (empty where it is).
    std::string whyNotExact() const;
};

PhysicsBuild comparePhysics(const std::filesystem::path& recordedFile,
                            const FingerprintWorld& world = {});

/// This build against the committed replays' recording, computed once. Throws as
/// readFingerprintFile does: without the record nothing tells a drift from another build, and a
/// drift must not pass unnoticed for want of it.
const PhysicsBuild& thisPhysicsBuild();

/// Whether this build plays the committed replays to the bit: there a replay that drifts is a
/// regression, which the proof tells and fails on; elsewhere a drifted level is searched again.
bool replaysPlayExactly();

} // namespace gx::harness
