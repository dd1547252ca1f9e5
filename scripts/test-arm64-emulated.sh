#!/usr/bin/env bash
# The whole suite on arm64, natively built: in a fresh arm64 root of this machine's Debian
# release, every program of it run by qemu-user through binfmt_misc, the game, tools and tests are
# built as the Debian package builds them (the package preset) and the package's suite runs
# (ctest --preset package: all but the package test and the slow label). Much slower than the
# cross build (scripts/test-arm64.sh, what CI runs): the tests that search take about ten minutes
# each (docs/development.md, "arm64", has the whole run's time).
#
#   scripts/test-arm64-emulated.sh [RELEASE]   bookworm (default: this machine's), trixie, sid
#
# mmdebstrap makes the root (unshare mode, no root needed) and runs the build inside it through
# its hooks; the source goes in as `git archive` exports it (mmdebstrap's special hooks take paths
# without spaces: the repository's path must have none). Hand-written: only the hooks' commands,
# which no tool's option holds.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
scripts/install-packages.sh nocheck,pkg.kplx-zorvane.sbuild,pkg.kplx-zorvane.arm64
source scripts/lib/qemu.sh
enable_qemu aarch64

out=$PWD/build-arm64-emulated
rm -rf "$out"
mkdir -p "$out"
git archive --prefix=zorvane/ HEAD | tar -x -C "$out"
# Inside the root: the packages through the project's own script (apt-get build-dep on
# debian/control, profile pkg.kplx-zorvane.nodev as the package's builds use), then CMake and
# CTest. Every wait of the tests is scaled for emulation.
cat >"$out/run.sh" <<'RUN'
set -eu
cd /zorvane
scripts/install-packages.sh pkg.kplx-zorvane.nodev
export ZORVANE_TEST_TIME_FACTOR=8
cmake --preset package
cmake --build --preset package
scripts/on-display ctest --preset package -j2
RUN
status=0
mmdebstrap --mode=unshare --variant=apt --architectures=arm64 \
    --customize-hook='mkdir "$1/zorvane"' \
    --customize-hook="sync-in $out/zorvane /zorvane" \
    --customize-hook="upload $out/run.sh /run.sh" \
    --customize-hook='chroot "$1" sh /run.sh' \
    "$release" /dev/null >"$out/log" 2>&1 || status=$?
grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|tests failed' "$out/log" || true
((status == 0)) || {
    tail -n 60 "$out/log" >&2
    echo "test-arm64-emulated: failed; the whole log: build-arm64-emulated/log" >&2
}
exit "$status"
