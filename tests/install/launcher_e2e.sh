#!/usr/bin/env bash
# The installed game, started as a player would: `cmake --install` into a fresh prefix (or the
# game the package installed), then the launcher from an unrelated working directory. The game runs in the installed Assets folder; its
# window "KPLX Zorvane" is 800 x 600 and shows Level 1 with its textures: holding D rolls the
# ball into the valley, up against the red doors of the locked magenta key, and the key's texture
# (several hundred pixels in many shades of magenta; the ball's blended radius line gives a few
# dozen at most) must be on the screen. The close request then ends the game with status 0.
#
# Usage: launcher_e2e.sh BUILD_DIR XPROBE      installs BUILD_DIR into a fresh prefix
#        launcher_e2e.sh --installed XPROBE   the package's /usr/games/kplx-zorvane
set -euo pipefail

build=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

begin_game_check
if [[ $build == --installed ]]; then
    prefix=/usr
else
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
fi
launcher=$prefix/games/kplx-zorvane
[[ -x $launcher ]] || fail "no executable launcher at $launcher"

mkdir "$work/elsewhere"
start_game "$probe" sh -c 'cd "$1" && exec "$2"' - "$work/elsewhere" "$launcher"
size=${found##* }
[[ $size == 800x600 ]] || fail "window is $size, expected 800x600"
# The launcher execs the game in the installed Assets folder, where ../Assets/Textures/ holds the
# textures. (The game would also find them beside its executable; this checks the launcher.)
assets=$(readlink -f "$prefix/share/games/kplx-zorvane/Assets")
cwd=$(readlink -f "/proc/$pid/cwd") || fail "cannot read the game's working directory"
[[ $cwd == "$assets" ]] || fail "the game runs in $cwd, expected $assets"

# The menu entry ties the running window to itself by the window's class (SFML names it after
# the title), so the two must agree.
id=${found%% *}
wm_class=$(xprop -id "$id" WM_CLASS) || fail "cannot read the window's WM_CLASS"
desktop_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/kplx-zorvane.desktop")
[[ $wm_class == *", \"$desktop_class\"" ]] ||
    fail "the window's class ($wm_class) is not the menu entry's StartupWMClass '$desktop_class'"

# The ball settles on the ground.
wait_until_still "$probe" "$work/start.png" 30
"$probe" key "$title" down d || fail "could not press D"
# The ball reaches the doors in under a second; look for up to five.
textured=
for _ in $(seq "$(scaled 50)"); do
    sleep 0.1
    "$probe" shot "$title" "$work/shot.png" || fail "could not take a picture"
    read -r pixels shades < <("$probe" count "$work/shot.png" 60 255 0 40 60 255)
    if ((pixels >= 200 && shades >= 20)); then
        textured="$pixels pixels in $shades shades"
        break
    fi
done
"$probe" key "$title" up d || fail "could not release D"
[[ -n $textured ]] || fail "no textured magenta key on the screen (last: $pixels pixels, $shades shades)"
close_game "$probe"
echo "installed launcher: window $size, class \"$desktop_class\", the key's texture drawn ($textured), exit status 0"
