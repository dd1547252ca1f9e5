#!/usr/bin/env bash
# The game's window shows the game's own icon in its title bar and task button, the red ball
# of dist/icons, not the system's generic program icon: the largest icon the window gives is
# mostly opaque red with transparent corners.
#
# Usage: window_icon_e2e.sh GAME XPROBE
set -euo pipefail

game=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
require_display

"$game" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
"$probe" find "$title" 10 >/dev/null || fail "no window titled '$title' within 10 s"
# The icon is given just after the window opens.
sleep 1
read -r size red clear < <("$probe" icon "$title") || fail "the window gives no icon"
((red >= size * size / 2)) || fail "the ${size}-pixel icon is not the red ball ($red red pixels)"
((clear >= size * size / 8)) || fail "the ${size}-pixel icon has no transparent corners"
"$probe" close "$title" || fail "could not send the close request"
wait_for_exit "$pid" 5
status=0
wait "$pid" || status=$?
((status == 0)) || fail "the game exited with status $status"
echo "the title bar shows the ball: $red of ${size}x$size pixels red, $clear transparent"
