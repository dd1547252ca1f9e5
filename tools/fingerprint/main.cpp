// zorvane-fingerprint: prints this build's Box2D fingerprint beside the one the committed replays
// were recorded with, and whether the replays play exactly here. See docs/development.md,
// "Proof of play". Needs no display, and nothing of the game.

#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"
#include "harness/fingerprint/Box2dFingerprint.hpp"

#include <exception>
#include <iostream>

namespace {

const char* const Usage =
    "usage: zorvane-fingerprint\n"
    "Prints the fingerprint of this build's Box2D (a fixed world stepped and hashed), the one\n"
    "the committed replays were recorded with, and whether they are the same: where they are,\n"
    "the replays play to the bit and a drift is a change to the game; where they differ, the\n"
    "proof of play searches a drifted level again and the tests of exact play are skipped.\n"
    "Exits 0 when it printed them, 1 when the recorded one does not read.\n";

} // namespace

int main(int argc, char** argv) {
    gx::cli::CommandLine line("zorvane-fingerprint", Usage);
    if (const auto status = line.parse(argc, argv))
        return *status;
    using namespace gx::harness;
    std::cout << "this build:   " << fingerprintText(box2dFingerprint()) << '\n';
    try {
        const PhysicsBuild& build = thisPhysicsBuild();
        std::cout << "the replays': " << fingerprintText(build.recorded) << " ("
                  << recordedFingerprintFile().string() << ")\n"
                  << (build.sameAsRecorded()
                          ? "the same: the committed replays play exactly on this build\n"
                          : "different: " + build.whyNotExact() + '\n');
    } catch (const std::exception& failure) {
        std::cerr << "zorvane-fingerprint: " << failure.what() << '\n';
        return gx::cli::Failed;
    }
    return gx::cli::Success;
}
