#!/usr/bin/env bash
# The zip as a player unpacks it: one folder at the top, named as the zip is without its
# "-windows-x64" (kplx-zorvane-VERSION). Leaves it unpacked in DESTINATION (made anew) for the
# tests that start the game from there.
#
# Usage: zip_layout.sh ZIP DESTINATION
set -euo pipefail

zip=$1
destination=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

folder=$(basename "$zip" -windows-x64.zip)
rm -rf "$destination"
mkdir -p "$destination"
(cd "$destination" && cmake -E tar xf "$zip") || fail "could not unpack $zip"
top=$(ls -A "$destination")
[[ $top == "$folder" ]] || fail "the zip's top holds '$top', not the one folder $folder"
echo "one folder at the top: $folder"
