#!/usr/bin/env bash
# Draws the animated walkthrough, docs/walkthrough/level<N>-leg<NN>.gif, from the person routes
# (tests/replays/person/): each leg played exactly in the game's own drawing, every second frame,
# with the keys held lit at the bottom left; ImageMagick joins the frames at 30 a second (the
# last one held for a second) and gifsicle shrinks them to 16 colours.
#
#   tools/walkthrough/walkthrough_gifs.sh [BUILD]   (BUILD: a tree built with ZORVANE_BUILD_DOCS=ON,
#                                                    default build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
"$root/scripts/install-packages.sh" pkg.kplx-zorvane.nodev,pkg.kplx-zorvane.docs

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
# The tool reads ../Assets from its working directory.
(cd "$build" && "$root/scripts/on-display" ./zorvane-walkthrough frames "$frames" \
    --replay "$root/tests/replays/person/level{level}.txt")

out=$root/docs/walkthrough
mkdir -p "$out"
rm -f "$out"/level*-leg*.gif
for leg in "$frames"/level*-leg*; do
    pictures=("$leg"/*.png)
    last=$((${#pictures[@]} - 1))
    gif=$out/$(basename "$leg").gif
    convert -delay 1x30 -loop 0 "${pictures[@]:0:last}" -delay 1x1 "${pictures[last]}" "$gif"
    gifsicle --batch -O3 --colors 16 "$gif"
    echo "$(basename "$gif"): ${#pictures[@]} frames, $(($(stat -c %s "$gif") / 1024)) KiB"
done
