#!/usr/bin/env bash
# The real game started from folders other than build/: it finds its textures beside its own
# executable, both in the build tree and in the installed layout, and draws them. Rolled right,
# the ball stops at the first door with the magenta key between its two halves in view; the key's image is the only magenta in the picture. Where no folder holds the
# textures, one line names every folder tried, SFML reports each file it could not read, and the
# game plays on without the images and closes with status 0.
#
# Usage: assets_e2e.sh GAME XPROBE SOURCE_DIR   (on a display; GAME from any build folder)
set -euo pipefail

game=$(realpath "$1")
probe_binary=$(realpath "$2")
source_dir=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

require_display

work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# Points around the door, to the right of the ball the camera holds at (400, 360).
door_points=()
for y in $(seq 300 2 380); do
    for x in $(seq 380 2 520); do
        door_points+=("$x" "$y")
    done
done

# Runs the game in FOLDER and rolls the ball to the door; leaves the picture of the ball there
# in $work/shot.png,
# the game's error stream in $work/err and the number of magenta points in $magenta.
play_from() {
    local folder=$1 binary=$2
    (cd "$folder" && exec "$binary" 2>"$work/err") &
    pid=$!
    probe find "$title" "$(scaled 10)" >/dev/null || fail "$case: no window titled '$title' within 10 s"
    # The first frames: the ball settles on the ground. Then it rolls to the door in about one
    # second.
    wait_until_still probe "$work/start.png" 30
    probe key "$title" down d || fail "$case: could not press D"
    wait_for_the_doors probe "$work/shot.png" 10
    probe key "$title" up d || fail "$case: could not release D"
    probe close "$title" || fail "$case: could not send the close request"
    wait_for_exit "$pid" 5
    local status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "$case: the game exited with status $status: $(cat "$work/err")"
    magenta=$(probe pixel "$work/shot.png" "${door_points[@]}" |
        awk '$1 >= 150 && $3 >= 150 && $2 <= 100' | wc -l)
}

expect_textures() {
    ((magenta >= 10)) || fail "$case: no key drawn at the door ($magenta magenta points)"
    ! grep -q "Failed to load image\|plays without textures" "$work/err" ||
        fail "$case: the textures were not found: $(cat "$work/err")"
    echo "$case: textures drawn ($magenta magenta points at the door)"
}

# Laid out as a build folder inside the repository: the program in build/, the textures in
# Assets/ beside that folder. Copied, so that the test holds wherever the build folder is.
mkdir -p "$work/repository/build" "$work/repository/Assets"
cp "$game" "$work/repository/build/zorvane"
cp -r "$source_dir/Assets/Textures" "$work/repository/Assets/"

case="from the repository root"
play_from "$work/repository" "$work/repository/build/zorvane"
expect_textures

case="from /"
play_from / "$work/repository/build/zorvane"
expect_textures

# Installed as a package lays it out: the program in lib/games, its data in share/games.
case="installed, from /"
mkdir -p "$work/usr/lib/games/kplx-zorvane" "$work/usr/share/games/kplx-zorvane/Assets"
cp "$game" "$work/usr/lib/games/kplx-zorvane/zorvane"
cp -r "$source_dir/Assets/Textures" "$work/usr/share/games/kplx-zorvane/Assets/"
play_from / "$work/usr/lib/games/kplx-zorvane/zorvane"
expect_textures

case="with no texture folder anywhere"
# Laid out as installed, but without the data, and run from a folder with nothing beside it.
mkdir -p "$work/alone/lib/games/kplx-zorvane" "$work/alone/run"
cp "$game" "$work/alone/lib/games/kplx-zorvane/zorvane"
play_from "$work/alone/run" "$work/alone/lib/games/kplx-zorvane/zorvane"
((magenta == 0)) || fail "$case: $magenta magenta points without a key image"
lines=$(grep -c "plays without textures" "$work/err" || true)
((lines == 1)) || fail "$case: $lines lines about the missing folder, expected one: $(cat "$work/err")"
for folder in "../Assets/Textures/" "$work/alone/lib/games/Assets/Textures/" \
    "$work/alone/share/games/kplx-zorvane/Assets/Textures/"; do
    grep "plays without textures" "$work/err" | grep -qF "\"$folder\"" ||
        fail "$case: the line does not name $folder: $(cat "$work/err")"
done
failed=$(grep -c "Failed to load image" "$work/err" || true)
((failed == 4)) || fail "$case: SFML reported $failed of the 4 textures: $(cat "$work/err")"
echo "$case: $(grep "plays without textures" "$work/err")"
