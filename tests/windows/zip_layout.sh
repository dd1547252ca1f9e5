#!/usr/bin/env bash
# The zip as a player unpacks it: one folder at the top, kplx-zorvane-VERSION. Leaves it unpacked
# in DESTINATION (made anew) for the tests that start the game from there.
#
# Usage: zip_layout.sh ZIP FOLDER DESTINATION
set -euo pipefail

zip=$1
folder=$2
destination=$3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

rm -rf "$destination"
mkdir -p "$destination"
(cd "$destination" && cmake -E tar xf "$zip") || fail "could not unpack $zip"
top=$(ls -A "$destination")
[[ $top == "$folder" ]] || fail "the zip's top holds '$top', not the one folder $folder"
echo "one folder at the top: $folder"
