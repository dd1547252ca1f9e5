#!/usr/bin/env bash
# The installed launcher's two refusals, each with its one-line message and a non-zero status:
# no reachable display (DISPLAY unset, or naming a display nobody serves), and missing textures
# (the whole folder, or one file of it), which names the folder it expected. The textures are
# checked with a display at hand, so their message cannot come from the display check.
#
# Usage: launcher_failures.sh BUILD_DIR
set -euo pipefail

build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

require_display

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
launcher=$work/prefix/games/kplx-zorvane
textures=$work/prefix/share/games/kplx-zorvane/Assets/Textures

# Runs the launcher from an unrelated folder with the given environment changes; expects a
# non-zero status and exactly one line on the error stream matching the pattern.
expect_refusal() {
    local case=$1 pattern=$2
    shift 2
    local status=0 output lines
    output=$(cd "$work" && env "$@" "$launcher" 2>&1 >/dev/null) || status=$?
    ((status != 0)) || fail "$case: the launcher exited with status 0"
    lines=$(printf '%s\n' "$output" | wc -l)
    [[ $lines -eq 1 ]] || fail "$case: expected one line, got $lines: $output"
    [[ $output =~ $pattern ]] || fail "$case: unexpected message: $output"
    echo "$case: status $status, \"$output\""
}

display_message='needs a graphical display'
expect_refusal "DISPLAY unset" "$display_message" -u DISPLAY
expect_refusal "DISPLAY unserved" "$display_message" DISPLAY=:4093

textures_message="textures are missing: expected them in ${textures}/\$"
mv "$textures/Finish.png" "$work/Finish.png"
expect_refusal "one texture missing" "$textures_message" DISPLAY="$DISPLAY"
mv "$work/Finish.png" "$textures/Finish.png"
mv "$textures" "$work/Textures"
expect_refusal "textures folder missing" "$textures_message" DISPLAY="$DISPLAY"
