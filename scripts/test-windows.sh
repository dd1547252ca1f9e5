#!/usr/bin/env bash
# Runs the Windows build (scripts/build-windows.sh) under wine on a virtual X display (Xvfb,
# with Mesa's software OpenGL): its CTest suite (the windows test preset), in which every
# cross-built test binary, the soak and the autopilot run under wine (the preset's emulator,
# tests/windows/wine.sh), and the real zorvane.exe, the zip and the installer are looked at from
# outside with the Linux probe (tests/windows/). This script makes what those tests run in: the
# wine prefix, the display, a wineserver kept up, and the probe. It runs on the Debian release
# it is started on (12 with wine 8, 13 with wine 10): each release gets a wine prefix, a probe
# and a log of its own in build-windows/.
#
# Only a failure of the infrastructure is tried again: the display not starting here, wine not
# starting a program in the emulator. A failing test is never run again.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
out=$root/build-windows

if [[ ! -f $out/zorvane.exe ]]; then
    echo "No Windows build in build-windows/: run scripts/build-windows.sh first." >&2
    exit 1
fi

jobs=$(nproc)
if ((jobs > 4)); then
    jobs=4
fi

# ---- Packages for the Linux side: Xvfb, and the probe that looks at windows from outside -----
packages=(
    cmake make g++ libx11-dev libsfml-dev libbox2d-dev libgtest-dev libgmock-dev
    xvfb xauth x11-utils wine wine64 icoutils binutils
)
"$root/scripts/install-packages.sh" "${packages[@]}"

# The probe of the end-to-end tests, a Linux program: it finds wine's window on the display like
# any other. Built by a Linux configuration of its own for this release (the xprobe preset), so
# that this script needs no Linux build of the game.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
linux=$out/linux-$release
source scripts/lib/presets.sh
if needs_configure "$linux"; then
    cmake --preset xprobe -B "$linux"
fi
cmake --build "$linux" -j"$jobs" --target zorvane-xprobe
export ZORVANE_XPROBE=$linux/zorvane-xprobe

# ---- The virtual display and wine -------------------------------------------------------------
export WINEPREFIX=$out/wine-$release
export WINEDEBUG=-all
# No .NET or HTML engine: nothing here needs them, and wine would offer to install them. No menu
# builder: it would copy the installer's Start-menu entry into this machine's own menus.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

xvfb_pid=
stop_all() {
    wineserver -k 2>/dev/null || true
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap stop_all EXIT

# Starts Xvfb on a free display number and exports DISPLAY; tries a second time if it did not
# come up. -noreset: the server stays up while no client is connected, between two programs.
start_display() {
    local attempt number_file=$out/display-number
    for attempt in 1 2; do
        rm -f "$number_file"
        Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$number_file" \
            2>/dev/null &
        xvfb_pid=$!
        # The server writes its display number there once it accepts clients.
        for _ in $(seq 100); do
            [[ -s $number_file ]] && break
            sleep 0.1
        done
        if [[ -s $number_file ]] && DISPLAY=:$(<"$number_file") xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=:$(<"$number_file")
            return
        fi
        echo "The virtual display did not start (attempt $attempt)." >&2
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
    exit 1
}
start_display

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

status=0
ctest --preset windows -j"$jobs" --output-log "$out/test-$release.log" || status=$?
if ((status != 0)); then
    echo "Failed under wine (the list above); the whole log: build-windows/test-$release.log"
    exit 1
fi
echo "Everything passed under wine."
