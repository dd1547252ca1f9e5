#!/usr/bin/env bash
# The proof under wine plays the committed replays, the same as on Linux, and records what it
# played: frame for frame the same files, byte for byte, or the simulation differs between
# the systems. Skipped (status 77) where this build's Box2D fingerprint differs from the
# replays' one.
#
# Usage: replays_e2e.sh PROVE.EXE REPLAYS OUT   (run from the build folder, where the game
#        finds ../Assets; REPLAYS: tests/replays; OUT, made anew, keeps what was recorded)
set -euo pipefail

prove=$1
replays=$2
out=$3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# Exact play is asked only of a build whose Box2D computes as the recording's.
fingerprint=$(wine "${prove%/*}/zorvane-fingerprint.exe" | tr -d '\r') ||
    fail "zorvane-fingerprint.exe failed: $fingerprint"
if [[ $fingerprint == *$'\n'"different: "* ]]; then
    echo "skipped: ${fingerprint##*$'\n'different: }"
    exit 77
fi
rm -rf "$out"
mkdir -p "$out"
wine "$prove" --record "$(winepath -w "$out")\\level{level}.txt" ||
    fail "the proof did not complete both levels on the committed replays"
for level in 1 2; do
    cmp "$out/level$level.txt" "$replays/level$level.txt" ||
        fail "level $level's replay recorded again differs from the committed one"
done
echo "both levels' replays recorded again byte for byte"
