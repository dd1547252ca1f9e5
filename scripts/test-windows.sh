#!/usr/bin/env bash
# Runs the Windows build (scripts/build-windows.sh) under wine on a virtual X display (Xvfb,
# with Mesa's software OpenGL): every cross-built test binary, the soak, the real zorvane.exe
# looked at from outside (also unpacked under folders named beyond ASCII, and installed by the
# installer), the message boxes it would show, its resources, and the autopilot through both
# levels, recording its replays again byte for byte. It runs on the Debian release it is started
# on (12 with wine 8, 13 with wine 10): each release gets a wine prefix and a probe of its own in
# build-windows/.
#
# A test binary counts as passed only when it exits with 0 and gtest printed its
# "[  PASSED  ]" line: under wine a test process has been seen to stop part-way with status 0.
# Only a failure of the infrastructure is tried again: the display not starting, or wine not
# starting a program (nothing at all printed by it).
#
# Left out, with why:
#   valgrind_e2e                 memcheck runs Linux programs, not wine's Windows ones
#   bench_smoke, bench_report    Debian has no mingw build of Google Benchmark
#   the sanitizer pass           mingw's gcc has no AddressSanitizer or its runtimes
#   display_e2e                  X displays that fail; on Windows the display check is a no-op
#   assets_e2e                   the Linux install layout; textures_e2e checks the zip's instead
#   bad_arguments                calls the Linux build's tools; their parser is the same code
#   search_worker_test           kills the search's worker processes, which only Linux forks
#   replay_test's tool cases     run the tools through popen and a POSIX shell
# window_e2e and level_e2e run here with zorvane.exe of build-windows/ under wine as the game,
# textures_e2e with the one of the unpacked zip, started in its bin/; the soak and the autopilot
# play the committed replays (tests/replays), as on Linux.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
out=$root/build-windows

if [[ ! -f $out/zorvane.exe ]]; then
    echo "No Windows build in build-windows/: run scripts/build-windows.sh first." >&2
    exit 1
fi

# ---- Packages for the Linux side: Xvfb, and the probe that looks at windows from outside -----
packages=(g++ libx11-dev libsfml-dev xvfb xauth x11-utils wine wine64 icoutils binutils)
"$root/scripts/install-packages.sh" "${packages[@]}"

# The end-to-end scripts' probe, a Linux program: it finds wine's window on the display like any
# other. Built on its own, so that this script needs no Linux build of the game.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
linux=$out/linux-$release
probe=$linux/zorvane-xprobe
# It reads and writes pictures through the game's SFML seam.
compat=$root/src/app/SfmlCompat
if [[ ! -x $probe || $root/tests/e2e/xprobe.cpp -nt $probe || $compat.cpp -nt $probe ||
    $compat.hpp -nt $probe ]]; then
    mkdir -p "$linux"
    g++ -std=c++20 -O2 -Wall -Wextra -I"$root/src" -o "$probe" "$root/tests/e2e/xprobe.cpp" \
        "$compat.cpp" -lsfml-graphics -lsfml-window -lsfml-system -lX11
fi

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
# Kept running through every program below, instead of a new one for each.
wineserver -p

cd "$out"
logs=$out/test-logs-$release
rm -rf "$logs"
mkdir -p "$logs"
failures=()

# run_gtest NAME ARGUMENTS...: one test binary under wine, judged by its status and its line.
run_gtest() {
    local name=$1 log=$logs/$1.log status attempt
    shift
    for attempt in 1 2; do
        status=0
        wine "./$name.exe" "$@" >"$log" 2>&1 || status=$?
        # Not one line from gtest: wine did not start the program. Anything else is the test's.
        if grep -q '^\[==========\] Running' "$log" || ((attempt == 2)); then
            break
        fi
        echo "wine did not start $name (status $status); once more"
    done
    if ((status == 0)) && grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"
    then
        echo "PASS $name ($(grep '^\[  PASSED  \]' "$log"))"
    else
        echo "FAIL $name (status $status), log: $log"
        grep -E '^\[  FAILED  \]|Failure$' "$log" | head -n 20 || true
        failures+=("$name")
    fi
}

# run_program NAME COMMAND...: anything else, judged by its status; its output is kept.
run_program() {
    local name=$1 log=$logs/$1.log status=0
    shift
    "$@" >"$log" 2>&1 || status=$?
    if ((status == 0)); then
        echo "PASS $name ($(grep -v -E '^(Warning|Requested|Created):' "$log" | tail -n 1))"
    else
        echo "FAIL $name (status $status), log: $log"
        tail -n 20 "$log"
        failures+=("$name")
    fi
}

echo "== The test binaries under wine"
for binary in zorvane_*_test.exe; do
    run_gtest "${binary%.exe}"
done

echo "== The game and its tools under wine"
# The game as the end-to-end scripts start it: zorvane.exe under wine, from build-windows/.
game=$linux/zorvane-under-wine
cat >"$game" <<EOF
#!/bin/sh
exec wine "$out/zorvane.exe"
EOF
chmod +x "$game"
run_program window_e2e "$root/tests/e2e/window_e2e.sh" "$game" "$probe"
run_program level_e2e "$root/tests/e2e/level_e2e.sh" "$game" "$probe"
run_program window_icon_e2e "$root/tests/windows/window_icon_e2e.sh" "$game" "$probe"

# The textures as a player gets them: the zip unpacked (one folder), the game started in its bin/.
zip=$(ls "$root"/dist/kplx-zorvane-*-windows-x64.zip)
folder=$(basename "$zip" -windows-x64.zip)
unpacked=$out/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
run_program zip_layout bash -c '[[ $1 == "$2" ]] && echo "one folder at the top: $2"' - \
    "$(ls -A "$unpacked")" "$folder"
unpacked_game=$linux/unpacked-zorvane-under-wine
cat >"$unpacked_game" <<EOF
#!/bin/sh
cd "$unpacked/$folder/bin" && exec wine ./zorvane.exe
EOF
chmod +x "$unpacked_game"
run_program textures_e2e "$root/tests/e2e/textures_e2e.sh" "$unpacked_game" "$probe"

# The zip unpacked where players keep games, under folders named beyond ASCII (and beyond the
# ANSI code page), the game started by its full path from C:\, as a shortcut with another
# "Start in" folder starts it.
c_drive=$WINEPREFIX/drive_c
places=(
    "textures_e2e_latin|users/Zoë/Saved Games/KPLX Zorvane"
    "textures_e2e_cyrillic|users/Дмитрий/Игры"
)
for place in "${places[@]}"; do
    test_name=${place%%|*}
    place=${place#*|}
    top_folder=$c_drive/$(cut -d/ -f1-2 <<<"$place")
    rm -rf "$top_folder"
    mkdir -p "$c_drive/$place"
    (cd "$c_drive/$place" && cmake -E tar xf "$zip")
    windows_exe="C:\\${place//\//\\}\\$folder\\bin\\zorvane.exe"
    far_game=$linux/$test_name-game
    cat >"$far_game" <<EOF
#!/bin/sh
cd "$c_drive" && exec wine '$windows_exe'
EOF
    chmod +x "$far_game"
    run_program "$test_name" "$root/tests/e2e/textures_e2e.sh" "$far_game" "$probe"
    rm -rf "$top_folder"
done

run_program message_box_e2e "$root/tests/windows/message_box_e2e.sh" "$unpacked/$folder/bin" \
    "$probe"
run_program resources_check "$root/tests/windows/resources_check.sh" \
    "$unpacked/$folder/bin/zorvane.exe" "$root" "$probe"
setup=$(ls "$root"/dist/kplx-zorvane-*-windows-x64-setup.exe)
run_program installer_e2e "$root/tests/windows/installer_e2e.sh" "$setup" "$probe"

run_program soak wine ./zorvane-soak.exe --frames 4000 --seed 1
# The autopilot plays the committed replays, the same as on Linux, and records what it played:
# frame for frame the same files, byte for byte, or the simulation differs between the systems.
replayed=$logs/replayed
mkdir -p "$replayed"
same_replays() {
    wine ./zorvane-autoplay.exe --record "$(winepath -w "$replayed")\\level{level}.txt" || return
    local level
    for level in 1 2; do
        cmp "$replayed/level$level.txt" "$root/tests/replays/level$level.txt" || return
    done
    echo "both levels' replays recorded again byte for byte"
}
run_program autoplay same_replays

if ((${#failures[@]} > 0)); then
    echo "Failed under wine: ${failures[*]}"
    exit 1
fi
echo "Everything passed under wine."
