#!/usr/bin/env bash
# Runs the Windows build (scripts/build-windows.sh) under wine: its CTest suite, the windows test
# preset, in which every cross-built test binary, the soak and the autopilot run under wine (the
# preset's emulator, tests/windows/wine.sh), and the real zorvane.exe, the zip and the installer
# are looked at from outside with the Linux probe (tests/windows/).
#
# No standard tool makes what those tests run in, which this script does: the Linux probe (the
# xprobe preset, built for this release), a wine prefix, and a wineserver kept up through every
# test, on the display scripts/on-display gives. It runs on the Debian release it is started on
# (12 with wine 8, 13 with wine 10): each release gets a wine prefix, a probe and a log of its own
# in build-windows/. Only wine not starting a program is tried again (the emulator), and the
# display not starting (scripts/on-display); a failing test is never run again.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$PWD/build-windows
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
export ZORVANE_XPROBE=$out/linux-$release/zorvane-xprobe
export WINEPREFIX=$out/wine-$release WINEDEBUG=-all
# No .NET or HTML engine: nothing here needs them, and wine would offer to install them. No menu
# builder: it would copy the installer's Start-menu entry into this machine's own menus.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

if [[ ${1:-} != --on-display ]]; then
    if [[ ! -f $out/zorvane.exe ]]; then
        echo "No Windows build in build-windows/: run scripts/build-windows.sh first." >&2
        exit 1
    fi
    # wine, and what the probe's Linux build and the display need: the suite's part.
    scripts/install-packages.sh pkg.kplx-zorvane.nodev,pkg.kplx-zorvane.windows
    cmake --preset xprobe -B "${ZORVANE_XPROBE%/*}" >/dev/null
    cmake --build "${ZORVANE_XPROBE%/*}" --target zorvane-xprobe
    exec scripts/on-display "$0" --on-display
fi

trap 'wineserver -k 2>/dev/null || true' EXIT
# A fresh wine prefix once (about 6 s). Managed = N: wine's windows do without a window
# manager, which there is none of; otherwise closing each of the tests' windows waits 2 s for
# one. The game's own window stays managed: an unmanaged one carries the frame and title bar
# wine draws itself, so it would not be the 800 x 600 of the game's picture the checks expect.
if [[ ! -f $WINEPREFIX/.zorvane-ready ]]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\AppDefaults\zorvane.exe\X11 Driver' /v Managed /d Y /f \
        >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.zorvane-ready"
fi
# Kept running through every program below, instead of a new one for each. Wine's own Windows
# processes (services.exe and the rest) are started here, away from the tests: started by a
# test's program, they would keep its output open, and CTest would wait for them to end.
wineserver -p
wineboot >/dev/null 2>&1

if ! ctest --preset windows --output-log "$out/test-$release.log"; then
    echo "Failed under wine (the list above); the whole log: build-windows/test-$release.log"
    exit 1
fi
echo "Everything passed under wine."
