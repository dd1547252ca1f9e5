#!/usr/bin/env bash
# Proves the levels on a real other build of the physics: Box2D 2.4.1 built from Debian's source
# package with fused multiply-adds (-O2 -mfma -ffp-contract=fast), whose results differ from
# Debian's build (which has none) from the first frames on. The committed replays drift there;
# zorvane-prove and the replay test must still complete both levels through the drift fallback.
#
# CMake builds it all: the superbuild in cmake/deps/ (its fma preset) builds that Box2D into
# build-fma/deps/prefix/, and the game's fma workflow preset the tools and tests against it in
# build-fma/. What no standard tool checks stays here: that the library really has fused
# multiply-adds, that the programs load it and not Debian's, and the runs themselves.
# Deterministic: the fallback's seeds and budgets are fixed. Skips (status 0, one line) on a
# processor without FMA, where such a build cannot run.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

if ! grep -qw fma /proc/cpuinfo; then
    echo "test-fma: skipped: this processor has no FMA instructions, so no FMA build can run here"
    exit 0
fi

out=$root/build-fma
prefix=$out/deps/prefix
# The game's and the suite's packages (debian/control); build-essential's dpkg-dev unpacks the
# source package, its binutils count the fused instructions.
scripts/install-packages.sh pkg.kplx-zorvane.nodev

# ---- Box2D with FMA ---------------------------------------------------------------------------
(cd cmake/deps && cmake --workflow --preset fma)
library=$(ls "$prefix"/lib/libbox2d.so.*.*.* | head -n 1)
fused=$(objdump -d "$library" | grep -c vfmadd || true)
echo "Box2D with FMA: $fused fused multiply-adds in $(basename "$library")"
if ((fused == 0)); then
    echo "test-fma: the library has no FMA instructions: it is not the other build" >&2
    exit 1
fi

# ---- The game's tools and tests against it ----------------------------------------------------
# The fma preset's build targets: the replay test, which builds zorvane-prove and the soak it runs
# too, and zorvane-fingerprint.
cmake --workflow --preset fma >"$out/build.log" || {
    tail -n 40 "$out/build.log" >&2
    echo "test-fma: building against that Box2D failed; the whole log: build-fma/build.log" >&2
    exit 1
}
for program in "$out/zorvane-prove" "$out/zorvane-soak" "$out/zorvane_replay_test" \
    "$out/zorvane-fingerprint"; do
    if ! ldd "$program" | grep -q "$prefix/lib/libbox2d"; then
        echo "test-fma: $(basename "$program") does not load the FMA build of Box2D" >&2
        exit 1
    fi
done

# ---- Both levels, through the drift fallback --------------------------------------------------
status=0
cd "$out"
# The Box2D fingerprint is what sends the proof to the fallback: it must tell this build apart.
echo "== zorvane-fingerprint"
fingerprint=$(./zorvane-fingerprint) || status=1
echo "$fingerprint"
if [[ $fingerprint != *$'\n'"different: "* ]]; then
    echo "test-fma: the Box2D fingerprint does not tell this build from the replays' one" >&2
    status=1
fi
echo "== zorvane-prove (both levels, the committed replays, searched again where they drift)"
"$root"/scripts/on-display ./zorvane-prove --jobs 2 || status=1
echo "== The replay test (the proof of play, and the tools' drift reports)"
"$root"/scripts/on-display ./zorvane_replay_test --gtest_brief=1 || status=1
exit "$status"
