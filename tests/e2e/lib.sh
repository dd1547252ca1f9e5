# Shared by the end-to-end scripts, which source it: the window's title, failing with a message,
# the start and end of a check that runs the game, a display number nobody serves, closing the
# game through the window manager's close request, waiting for the picture to come to rest, and
# the sanitizer build's preload.

title="KPLX Zorvane"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

require_display() {
    [[ -n ${DISPLAY:-} ]] || fail "no X display; run through ./test.sh"
}

# A display number no X server listens on: the first free one from 90 up.
free_display_number() {
    local number=90
    while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do
        number=$((number + 1))
    done
    echo "$number"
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
    rm -rf "$work"
}

# Waits up to SECONDS for process PID to end after a close request; fails if it is still running.
wait_for_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the game was still running $seconds s after the close request"
}

# Starts the game, COMMAND..., in the background as $pid, and waits up to 10 s for its window
# through PROBE (the probe program, or the probe function below); $found is then the probe's
# line for the window: its id, then its size last.
start_game() {
    local probe_command=$1
    shift
    "$@" &
    pid=$!
    found=$("$probe_command" find "$title" 10) || fail "no window titled '$title' within 10 s"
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
# function below) into FILE, until three in a row a tenth of a second apart are the same: the
# ball at rest, and the camera that follows it with it. Fails after SECONDS. Each frame draws the
# whole window anew, so a moving ball, and the level moving past it, change the picture. Until
# the first frame is drawn the window is one colour all over, as still as a picture at rest (on
# a busy machine for longer than those two tenths): the pictures count from the first that shows
# more than one colour.
wait_until_still() {
    local probe_command=$1 file=$2 seconds=$3 previous same=0 shades=0
    previous=$(dirname "$file")/previous-$(basename "$file")
    for _ in $(seq $((seconds * 10))); do
        "$probe_command" shot "$title" "$previous" || fail "could not take a picture"
        read -r _ shades < <("$probe_command" count "$previous" 0 255 0 255 0 255) ||
            fail "could not count the colours of a picture"
        ((shades > 1)) && break
        sleep 0.1
    done
    ((shades > 1)) || fail "the window showed nothing but one colour for $seconds s"
    for _ in $(seq $((seconds * 10))); do
        sleep 0.1
        "$probe_command" shot "$title" "$file" || fail "could not take a picture"
        if cmp -s "$previous" "$file"; then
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
# black). The roof is a line of the level, drawn with textures or without. Fails after SECONDS.
wait_for_the_doors() {
    local probe_command=$1 file=$2 seconds=$3 points=() x y white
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

# The sanitizer build preloads its runtime into every process of a test. Only the game and the
# probe are built for it; the shell's helpers (mktemp, sleep, rm) run without it, since its leak
# report would fail them. After this, $runtime holds the preload for the game's own runs, and
# probe runs the given probe binary with it.
keep_preload_for_game_and_probe() {
    probe_binary=$1
    runtime=${LD_PRELOAD:-}
    unset LD_PRELOAD
}
probe() {
    LD_PRELOAD=$runtime "$probe_binary" "$@"
}
