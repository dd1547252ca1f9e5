#!/usr/bin/env bash
# The real game on the display, seen from outside: after the first frames the red ball of
# Level 1 sits at window pixel (400, 360), 60 pixels below the middle where the camera puts it,
# on the white ground line just under it. Holding D for a second rolls it on: the camera keeps
# the ball at (400, 360) while the picture under it moves. The close request then ends the game
# with exit status 0.
#
# Usage: level_e2e.sh GAME XPROBE   (run from build/, where the game finds ../Assets)
set -euo pipefail

game=$1
probe_binary=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

begin_game_check
start_game probe "$game"

# Prints "R G B" for each X Y pair, one line each.
pixels() {
    local file=$1
    shift
    probe pixel "$file" "$@"
}

# The ball: its centre in a ball colour (red, the blue radius line drawn over it, or the two
# blended where the line only half covers the pixel, such as 128 0 128) and at least three of
# four points 6 pixels from it pure red, whichever way the radius line points.
ball_at_centre() {
    local file=$1 red=0 r g b
    read -r r g b < <(pixels "$file" 400 360)
    ((r + b >= 200 && g <= 60)) || return 1
    while read -r r g b; do
        ((r >= 200 && g <= 60 && b <= 60)) && red=$((red + 1))
    done < <(pixels "$file" 394 360 406 360 400 354 400 366)
    ((red >= 3))
}

# The ground: a light grey or white pixel (the line is smoothed over two rows) in the column at
# x within rows 372 to 378.
ground_at() {
    local file=$1 x=$2 r g b
    while read -r r g b; do
        ((r >= 150 && g >= 150 && b >= 150)) && return 0
    done < <(pixels "$file" "$x" 372 "$x" 373 "$x" 374 "$x" 375 "$x" 376 "$x" 377 "$x" 378)
    return 1
}

# The flat start of the ground, 3 m long, runs from x = 370 to 460 at y = 375 when the ball
# rests on it; these columns lie on either side of the ball (x = 385 to 415).
flat_columns=(375 380 425 435 445 455)

# The first frames: the ball settles on the ground.
wait_until_still probe "$work/start.png" 30
ball_at_centre "$work/start.png" || fail "no red ball at (400, 360) at the start"
ground_at "$work/start.png" 400 || fail "no ground line just under the ball at the start"
for x in "${flat_columns[@]}"; do
    ground_at "$work/start.png" "$x" || fail "no flat ground at x = $x, y = 375 at the start"
done

# Down the slope beyond the flat, the flat has moved away from under the ball; the slope may
# cross that row once or twice. Pictures are taken while D is held until that shows, for up to
# 5 s; the ball rolls off the flat in well under one.
flat_left() {
    local file=$1 still=0 x
    for x in "${flat_columns[@]}"; do
        ground_at "$file" "$x" && still=$((still + 1))
    done
    ((still <= 2))
}
probe key "$title" down d || fail "could not press D"
rolled=
for _ in $(seq "$(scaled 50)"); do
    sleep 0.1
    probe shot "$title" "$work/rolled.png" || fail "could not take the second picture"
    if flat_left "$work/rolled.png"; then
        rolled=yes
        break
    fi
done
probe key "$title" up d || fail "could not release D"
[[ -n $rolled ]] || fail "the picture under the ball did not move within 5 s of holding D"
ball_at_centre "$work/rolled.png" || fail "the camera lost the ball: no red ball at (400, 360)"

close_game probe
echo "ball held at (400, 360) while the level rolled by; closed with exit status 0"
