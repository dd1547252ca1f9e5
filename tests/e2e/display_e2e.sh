#!/usr/bin/env bash
# The real game where it cannot show its window: no DISPLAY, a display that does not exist, and
# virtual displays that give it no OpenGL to draw with (no GLX extension, 8 or 16 bits per pixel,
# indirect rendering, which this X server refuses). Each time it prints one line saying why,
# naming the display it tried, and exits with status 1: no abort, no crash, no raw X error.
#
# The same for a display that lets the game's check in and then refuses its window: one line and
# status 1, where SFML alone would abort.
#
# Then many starts in a row, each on a fresh virtual display that resets when its last client
# leaves, with the game its only client while it starts: each shows its window and ends with
# status 0 on the close request. (A display the game let go of between its own check and its
# window reset in that moment, and SFML aborted the process: about 1 start in 40.)
#
# Usage: display_e2e.sh GAME XPROBE [STARTS]   (STARTS on displays that reset, 200 if not given, a
# multiple of 4; needs Xvfb and xauth, as ./test.sh does; no display of its own)
set -euo pipefail

game=$1
probe=$2
starts=${3:-200}
lanes=4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[[ $starts =~ ^[0-9]+$ ]] && ((starts > 0 && starts % lanes == 0)) ||
    fail "STARTS must be a positive multiple of $lanes: $starts"

out=$(mktemp -d)
trap 'release_display_number; rm -rf "$out"' EXIT

# Runs the game with the given environment changes; leaves its status in $status and what it
# printed in $out/err.
run_game() {
    status=0
    env "$@" timeout "$(scaled 20)" "$game" >"$out/log" 2>"$out/err" || status=$?
}

# The game's output is one line with that text, and its status 1.
expect_one_line() {
    local case=$1 text=$2 lines
    lines=$(wc -l <"$out/err")
    [[ $status -eq 1 ]] || fail "$case: exit status $status, expected 1; it printed: $(cat "$out/err")"
    [[ $lines -eq 1 ]] || fail "$case: $lines lines, expected one: $(cat "$out/err")"
    grep -qF -- "$text" "$out/err" || fail "$case: '$(cat "$out/err")' does not say '$text'"
    echo "$case: $(cat "$out/err")"
}

run_game -u DISPLAY
expect_one_line "no DISPLAY" "DISPLAY is not set"

claim_display_number
run_game DISPLAY=:$number
expect_one_line "display :$number that does not exist" "\":$number\""
release_display_number

# On a virtual display started for the case. xvfb-run now and then fails to bring its display
# up, or to clean up after it; the game's display and status go through a file of their own, so
# that neither is taken for the game's status 1, and only a run that never got to the game is
# tried again.
on_virtual_display() {
    local screen=$1 marker="$out/marker" attempt
    shift
    for attempt in 1 2; do
        rm -f "$marker"
        xvfb-run -a -s "$screen" bash -c \
            'xdpyinfo >/dev/null 2>&1 || exit 1
             status=0; env "${@:2}" || status=$?
             echo "$DISPLAY $status" >"$1"' \
            - "$marker" "$@" timeout "$(scaled 20)" "$game" >"$out/log" 2>"$out/err" ||
            true
        if [[ -s $marker ]]; then
            read -r display status <"$marker"
            return
        fi
        echo "The virtual display did not start (attempt $attempt)." >&2
    done
    fail "no virtual display for '$screen'"
}

cases=(
    "no GLX extension|-screen 0 800x600x24 -extension GLX|has no OpenGL"
    "8 bits per pixel|-screen 0 800x600x8|has no OpenGL"
    "16 bits per pixel|-screen 0 800x600x16|no usable OpenGL visual"
    "indirect rendering|-screen 0 800x600x24|no usable OpenGL visual|LIBGL_ALWAYS_INDIRECT=1"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name screen text environment <<<"$row"
    on_virtual_display "$screen" ${environment:+"$environment"}
    expect_one_line "$name" "\"$display\""
    grep -qF -- "$text" "$out/err" || fail "$name: '$(cat "$out/err")' does not say '$text'"
done

# A display that lets one client in and then no more, as one that has gone or is full does: the
# game's own check gets through, the window SFML then opens does not. It is a virtual display
# behind the probe's relay, which stops listening once it has taken its one client. Its number
# is claimed, so that no server started meanwhile takes it.
claim_display_number
: >"$out/real-number"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$out/real-number" >/dev/null 2>&1 &
real_server=$!
for _ in $(seq "$(scaled 100)"); do
    [[ -s $out/real-number ]] && break
    sleep 0.05
done
[[ -s $out/real-number ]] || fail "no virtual display behind the relay"
"$probe" relay-once "/tmp/.X11-unix/X$(cat "$out/real-number")" \
    "/tmp/.X11-unix/X$number" &
relay=$!
for _ in $(seq "$(scaled 100)"); do
    [[ -S /tmp/.X11-unix/X$number ]] && break
    sleep 0.05
done
run_game DISPLAY=:$number
kill "$relay" "$real_server" 2>/dev/null || true
wait "$relay" "$real_server" 2>/dev/null || true
rm -f "/tmp/.X11-unix/X$number"
release_display_number
expect_one_line "display :$number that refuses the window" "the X display \":$number\" went away"

# Starts on displays that reset: LANES lanes side by side, each starting the game STARTS / LANES
# times, every time on a display of its own started for it (Xvfb without -noreset; -displayfd
# tells its number once it accepts clients, without a client of ours connecting and leaving).
# The probe looks for the window only once the game has long passed its start, so that the game
# is the display's only client until its window is open.

# Starts a fresh display for lane LANE: $server its process, $number its number. A display that
# does not come up is the infrastructure's failure, and only that is tried again.
start_resetting_display() {
    local lane=$1 attempt
    for attempt in 1 2 3; do
        : >"$out/number-$lane"
        Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$out/number-$lane" \
            >/dev/null 2>&1 &
        server=$!
        for _ in $(seq "$(scaled 100)"); do
            [[ -s $out/number-$lane ]] && break
            sleep 0.05
        done
        number=$(cat "$out/number-$lane")
        [[ -z $number ]] || return 0
        kill "$server" 2>/dev/null || true
        wait "$server" || true
        echo "A virtual display did not start (attempt $attempt)." >&2
    done
    return 1
}

resetting_lane() {
    local lane=$1 count=$2 server number pid status
    for _ in $(seq "$count"); do
        if ! start_resetting_display "$lane"; then
            echo "no virtual display" >>"$out/failures"
            return
        fi
        DISPLAY=:$number timeout "$(scaled 20)" "$game" >/dev/null 2>"$out/err-$lane" &
        pid=$!
        scaled_sleep 0.3
        if DISPLAY=:$number "$probe" find "$title" "$(scaled 10)" >/dev/null 2>&1; then
            DISPLAY=:$number "$probe" close "$title" >/dev/null 2>&1 || true
        fi
        status=0
        wait "$pid" || status=$?
        echo "$status" >>"$out/statuses"
        if [[ $status -ne 0 ]]; then
            echo "start on :$number: status $status: $(cat "$out/err-$lane")" >>"$out/failures"
        fi
        kill "$server" 2>/dev/null || true
        wait "$server" || true
    done
}

: >"$out/statuses"
: >"$out/failures"
lane_pids=()
for lane in $(seq "$lanes"); do
    resetting_lane "$lane" $((starts / lanes)) &
    lane_pids+=($!)
done
for lane_pid in "${lane_pids[@]}"; do
    wait "$lane_pid"
done
sort -n "$out/statuses" | uniq -c |
    awk '{ print "starts on displays that reset, status " $2 ": " $1 }'
[[ ! -s $out/failures ]] || fail "starts on displays that reset:
$(cat "$out/failures")"
[[ $(wc -l <"$out/statuses") -eq $starts ]] || fail "$(wc -l <"$out/statuses") starts of $starts"
