#!/usr/bin/env bash
# The real game on the display draws Level 1 with its textures: holding D rolls the ball from
# the start down the slope and up against the first red door, under the roof that shelters the
# magenta key between two red doors. There the picture shows the door texture (red in several
# shades, not one flat fill) and the key texture (magenta). The close request then ends the
# game with exit status 0.
#
# scripts/test-windows.sh runs it on the Windows build under wine; on Linux, assets_e2e looks at
# the same door and key.
#
# Usage: textures_e2e.sh GAME XPROBE   (run where the game finds its textures)
set -euo pipefail

game=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

begin_game_check
start_game "$probe" "$game"
# The first frames: the ball settles on the ground.
wait_until_still "$probe" "$work/start.png" 30
"$probe" key "$title" down d || fail "could not press D"
# The ball reaches the door in about a second; the door stops it, so it stays. Once the doors
# are in view, pictures are looked at until the ball rests against the door, for up to 3 s.
wait_for_the_doors "$probe" "$work/door.png" 10

# The right-hand red door, clear of the ball: 20 points, nearly all red, in at least 3 shades;
# and the magenta key between the doors.
key_points=()
for y in $(seq 322 4 366); do
    for x in 434 438 442; do
        key_points+=("$x" "$y")
    done
done
look_at_the_door() {
    local r g b
    door_red=0
    shades=()
    while read -r r g b; do
        if ((r >= 100 && g <= 40 && b <= 40)); then
            door_red=$((door_red + 1))
            shades[$r]=1
        fi
    done < <("$probe" pixel "$work/door.png" \
        450 320 455 320 460 320 465 320 470 320 450 330 455 330 460 330 465 330 470 330 \
        450 350 455 350 460 350 465 350 470 350 450 360 455 360 460 360 465 360 470 360)
    key=0
    while read -r r g b; do
        ((r >= 120 && b >= 120 && g <= 40 && r - b <= 20 && b - r <= 20)) && key=$((key + 1))
    done < <("$probe" pixel "$work/door.png" "${key_points[@]}")
    ((door_red >= 16 && ${#shades[@]} >= 3 && key >= 6))
}
declare -A shades=()
for _ in $(seq "$(scaled 30)"); do
    look_at_the_door && break
    sleep 0.1
    "$probe" shot "$title" "$work/door.png" || fail "could not take the picture"
done
"$probe" key "$title" up d || fail "could not release D"
((door_red >= 16)) || fail "no red door texture right of the ball ($door_red of 20 points red)"
((${#shades[@]} >= 3)) || fail "the door is one flat colour (${#shades[@]} shades), not its texture"
((key >= 6)) || fail "no magenta key texture between the doors ($key points)"

close_game "$probe"
echo "door texture in ${#shades[@]} shades and the magenta key drawn; closed with exit status 0"
