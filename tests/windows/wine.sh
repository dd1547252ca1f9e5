#!/usr/bin/env bash
# CTest's emulator for the Windows build (CMAKE_CROSSCOMPILING_EMULATOR): runs one of its
# programs under wine. Where a test's pass is judged by its output (gtest's "[  PASSED  ]"
# line: under wine a test process has been seen to stop part-way with status 0), CTest ignores
# the status, so a status other than 0 is told in a line of its own, "... exited with status N
# under wine", which those tests fail on.
#
# Only wine not starting the program is tried again: nothing at all on its output, and a status
# other than 0. A program that started and failed is never run twice.
#
# Usage: wine.sh PROGRAM.EXE ARGUMENTS...   (under WINEPREFIX, on an X display)
set -u

output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
for attempt in 1 2; do
    # Into files, passed on after it ended: a process wine starts beside the program may outlive
    # it, and would keep CTest's output open.
    status=0
    wine "$@" >"$output" 2>"$errors" || status=$?
    cat "$output"
    cat "$errors" >&2
    if ((status == 0)) || [[ -s $output ]] || ((attempt == 2)); then
        break
    fi
    echo "wine did not start $(basename "$1") (status $status); once more" >&2
done
if ((status != 0)); then
    echo "$(basename "$1") exited with status $status under wine"
fi
exit "$status"
