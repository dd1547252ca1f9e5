#!/usr/bin/env bash
# X errors that the game and its tools must survive, and displays they must refuse cleanly, each
# case on a virtual display of its own that the script starts:
#
# - A stale window-manager property: after a window manager has died, the root window's
#   _NET_SUPPORTING_WM_CHECK names a window that no longer exists, and asking about it is an X
#   error (BadWindow). It is not fatal: the game shows its window and ends with status 0 on the
#   close request, and the proof completes Level 1 with status 0, each telling the error in one
#   line, not in Xlib's report of several that ends the process.
# - A display that goes away under the running game: fatal, and said in one line, status 1.
# - The game's window destroyed by another client (as `xdotool windowclose` does): the game ends
#   with one line and status 1, rather than spin on without a window.
# - Displays without usable OpenGL (no GLX extension, 16 bits per pixel): the tools refuse them
#   with the game's one line naming the display, and every tool's status for it, 4 (see
#   docs/development.md, "Exit statuses"), not with Xlib's raw reports.
#
# Usage: xerrors_e2e.sh GAME XPROBE PROVE SOAK   (run from build/; needs Xvfb and xauth)
set -euo pipefail

game=$1
probe_binary=$2
prove=$3
soak=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The committed replays, wherever the build folder is.
replays=$(cd "$(dirname "${BASH_SOURCE[0]}")/../replays" && pwd)

# The program told the X error in one line, and printed none of Xlib's report. (Without the
# error this case would prove nothing: the probe's stale property must cause it.)
expect_x_error_told_once() {
    local case=$1 file=$2 told
    ! grep -q "X Error of failed request\|XIO:" "$file" || fail "$case: Xlib's report: $(cat "$file")"
    told=$(grep -c "ignored an X error" "$file" || true)
    ((told == 1)) || fail "$case: the X error told $told times: $(cat "$file")"
    echo "$case: $(grep "ignored an X error" "$file")"
}

stale_window_manager() {
    local err=$1/err status pid
    probe stale-wm >/dev/null || fail "could not leave a stale _NET_SUPPORTING_WM_CHECK"
    "$game" >/dev/null 2>"$err" &
    pid=$!
    probe find "$title" "$(scaled 10)" >/dev/null || fail "stale window manager: no window: $(cat "$err")"
    probe close "$title" || fail "could not send the close request"
    wait_for_exit "$pid" 10
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "stale window manager: the game ended with $status: $(cat "$err")"
    expect_x_error_told_once "stale window manager, the game" "$err"

    # Where this build's Box2D is not the recording's, the proof searches; --jobs 0 keeps that
    # search in this one process, since each worker's hidden window would meet the stale property
    # too and tell it in a line of its own that cannot be told apart from this process's.
    status=0
    timeout "$(scaled 60)" "$prove" --level 1 --replay "$replays/level1.txt" \
        --jobs 0 >"$1/log" 2>"$err" || status=$?
    [[ $status -eq 0 ]] ||
        fail "stale window manager: the proof ended with $status: $(cat "$err" "$1/log")"
    grep -q "completed: level 1" "$1/log" || fail "stale window manager: $(cat "$1/log")"
    expect_x_error_told_once "stale window manager, the proof" "$err"
}

destroyed_window() {
    local err=$1/err status pid
    "$game" >/dev/null 2>"$err" &
    pid=$!
    probe find "$title" "$(scaled 10)" >/dev/null || fail "destroyed window: no window: $(cat "$err")"
    probe destroy "$title" || fail "could not destroy the window"
    wait_for_exit "$pid" 5
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 1 ]] || fail "destroyed window: the game ended with $status: $(cat "$err")"
    [[ $(grep -c "its window on the X display \"$DISPLAY\" was destroyed" "$err") -eq 1 ]] &&
        ! grep -q "ignored an X error\|X Error of failed request\|XIO" "$err" ||
        fail "destroyed window: not the game's one line: $(cat "$err")"
    echo "destroyed window: $(grep "was destroyed" "$err")"
}

# A tool on a display without usable OpenGL: the game's one line naming it, and the status.
refused_by_tools() {
    local text=$2 err=$1/err status lines
    local tools=(
        "4|$prove --level 1 --replay $replays/level1.txt"
        "4|$soak --frames 10 --seed 1"
        # Built beside the proof. Its workers are started before it looks at the display.
        "4|${prove%/*}/zorvane-search --level 1"
        "4|${prove%/*}/zorvane-level-shot 1 $1/level1.png"
    )
    for row in "${tools[@]}"; do
        IFS='|' read -r expected command <<<"$row"
        status=0
        # shellcheck disable=SC2086 # the command's words
        timeout "$(scaled 60)" $command >/dev/null 2>"$err" || status=$?
        lines=$(wc -l <"$err")
        [[ $status -eq $expected && $lines -eq 1 ]] ||
            fail "${command%% *}: status $status, $lines lines: $(cat "$err")"
        grep -qF "KPLX Zorvane cannot show its window" "$err" && grep -qF "\"$DISPLAY\"" "$err" &&
            grep -qF -- "$text" "$err" || fail "${command%% *}: '$(cat "$err")' does not say '$text'"
        echo "$(basename "${command%% *}"): $(cat "$err")"
    done
}

if [[ -n ${ZORVANE_XERRORS_CASE:-} ]]; then
    # On the virtual display: the case itself.
    xdpyinfo >/dev/null 2>&1 || exit 3
    touch "$ZORVANE_XERRORS_MARKER"
    "$ZORVANE_XERRORS_CASE" "$(dirname "$ZORVANE_XERRORS_MARKER")" "${ZORVANE_XERRORS_TEXT:-}"
    exit
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs this script's case on a virtual display started for it. xvfb-run now and then fails to
# bring its display up; only a run that never reached the display is tried again.
on_virtual_display() {
    local screen=$1 case=$2 text=${3:-} attempt status
    for attempt in 1 2; do
        rm -f "$out/marker"
        status=0
        ZORVANE_XERRORS_CASE=$case ZORVANE_XERRORS_MARKER=$out/marker ZORVANE_XERRORS_TEXT=$text \
            xvfb-run -a -s "$screen" "$0" "$game" "$probe_binary" "$prove" "$soak" ||
            status=$?
        if [[ -e $out/marker ]]; then
            return "$status"
        fi
        echo "The virtual display did not start (attempt $attempt)." >&2
    done
    fail "no virtual display for '$screen'"
}

# A display of its own that the case kills. The server picks a free number itself and writes it
# once it takes clients (-displayfd), so no other server can take the number in between; it does
# not reset when its last client leaves (-noreset), so the game does not meet a reset on its way
# in: what this case kills is a display the game is already on.
lost_display() {
    local number server pid status
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$out/display-number" \
        >/dev/null 2>&1 &
    server=$!
    for _ in $(seq "$(scaled 100)"); do
        [[ -s $out/display-number ]] && break
        sleep 0.1
    done
    [[ -s $out/display-number ]] || fail "lost display: the virtual display did not start"
    number=$(<"$out/display-number")
    DISPLAY=:$number "$game" >/dev/null 2>"$out/err" &
    pid=$!
    DISPLAY=:$number probe find "$title" "$(scaled 10)" >/dev/null || {
        kill "$server" "$pid" 2>/dev/null || true
        fail "lost display: no window: $(cat "$out/err")"
    }
    kill "$server"
    wait "$server" || true
    wait_for_exit "$pid" 10
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 1 ]] || fail "lost display: the game ended with $status: $(cat "$out/err")"
    [[ $(grep -c "lost the connection to the X display \":$number\"" "$out/err") -eq 1 ]] &&
        ! grep -q "XIO\|X connection to" "$out/err" ||
        fail "lost display: not the game's one line: $(cat "$out/err")"
    echo "lost display: $(grep "lost the connection" "$out/err")"
}
lost_display

on_virtual_display "-screen 0 1024x768x24" destroyed_window
# -noreset: the property is left by a client that has gone; a server that resets when its last
# client leaves would drop it.
on_virtual_display "-screen 0 1024x768x24 -noreset" stale_window_manager
on_virtual_display "-screen 0 800x600x24 -extension GLX" refused_by_tools "has no OpenGL"
on_virtual_display "-screen 0 800x600x16" refused_by_tools "no usable OpenGL visual"
