#!/usr/bin/env bash
# Brings a fresh Debian 12 machine to a built game: installs the missing packages, configures
# build/ once and builds it. Quick when everything is already there.
#
#   scripts/setup.sh game   what building and running the game needs; builds the game only
#   scripts/setup.sh all    the whole toolchain of the tests, tools, benchmarks and packaging;
#                           builds everything
#   scripts/setup.sh package   what `scripts/package.sh --here` needs; builds nothing
#
# Both share build/: the game's objects do not depend on which of the tests, tools and
# benchmarks are switched on, so going from one to the other rebuilds nothing of the game.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${1:-all}
game_packages=(cmake g++ make libsfml-dev libbox2d-dev libx11-dev)
case $mode in
game) packages=("${game_packages[@]}") ;;
package) packages=("${game_packages[@]}" build-essential dpkg-dev debhelper) ;;
all)
    packages=(
        "${game_packages[@]}" pkg-config clang-format
        libgtest-dev libgmock-dev libbenchmark-dev libgl-dev
        xvfb xauth x11-utils valgrind python3
        # Building and checking the Debian package.
        build-essential dpkg-dev debhelper lintian desktop-file-utils appstream
    )
    ;;
*)
    echo "usage: $0 game|all|package" >&2
    exit 2
    ;;
esac

scripts/install-packages.sh "${packages[@]}"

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
