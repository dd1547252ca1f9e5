#!/usr/bin/env bash
# Brings a fresh Debian machine to a built game: installs what debian/control names for the
# mode (scripts/install-packages.sh), configures build/ once through the presets and builds it.
# Quick when everything is already there. Hand-written because it only picks, for each mode, the
# build profiles of debian/control and the CMake preset.
#
#   scripts/setup.sh game      the game's part (profile nocheck); builds the game only
#   scripts/setup.sh all       what the developer's suite needs; builds everything
#   scripts/setup.sh package   the tools that build and check the packages; builds nothing
#
# Both share build/: the game's objects do not depend on which of the tests, tools and
# benchmarks are switched on, so going from one to the other rebuilds nothing of the game.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${1:-all}
case $mode in
game) scripts/install-packages.sh nocheck ;;
all) scripts/install-packages.sh ;;
package) scripts/install-packages.sh nocheck,pkg.kplx-zorvane.nodev,pkg.kplx-zorvane.sbuild ;;
*) echo "usage: $0 game|all|package" >&2 && exit 2 ;;
esac

source scripts/lib/presets.sh

# The presets (CMakePresets.json) hold the configurations: `game` and `plain` share build/.
if [[ $mode == game ]]; then
    # A build/ configured for the tests builds the game just as well: it keeps that preset.
    preset=game
    if [[ -f build/Makefile ]] && grep -qx 'ZORVANE_BUILD_TESTS:BOOL=ON' build/CMakeCache.txt; then
        preset=plain
    fi
    if needs_configure build; then
        cmake --preset "$preset"
    fi
    cmake --build --preset game
elif [[ $mode == all ]]; then
    # CI holds the tree to no warnings at all (ZORVANE_WERROR=ON in the environment, which the
    # preset reads on every configure). A build/ left by ./play.sh gets the rest switched on,
    # keeping everything else in the cache.
    if needs_configure build || [[ -n ${ZORVANE_WERROR:-} ]] ||
        grep -Eq '^ZORVANE_BUILD_(TESTS|TOOLS|BENCHMARKS):BOOL=OFF$' build/CMakeCache.txt; then
        cmake --preset plain
    fi
    cmake --build --preset plain
fi
