#!/usr/bin/env bash
# Runs COMMAND on a virtual display of its own, started for it and ended after it, and exits with
# its status. The checks that find the game's window by its title run through it: alone on their
# display, they can run beside each other and beside the tests' windows on the shared display.
#
# Usage: own_display.sh COMMAND...
#
# Hand-written, like scripts/on-display, for what xvfb-run lacks: xvfb-run -a picks its display
# number before the server starts, so two started at once can pick the same one; Xvfb -displayfd
# lets the server take a free number itself and tells it once clients can connect. A display
# that does not come up is the infrastructure's failure, and only that is tried again.
set -euo pipefail

numberfile=$(mktemp)
server=
trap '[[ -z $server ]] || kill "$server" 2>/dev/null || true; rm -f "$numberfile"' EXIT
for attempt in 1 2 3; do
    : >"$numberfile"
    # -noreset, as on the shared display: a check that closes the game's window leaves the
    # server without clients, and one connecting during a reset fails.
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$numberfile" \
        >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 100); do
        [[ -s $numberfile ]] && break
        sleep 0.05
    done
    [[ -s $numberfile ]] && break
    kill "$server" 2>/dev/null || true
    wait "$server" || true
    server=
    echo "The virtual display did not start (attempt $attempt)." >&2
done
[[ -n $server ]] || exit 1

status=0
DISPLAY=:$(cat "$numberfile") "$@" || status=$?
exit "$status"
