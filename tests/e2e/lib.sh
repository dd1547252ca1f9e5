# Shared by the end-to-end scripts, which source it: the window's title, failing with a message,
# and ending the game through the window manager's close request.

title="KPLX Zorvane"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

require_display() {
    [[ -n ${DISPLAY:-} ]] || fail "no X display; run through ./test.sh"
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
