#!/usr/bin/env bash
# The real game on the display: its window appears with the right title and size, and the
# window manager's close request ends the process cleanly within a few seconds.
#
# Usage: window_e2e.sh GAME XPROBE   (run from build/, where the game finds ../Assets)
set -euo pipefail

game=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

begin_game_check
start_game "$probe" "$game"
echo "window: $found"
size=${found##* }
[[ $size == 800x600 ]] || fail "window is $size, expected 800x600"

close_game "$probe"
echo "closed with exit status 0"
