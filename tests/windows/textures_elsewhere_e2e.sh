#!/usr/bin/env bash
# The zip unpacked where players keep games, under folders named beyond ASCII (and beyond the
# ANSI code page), the game started by its full path from C:\, as a shortcut with another
# "Start in" folder starts it: it still draws its textures (textures_e2e.sh).
#
# Usage: textures_elsewhere_e2e.sh ZIP FOLDER PLACE   (FOLDER: the zip's top folder; PLACE: where
#        to unpack it, under C:\ of WINEPREFIX, e.g. "users/Zoë/Saved Games/KPLX Zorvane")
set -euo pipefail

zip=$1
folder=$2
place=$3
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/lib.sh"
require_display

c_drive=$WINEPREFIX/drive_c
# The place's first two folders are made here, and removed again.
top_folder=$c_drive/$(cut -d/ -f1-2 <<<"$place")
rm -rf "$top_folder"
mkdir -p "$c_drive/$place"
(cd "$c_drive/$place" && cmake -E tar xf "$zip") || fail "could not unpack $zip"
wine_game "$work/game" "$c_drive" "C:\\${place//\//\\}\\$folder\\bin\\zorvane.exe"
status=0
"$here/../e2e/textures_e2e.sh" "$work/game" "$probe" || status=$?
rm -rf "$top_folder"
exit "$status"
