#!/usr/bin/env bash
# The game's window shows the game's own icon in its title bar and task button, the red ball
# of dist/icons, not the system's generic program icon: the largest icon the window gives is
# mostly opaque red with transparent corners.
#
# Usage: window_icon_e2e.sh FOLDER   (the game is FOLDER's zorvane.exe)
set -euo pipefail

folder=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_display

start_game "$folder" ./zorvane.exe
# The icon is given just after the window opens.
sleep 1
read -r size red clear < <("$probe" icon "$title") || fail "the window gives no icon"
((red >= size * size / 2)) || fail "the ${size}-pixel icon is not the red ball ($red red pixels)"
((clear >= size * size / 8)) || fail "the ${size}-pixel icon has no transparent corners"
close_game
echo "the title bar shows the ball: $red of ${size}x$size pixels red, $clear transparent"
