# Shared by the end-to-end scripts, which source it: the window's title, failing with a message,
# every time limit scaled, the start and end of a check that runs the game, claiming a display
# number nobody serves, closing the game through the window manager's close request, waiting for
# the picture to come to rest, and running the probe program.

title="KPLX Zorvane"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every time limit of the checks, and the few pauses that wait for no event, are multiplied by
# ZORVANE_TEST_TIME_FACTOR (a whole number, 1 when unset): under emulation (qemu-user) every
# program runs many times slower, and a wait bounded for a native run would give up too soon.
time_factor=${ZORVANE_TEST_TIME_FACTOR:-1}
[[ $time_factor =~ ^[1-9][0-9]{0,3}$ ]] ||
    fail "ZORVANE_TEST_TIME_FACTOR is '$time_factor', not a whole number from 1 to 9999"
# scaled N: N (seconds, or tries of a bounded wait) times the factor.
scaled() {
    echo $(($1 * time_factor))
}
# scaled_sleep SECONDS: sleeps that long times the factor (SECONDS may have a fraction).
scaled_sleep() {
    sleep "$(awk -v s="$1" -v f="$time_factor" 'BEGIN { print s * f }')"
}

require_display() {
    [[ -n ${DISPLAY:-} ]] || fail "no X display; run through ./test.sh"
}

# claim_display_number: sets $number to a display number no X server listens on, the first free
# one from 90 up, and claims it with a lock file as an X server claims its own, so that no server
# started meanwhile (by another suite running at the same time, say) takes it.
# release_display_number gives it back; a check's exit does so too.
claimed_display=
claim_display_number() {
    number=90
    until [[ ! -e /tmp/.X11-unix/X$number ]] &&
        (set -C && printf '%10d\n' $$ >"/tmp/.X$number-lock") 2>/dev/null; do
        number=$((number + 1))
    done
    claimed_display=$number
}
release_display_number() {
    [[ -z $claimed_display ]] || rm -f "/tmp/.X$claimed_display-lock"
    claimed_display=
}

# The start of a check that runs the game: a display at hand, $work a fresh folder for the
# check's files, and at exit the game ($pid, once the check has started it) ended and the folder
# removed, so that a failed check leaves neither behind. A check that has waited for the game
# clears $pid, so that nothing is sent to a process id the system may have given away.
begin_game_check() {
    require_display
    work=$(mktemp -d)
    pid=
    trap end_game_check EXIT
}
end_game_check() {
    if [[ -n $pid ]]; then
        kill "$pid" 2>/dev/null || true
    fi
    release_display_number
    rm -rf "$work"
}

# Waits up to SECONDS (scaled) for process PID to end after a close request; fails if it is still
# running.
wait_for_exit() {
    local pid=$1 seconds
    seconds=$(scaled "$2")
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the game was still running $seconds s after the close request"
}

# Starts the game, COMMAND..., in the background as $pid, and waits up to 10 s (scaled) for its
# window through PROBE (the probe program, or the probe function below); $found is then the probe's
# line for the window: its id, then its size last.
start_game() {
    local probe_command=$1
    shift
    "$@" &
    pid=$!
    found=$("$probe_command" find "$title" "$(scaled 10)") ||
        fail "no window titled '$title' within $(scaled 10) s"
}

# Sends the game's window the close request through PROBE (the probe program, or the probe
# function below) and expects the game, $pid, to end within 5 s with status 0.
close_game() {
    local probe_command=$1 status=0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before it was asked to"
    "$probe_command" close "$title" || fail "could not send the close request"
    wait_for_exit "$pid" 5
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "the game exited with status $status"
}

# Waits, taking pictures of the game's window through PROBE (the probe program, or the probe
# function below) into FILE, until three in a row a tenth of a second apart (scaled) show the red
# ball and are the same: the ball at rest, and the camera that follows it with it. Fails after
# SECONDS (scaled). Each frame draws the whole window anew, so a moving ball, and the level moving
# past it, change the picture; a window that shows no ball yet has not drawn the level, and its
# pictures stay the same without anything being at rest (under load or emulation, the first
# frame of a level can take longer than the pictures' spacing). SECONDS only bounds a failure:
# the checks give 30, where the ball rests within a few seconds natively, because under qemu the
# level moves many times slower than the clock and takes most of a scaled 10 s to come to rest.
wait_until_still() {
    local probe_command=$1 file=$2 seconds previous same=0 red
    seconds=$(scaled "$3")
    previous=$(dirname "$file")/previous-$(basename "$file")
    "$probe_command" shot "$title" "$previous" || fail "could not take a picture"
    for _ in $(seq $(($3 * 10))); do
        scaled_sleep 0.1
        "$probe_command" shot "$title" "$file" || fail "could not take a picture"
        read -r red _ < <("$probe_command" count "$file" 200 255 0 60 0 60)
        if ((red >= 20)) && cmp -s "$previous" "$file"; then
            same=$((same + 1))
            ((same == 2)) && return 0
        else
            same=0
            mv "$file" "$previous"
        fi
    done
    fail "the picture did not come to rest within $seconds s"
}

# Waits, with D held from the start of Level 1, until the ball has rolled up to the first pair of
# red doors: pictures are taken through PROBE into FILE until the roof over the doors is in view
# where it is once the ball rests against them, at least 11 white points of its lines in columns
# x = 425 to 455, y = 280 to 330 (at the start, and on the way, that part of the window is
# black). The roof is a line of the level, drawn with textures or without. Fails after SECONDS
# (scaled).
wait_for_the_doors() {
    local probe_command=$1 file=$2 seconds points=() x y white
    seconds=$(scaled "$3")
    for y in $(seq 280 330); do
        for x in $(seq 425 3 455); do
            points+=("$x" "$y")
        done
    done
    for _ in $(seq $((seconds * 10))); do
        "$probe_command" shot "$title" "$file" || fail "could not take a picture"
        white=$("$probe_command" pixel "$file" "${points[@]}" |
            awk '$1 >= 150 && $2 >= 150 && $3 >= 150' | wc -l)
        ((white >= 11)) && return 0
        sleep 0.1
    done
    fail "the ball did not reach the doors within $seconds s ($white points of their roof in view)"
}

# Runs the probe program the script was given ($probe_binary), for helpers that take a command.
probe() {
    "$probe_binary" "$@"
}
