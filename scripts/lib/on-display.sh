# Sourced by the scripts that run the game's programs, which need an X display.
#
#   on_display COMMAND...   runs COMMAND on the current display, or on a virtual one when there
#                           is none, and returns its status
#
# xvfb-run now and then fails to bring its display up; the command leaves a marker once it has
# reached the display, so a missing marker tells that failure apart from a failing command, and
# only that is tried again.

on_display() {
    if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
        "$@"
        return
    fi
    local marker status attempt
    marker=$(mktemp -u "${TMPDIR:-/tmp}/zorvane-display.XXXXXX")
    for attempt in 1 2; do
        rm -f "$marker"
        status=0
        # -noreset: Xvfb otherwise resets each time its last client leaves, as when a test closes
        # its last window, and a test connecting during that reset fails or aborts.
        xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
            bash -c 'xdpyinfo >/dev/null 2>&1 || exit 1; touch "$0" && exec "$@"' "$marker" "$@" ||
            status=$?
        if [[ -e $marker ]]; then
            rm -f "$marker"
            return "$status"
        fi
        echo "The virtual display did not start (attempt $attempt, status $status)." >&2
    done
    return 1
}
