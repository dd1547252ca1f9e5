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

# CMake writes the Makefile only once a configure has succeeded; a configure that failed leaves
# its cache behind, and a folder with only that is configured again.
configured() {
    [[ -f build/Makefile ]]
}

if [[ $mode == game ]]; then
    # A build/ configured for the tests builds the game just as well: it is left as it is.
    if ! configured; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_BUILD_TESTS=OFF \
            -DZORVANE_BUILD_TOOLS=OFF -DZORVANE_BUILD_BENCHMARKS=OFF
    fi
    cmake --build build -j"$(nproc)" --target zorvane
elif [[ $mode == all ]]; then
    everything=(-DZORVANE_BUILD_TESTS=ON -DZORVANE_BUILD_TOOLS=ON -DZORVANE_BUILD_BENCHMARKS=ON)
    # CI holds the tree to no warnings at all (ZORVANE_WERROR=ON in the environment).
    if [[ -n ${ZORVANE_WERROR:-} ]]; then
        everything+=(-DZORVANE_WERROR="$ZORVANE_WERROR")
    fi
    if ! configured; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${everything[@]}"
    elif grep -Eq '^ZORVANE_BUILD_(TESTS|TOOLS|BENCHMARKS):BOOL=OFF$' build/CMakeCache.txt ||
        [[ -n ${ZORVANE_WERROR:-} ]]; then
        # Left by ./play.sh: switch the rest on, keeping everything else in the cache.
        cmake -S . -B build "${everything[@]}"
    fi
    cmake --build build -j"$(nproc)"
fi
