#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [FOLDER] writes kplx-zorvane_<version>_amd64.deb
# into FOLDER (default build-package/) and prints its path. The game alone is built, with
# Debian's hardening flags, installed under /usr; dpkg-shlibdeps finds its dependencies.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
folder=${1:-build-package}

scripts/setup.sh package

if [[ ! -f $folder/CMakeCache.txt ]]; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
        cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_TOOLS=OFF -DZORVANE_BUILD_BENCHMARKS=OFF
fi
cmake --build "$folder" -j"$(nproc)"
rm -f "$folder"/kplx-zorvane_*.deb
(cd "$folder" && cpack -G DEB >/dev/null)
ls "$folder"/kplx-zorvane_*_amd64.deb
