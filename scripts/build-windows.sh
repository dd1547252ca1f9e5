#!/usr/bin/env bash
# Cross-builds the game, its tools and its tests for 64-bit Windows on Debian 12 into
# build-windows/, and writes the zip dist/kplx-zorvane-<version>-windows-x64.zip (one folder,
# kplx-zorvane-<version>/) and the installer dist/kplx-zorvane-<version>-windows-x64-setup.exe.
#
# The work is CMake's: the superbuild in cmake/deps/ builds the libraries Debian ships no Windows
# build of from Debian's source packages (apt-get source) into build-windows/deps/prefix/, and the
# windows workflow preset configures, builds and packs the game (CPack's ZIP and NSIS
# generators). They are two CMake projects, since the game's configure needs the libraries
# installed: this script runs the one after the other, after installing the packages
# (debian/control's pkg.kplx-zorvane.windows profile). A second run only rebuilds what changed.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-packages.sh nocheck,pkg.kplx-zorvane.windows

(cd cmake/deps && cmake --workflow --preset windows)
cmake --workflow --preset windows
