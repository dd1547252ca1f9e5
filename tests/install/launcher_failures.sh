#!/usr/bin/env bash
# The installed launcher's refusals, each one line on the error stream and status 1. Without a
# display it can use (DISPLAY unset, or naming a display nobody serves) the line is the game's
# own, since the launcher leaves that check to the game. With textures missing (the whole folder,
# or one file of it) or one that is no regular file (a FIFO) the launcher names the folder it
# expected; those cases have a display at hand, so their message cannot come from the game.
#
# Usage: launcher_failures.sh BUILD_DIR
set -euo pipefail

build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

begin_game_check
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
launcher=$work/prefix/games/kplx-zorvane
textures=$work/prefix/share/games/kplx-zorvane/Assets/Textures

# Runs the launcher from an unrelated folder with the given environment changes; expects status
# 1 and exactly one line on the error stream matching the pattern.
expect_refusal() {
    local case=$1 pattern=$2
    shift 2
    local status=0 output lines
    output=$(cd "$work" && env "$@" "$launcher" 2>&1 >/dev/null) || status=$?
    ((status == 1)) || fail "$case: the launcher exited with status $status, expected 1: $output"
    lines=$(printf '%s\n' "$output" | wc -l)
    [[ $lines -eq 1 ]] || fail "$case: expected one line, got $lines: $output"
    [[ $output =~ $pattern ]] || fail "$case: unexpected message: $output"
    echo "$case: status $status, \"$output\""
}

claim_display_number
game_says='^KPLX Zorvane cannot show its window: '
expect_refusal "DISPLAY unset" "${game_says}no X display to open, DISPLAY is not set\$" -u DISPLAY
expect_refusal "DISPLAY unserved" "${game_says}cannot open the X display \":$number\"" \
    DISPLAY=:$number
release_display_number

textures_message="^kplx-zorvane: the game's textures are missing: expected them in ${textures}/\$"
mv "$textures/Finish.png" "$work/Finish.png"
expect_refusal "one texture missing" "$textures_message" DISPLAY="$DISPLAY"
mv "$work/Finish.png" "$textures/Finish.png"
# A FIFO in a texture's place, which the game's loader would wait on for ever.
mv "$textures/Key.png" "$work/Key.png"
mkfifo "$textures/Key.png"
expect_refusal "a texture that is a FIFO" "$textures_message" DISPLAY="$DISPLAY"
rm "$textures/Key.png"
mv "$work/Key.png" "$textures/Key.png"
mv "$textures" "$work/Textures"
expect_refusal "textures folder missing" "$textures_message" DISPLAY="$DISPLAY"
