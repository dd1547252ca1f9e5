#!/usr/bin/env bash
# The real game on the display: its window appears with the right title and size, and the
# window manager's close request ends the process cleanly within a few seconds.
#
# Usage: window_e2e.sh GAME XPROBE   (run from build/, where the game finds ../Assets)
set -euo pipefail

game=$1
probe=$2
title="KPLX Zorvane"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -n ${DISPLAY:-} ]] || fail "no X display; run through ./test.sh"

"$game" &
pid=$!
# Never leave the game running behind a failed check.
trap 'kill "$pid" 2>/dev/null || true' EXIT

found=$("$probe" find "$title" 10) || fail "no window titled '$title' within 10 s"
echo "window: $found"
size=${found##* }
[[ $size == 800x600 ]] || fail "window is $size, expected 800x600"
kill -0 "$pid" 2>/dev/null || fail "the game ended before it was asked to"

"$probe" close "$title" || fail "could not send the close request"

for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game was still running 5 s after the close request"

status=0
wait "$pid" || status=$?
trap - EXIT
[[ $status -eq 0 ]] || fail "the game exited with status $status"
echo "closed with exit status 0"
