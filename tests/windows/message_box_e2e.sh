#!/usr/bin/env bash
# What a Windows player is shown when the game cannot go on as it should: the game under wine
# tells it in a message box, with the same text as on its error stream. The game here is the
# zip's zorvane.exe built with the test programs' stand-in for the box (tests/support/
# MessageBoxLog.cpp), which appends the box's text to zorvane-message-boxes-PID.log in the
# temporary folder instead of waiting for a click. Cases:
#   no textures   the game alone in a folder without Assets: it plays on without pictures, and
#                 the box says so once
#   no OpenGL     an X display without GLX, where wine has no OpenGL to give: the game stops with
#                 status 1 before it opens its window, and the box says why
#
# Usage: message_box_e2e.sh GAME.EXE BIN-FOLDER   (GAME.EXE: that build of the game; BIN-FOLDER:
#        the unpacked zip's bin/, a Unix path; run under wine's WINEPREFIX on an X display with
#        GLX)
set -euo pipefail

game=$1
bin=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_display

# Where the game's log of boxes lies: in the temporary folder of the wine prefix, named by the
# game's Windows process id, which a script does not know; logs of earlier runs are removed first.
prefix=${WINEPREFIX:-$HOME/.wine}
box=$work/box.log
forget_boxes() {
    find "$prefix/drive_c" -name 'zorvane-message-boxes-*.log' -delete
}
collect_boxes() {
    find "$prefix/drive_c" -name 'zorvane-message-boxes-*.log' -exec cat {} + >"$box"
    forget_boxes
}

# The box's text must be the error stream's line, and the only line of both.
same_line() {
    local what=$1 expected_start=$2
    [[ -s $box ]] || fail "$what: no message box would have been shown"
    (($(wc -l <"$box") == 1)) || fail "$what: more than one box: $(cat "$box")"
    # The error stream of a Windows program ends its lines with CR LF.
    tr -d '\r' <"$work/stderr" | grep -qxF -- "$(cat "$box")" || fail "$what: the box says '$(cat "$box")', \
the error stream: '$(cat "$work/stderr")'"
    [[ $(cat "$box") == "$expected_start"* ]] || fail "$what: the box says '$(cat "$box")'"
}

# ---- No textures ----------------------------------------------------------------------------
mkdir -p "$work/alone/bin"
cp "$game" "$work/alone/bin/zorvane.exe"
cp "$bin/OpenAL32.dll" "$work/alone/bin/"
forget_boxes
start_game "$work/alone/bin" ./zorvane.exe
# The notice comes when the level first asks for a texture, about when the window shows.
for _ in $(seq 100); do
    [[ -n $(find "$prefix/drive_c" -name 'zorvane-message-boxes-*.log' -size +0) ]] && break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "no textures: the game ended by itself"
close_game
collect_boxes
same_line "no textures" "KPLX Zorvane plays without textures: no folder "
# The folders a Windows player is told of: the working directory's and the one beside bin\.
told=$(cat "$box")
alone=$(winepath -w "$work/alone")
[[ $told == *"\"$alone\\Assets\\Textures\\\""* ]] ||
    fail "no textures: the box does not name $alone\\Assets\\Textures\\: $told"
[[ $told != *share* ]] || fail "no textures: the box names a Linux installation folder: $told"

# ---- No OpenGL ------------------------------------------------------------------------------
number_file=$work/display-number
Xvfb -displayfd 3 -screen 0 1024x768x24 -extension GLX -noreset -nolisten tcp \
    3>"$number_file" 2>/dev/null &
helper_pids+=($!)
for _ in $(seq 100); do
    [[ -s $number_file ]] && break
    sleep 0.1
done
[[ -s $number_file ]] || fail "the display without GLX did not start"
status=0
(cd "$work/alone/bin" && DISPLAY=:$(<"$number_file") timeout 30 wine ./zorvane.exe \
    2>"$work/stderr") || status=$?
((status == 1)) || fail "no OpenGL: the game exited with status $status, not 1"
collect_boxes
same_line "no OpenGL" "KPLX Zorvane cannot show its window: "

echo "both boxes would have been shown, each with its error stream's line"
