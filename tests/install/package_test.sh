#!/usr/bin/env bash
# Builds the Debian package with the one documented command (scripts/package.sh) and inspects
# it: its name carries the project's version; every file is in its place with its mode and
# owned by root; the dependencies are dpkg-shlibdeps' (versioned, the libraries the binaries
# link); the desktop entry and the metainfo validate; the launcher unpacked from it finds the
# packaged textures and game (without a display it stops at the display check, not at the
# textures); lintian reports no errors.
#
# Usage: package_test.sh SOURCE_DIR FOLDER VERSION   (FOLDER is kept, so later runs build less)
set -euo pipefail

source_dir=$1
folder=$2
version=$3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

deb=$("$source_dir/scripts/package.sh" "$folder" | tail -n 1) || fail "scripts/package.sh failed"
[[ $(basename "$deb") == "kplx-zorvane_${version}_amd64.deb" ]] ||
    fail "package is named $(basename "$deb"), expected kplx-zorvane_${version}_amd64.deb"

# Every file (folders aside) with its mode, in the order dpkg-deb lists them once sorted.
expected=$(sort <<'LIST'
-rwxr-xr-x ./usr/games/kplx-zorvane
-rwxr-xr-x ./usr/lib/games/kplx-zorvane/zorvane
-rwxr-xr-x ./usr/lib/games/kplx-zorvane/zorvane-display-check
-rw-r--r-- ./usr/share/applications/kplx-zorvane.desktop
-rw-r--r-- ./usr/share/doc/kplx-zorvane/changelog.gz
-rw-r--r-- ./usr/share/doc/kplx-zorvane/copyright
-rw-r--r-- ./usr/share/games/kplx-zorvane/Assets/Textures/Door_Frame.png
-rw-r--r-- ./usr/share/games/kplx-zorvane/Assets/Textures/Door_Slider.png
-rw-r--r-- ./usr/share/games/kplx-zorvane/Assets/Textures/Finish.png
-rw-r--r-- ./usr/share/games/kplx-zorvane/Assets/Textures/Key.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/kplx-zorvane.png
-rw-r--r-- ./usr/share/man/man6/kplx-zorvane.6.gz
-rw-r--r-- ./usr/share/metainfo/org.kplx.zorvane.metainfo.xml
LIST
)
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb cannot list $deb"
actual=$(awk '$1 !~ /^d/ { print $1, $6 }' <<<"$listing" | sort)
[[ $actual == "$expected" ]] ||
    fail "the package's files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"
owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
[[ $owners == root/root ]] || fail "files not owned by root/root: $owners"

depends=$(dpkg-deb -f "$deb" Depends)
for library in 'libc6 (>= ' libsfml-graphics2.5 libsfml-window2.5 libsfml-system2.5 \
    'libbox2d2 (>= 2.4' libx11-6 'libstdc++6 (>= '; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/kplx-zorvane.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.kplx.zorvane.metainfo.xml" ||
    fail "the metainfo does not validate"
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/org.kplx.zorvane.metainfo.xml" ||
    fail "the metainfo does not name release $version"
zcat "$work/root/usr/share/man/man6/kplx-zorvane.6.gz" | grep -q "^\.TH KPLX-ZORVANE 6 .*$version" ||
    fail "the manual page does not carry version $version"

status=0
message=$(cd / && env -u DISPLAY "$work/root/usr/games/kplx-zorvane" 2>&1) || status=$?
((status != 0)) && [[ $message == *"needs a graphical display"* ]] ||
    fail "the unpacked launcher without a display: status $status, \"$message\""

lintian --fail-on error "$deb" || fail "lintian reports errors"
echo "$(basename "$deb"): files, modes, dependencies, desktop entry, metainfo, launcher and lintian"
