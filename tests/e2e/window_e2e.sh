#!/usr/bin/env bash
# The real game on the display: its window appears with the right title and size, and the
# window manager's close request ends the process cleanly within a few seconds.
#
# Usage: window_e2e.sh GAME XPROBE   (run from build/, where the game finds ../Assets)
set -euo pipefail

game=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

require_display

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

wait_for_exit "$pid" 5

status=0
wait "$pid" || status=$?
trap - EXIT
[[ $status -eq 0 ]] || fail "the game exited with status $status"
echo "closed with exit status 0"
