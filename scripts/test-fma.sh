#!/usr/bin/env bash
# Proves the levels on a real other build of the physics: Box2D 2.4.1 built from Debian's source
# package with fused multiply-adds (-O2 -mfma -ffp-contract=fast), whose results differ from
# Debian's build (which has none) from the first frames on. The committed replays drift there;
# the autopilot and the replay test must still complete both levels through the drift fallback.
#
# Layout: build-fma/ is the game's build folder against that Box2D (its programs run from there
# and find ../Assets); build-fma/deps/ holds the fetched source, its build and its prefix, so a
# second run only rebuilds what changed. Deterministic: the fallback's seeds and budgets are
# fixed. Skips (status 0, one line) on a processor without FMA, where such a build cannot run.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
source scripts/lib/debian-mirror.sh
source scripts/lib/private-apt.sh

if ! grep -qw fma /proc/cpuinfo; then
    echo "test-fma: skipped: this processor has no FMA instructions, so no FMA build can run here"
    exit 0
fi

out=$root/build-fma
deps=$out/deps
sources=$deps/sources
prefix=$deps/prefix
apt_dir=$deps/apt
jobs=$(nproc)
if ((jobs > 4)); then
    jobs=4
fi

scripts/install-packages.sh cmake g++ make dpkg-dev binutils libsfml-dev libx11-dev libgl-dev \
    libgtest-dev xvfb xauth x11-utils

# ---- Box2D with FMA ---------------------------------------------------------------------------
mkdir -p "$sources"
if [[ ! -f $deps/fetched-box2d ]]; then
    private_apt bookworm update
    (cd "$sources" && rm -rf box2d* && private_apt bookworm source box2d)
    touch "$deps/fetched-box2d"
fi
box2d_source=$(ls -d "$sources"/box2d-*/ | head -n 1)
if [[ ! -f $deps/built-box2d ]]; then
    echo "== Building Box2D with -O2 -mfma -ffp-contract=fast"
    rm -rf "$deps/build" "$prefix"
    # As Debian builds it (a shared library, no testbed), but with contraction into FMA.
    cmake -S "$box2d_source" -B "$deps/build" -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_CXX_FLAGS="-O2 -mfma -ffp-contract=fast" -DBUILD_SHARED_LIBS=ON \
        -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >"$deps/build-box2d.log" 2>&1
    cmake --build "$deps/build" -j"$jobs" >>"$deps/build-box2d.log" 2>&1
    cmake --install "$deps/build" >>"$deps/build-box2d.log" 2>&1
    touch "$deps/built-box2d"
fi
library=$(ls "$prefix"/lib/libbox2d.so.* | head -n 1)
fused=$(objdump -d "$library" | grep -c vfmadd || true)
echo "Box2D with FMA: $fused fused multiply-adds in $(basename "$library")"
if ((fused == 0)); then
    echo "test-fma: the library has no FMA instructions: it is not the other build" >&2
    exit 1
fi

# ---- The game's tools and tests against it ----------------------------------------------------
# The fma preset: build-fma/ against that prefix. Its build preset's target, the replay test,
# builds the autopilot and the soak it runs too.
source scripts/lib/presets.sh
if needs_configure "$out"; then
    cmake --preset fma >"$out/configure.log"
fi
cmake --build --preset fma -j"$jobs" >"$out/build.log"
for program in "$out/zorvane-prove" "$out/zorvane-soak" "$out/zorvane_replay_test"; do
    if ! ldd "$program" | grep -q "$prefix/lib/libbox2d"; then
        echo "test-fma: $(basename "$program") does not load the FMA build of Box2D" >&2
        exit 1
    fi
done

# ---- Both levels, through the drift fallback --------------------------------------------------
status=0
cd "$out"
echo "== zorvane-prove (both levels, the committed replays, searched again where they drift)"
"$root"/scripts/on-display ./zorvane-prove --jobs 2 || status=1
echo "== The replay test (the proof of play, and the tools' drift reports)"
"$root"/scripts/on-display ./zorvane_replay_test --gtest_brief=1 || status=1
exit "$status"
