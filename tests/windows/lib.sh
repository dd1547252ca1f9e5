# Shared by the Windows end-to-end scripts, which source it: the Linux scripts' helpers
# (tests/e2e/lib.sh), the Linux probe, a scratch folder, and the game started under wine and
# closed as a player closes it. They run under scripts/test-windows.sh's wine prefix, display and
# wineserver, which also names the probe built for this release in ZORVANE_XPROBE.

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

probe=${ZORVANE_XPROBE:-}
[[ -x $probe ]] || fail "ZORVANE_XPROBE names no probe program; run through scripts/test-windows.sh"

# The game, every process in helper_pids and the scratch folder never outlive the script, also
# when a check fails.
work=$(mktemp -d)
pid=
helper_pids=()
trap 'end_windows_e2e' EXIT
end_windows_e2e() {
    local process
    for process in $pid "${helper_pids[@]}"; do
        kill "$process" 2>/dev/null || true
    done
    rm -rf "$work"
}

# start_game FOLDER EXE: EXE under wine with FOLDER as its working directory and its error stream
# in $work/stderr, until its window is on the display.
start_game() {
    (cd "$1" && exec wine "$2" 2>"$work/stderr") &
    pid=$!
    "$probe" find "$title" 10 >/dev/null || fail "no window titled '$title' within 10 s"
}

# close_game: the close request, after which the game must end within 5 s with status 0.
close_game() {
    "$probe" close "$title" || fail "could not send the close request"
    wait_for_exit "$pid" 5
    local status=0
    wait "$pid" || status=$?
    pid=
    ((status == 0)) || fail "the game exited with status $status"
}

# wine_game FILE FOLDER EXE: writes FILE, a program that starts EXE under wine in FOLDER, as a
# shortcut whose "Start in" is FOLDER starts it; the game the Linux scripts take.
wine_game() {
    cat >"$1" <<SCRIPT
#!/bin/sh
cd "$2" && exec wine '$3'
SCRIPT
    chmod +x "$1"
}
