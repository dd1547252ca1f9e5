#!/usr/bin/env bash
# The real game under valgrind's memcheck on the display. Once its first frames are up, the ball
# is rolled away from the start with D and the level restarted with R, three times over, all
# through X key events, and then the window manager's close request ends it: a few hundred
# frames, three level rebuilds. Passes when every restart shows the start again, the game exits
# with status 0, and memcheck reports no error and no definite leak outside the graphics
# stack's noise (valgrind.supp).
#
# Mesa's software rasteriser (softpipe) draws here instead of its JIT-compiled llvmpipe: code
# generated at run time is what memcheck is slowest at, about eight times slower per frame.
#
# Usage: valgrind_check.sh GAME XPROBE SUPPRESSIONS   (run from build/, beside ../Assets)
set -euo pipefail

game=$1
probe=$2
suppressions=$3
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

require_display
command -v valgrind >/dev/null || fail "valgrind is not installed (scripts/setup.sh installs it)"

work=$(mktemp -d)
log=$work/memcheck.log
GALLIUM_DRIVER=softpipe valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
    --keep-debuginfo=yes --num-callers=40 --suppressions="$suppressions" --error-exitcode=99 \
    --log-file="$log" "$game" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The camera holds the ball 60 pixels below the middle of the window: red there.
ball_shown() {
    local r g b
    read -r r g b < <("$probe" pixel "$1" 400 360)
    ((r >= 150 && g <= 60))
}

# At the start the ball rests on a flat 3 m of ground, drawn at y = 375 from x = 370 to 460.
at_start() {
    local file=$1 flat=0 x r g b
    for x in 375 380 425 435 445 455; do
        while read -r r g b; do
            if ((r >= 150 && g >= 150 && b >= 150)); then
                flat=$((flat + 1))
                break
            fi
        done < <("$probe" pixel "$file" "$x" 373 "$x" 374 "$x" 375 "$x" 376 "$x" 377)
    done
    ((flat >= 5))
}

shot() {
    "$probe" shot "$title" "$work/$1.png" || fail "could not take picture $1"
    echo "$work/$1.png"
}

# Waits until a picture shows the ball resting at the level's start. Under memcheck frames take
# a good part of a second, and the game steps by the time the last frame took, so the ball may
# bounce about after a slow frame (a level build, a busy machine) before it settles again.
settled_at_start() {
    local name=$1 file
    for _ in $(seq "$(scaled 60)"); do
        file=$(shot "$name")
        ball_shown "$file" && at_start "$file" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended"
        sleep 0.5
    done
    return 1
}

"$probe" find "$title" "$(scaled 120)" >/dev/null || fail "no window titled '$title' within 120 s"
# Under memcheck the window shows long before the level's first frame does.
for _ in $(seq "$(scaled 120)"); do
    ball_shown "$(shot first)" && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its first frame"
    sleep 0.5
done
ball_shown "$work/first.png" || fail "the ball did not show within 60 s"
settled_at_start first || fail "the ball did not come to rest at the level's start"

for round in 1 2 3; do
    "$probe" key "$title" down d
    # Held until a picture shows the ball away from the start; frames are slow under memcheck.
    rolled=
    for _ in $(seq "$(scaled 60)"); do
        sleep 0.5
        if ! at_start "$(shot "rolled$round")"; then
            rolled=yes
            break
        fi
    done
    "$probe" key "$title" up d
    [[ -n $rolled ]] || fail "round $round: the ball did not roll away within 30 s"
    "$probe" key "$title" down r
    scaled_sleep 0.5
    "$probe" key "$title" up r
    settled_at_start "restarted$round" || fail "round $round: R did not restart the level"
    echo "round $round: rolled away and restarted"
done

"$probe" close "$title" || fail "could not send the close request"
# Leak checking at exit takes memcheck a while.
wait_for_exit "$pid" 60
status=0
wait "$pid" || status=$?
trap 'rm -rf "$work"' EXIT

if [[ $status -ne 0 ]]; then
    cat "$log" >&2
    [[ $status -eq 99 ]] && fail "memcheck found errors (the report is above)"
    fail "the game exited with status $status"
fi
grep -E "ERROR SUMMARY|definitely lost" "$log" || true
echo "no memory errors in three restarts; closed with exit status 0"
