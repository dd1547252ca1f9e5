#!/usr/bin/env bash
# The arm64 check that CI runs: the game, its tools and its tests cross-built for 64-bit ARM with
# Debian's cross toolchain and :arm64 libraries (the arm64 preset, build-arm64/), the suite run
# under qemu-user (ctest's arm64 preset: all but the tests that take minutes there),
# and one proof of play of each level by zorvane-prove.
#
# The builds and the runs are CMake's and CTest's (the preset's toolchain file and emulator);
# hand-written here is only what they have no option for: switching on binfmt_misc's qemu entry
# (the tests' scripts start arm64 programs directly, and zorvane-prove its workers), and the
# proof run itself. Debian's arm64 Box2D computes differently from the amd64 one that recorded
# the replays, so the proof of play searches the levels there.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

# The cross toolchain, qemu-user and binfmt-support, and the game's and the suite's libraries
# for arm64 (debian/control, profile pkg.kplx-zorvane.arm64; dpkg learns of arm64 first).
scripts/install-packages.sh pkg.kplx-zorvane.nodev,pkg.kplx-zorvane.arm64 arm64
source scripts/lib/qemu.sh
enable_qemu aarch64

out=$root/build-arm64
source scripts/lib/presets.sh
mkdir -p "$out"
# As in scripts/setup.sh: configured once, and again for ZORVANE_WERROR from the environment.
if needs_configure "$out" || [[ -n ${ZORVANE_WERROR:-} ]]; then
    cmake --preset arm64 >"$out/configure.log" 2>&1 || {
        cat "$out/configure.log" >&2
        exit 1
    }
fi
cmake --build --preset arm64 >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "test-arm64: the cross build failed; the whole log: build-arm64/build.log" >&2
    exit 1
}
file=$(file -b "$out/zorvane")
[[ $file == *"ARM aarch64"* ]] || {
    echo "test-arm64: build-arm64/zorvane is not an arm64 program: $file" >&2
    exit 1
}

status=0
echo "== The suite under qemu-user (ctest --preset arm64)"
scripts/on-display ctest --preset arm64 || status=1
# Each level proved once, its search started at the seed and budget that complete it on Debian
# 12's arm64 Box2D (Level 1: seed 2; Level 2: seed 4 with 960 trials a leg, the fallback's second
# and fourth searches from the default seed 1, which take two minutes more under emulation). On
# another Box2D the fallback goes on with the next seeds as everywhere.
echo "== zorvane-prove under qemu-user, each level once"
(cd "$out" && "$root"/scripts/on-display ./zorvane-prove --level 1 --jobs 2 --seed 2) || status=1
(cd "$out" && "$root"/scripts/on-display ./zorvane-prove --level 2 --jobs 2 --seed 4 --trials 960) ||
    status=1
exit "$status"
