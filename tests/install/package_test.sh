#!/usr/bin/env bash
# Builds the game's binary package from debian/ on this machine, as Debian builds it
# (dpkg-buildpackage, without the suite: the nocheck profile), and inspects it: its name carries
# the project's version; every file is in its place with its mode and owned by root; every
# library the game links comes from a package that Depends names; the desktop entry and the
# metainfo validate; the launcher unpacked from it finds the packaged textures and game (without
# a display the game's own line ends it, not the launcher's line on missing textures); lintian
# reports no errors. It runs as an ordinary user: nothing here needs root or /usr/sbin.
#
# Usage: package_test.sh SOURCE_DIR FOLDER VERSION   (FOLDER: the package test's own)
set -euo pipefail

source_dir=$1
folder=$2
version=$3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# A developer builds the package as an ordinary user, so run as root the whole check runs again
# as nobody, with an ordinary user's PATH, on nobody's copy of the tree. That copy and its build
# stay in FOLDER, so that a second run is quick, where nobody can reach FOLDER; elsewhere (a tree
# under /root, say) they go into a temporary folder.
if [[ $(id -u) -eq 0 ]]; then
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env)
    mkdir -p "$folder"
    if "${as_nobody[@]}" test -x "$folder"; then
        user_work=$folder/as-nobody keep=1
    else
        user_work=$(mktemp -d) keep=
    fi
    rm -rf "$user_work/source"
    mkdir -p "$user_work/source"
    tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude='./dist/*windows*' -c . |
        tar -x -C "$user_work/source"
    chown -R nobody:nogroup "$user_work"
    status=0
    "${as_nobody[@]}" bash "$user_work/source/tests/install/package_test.sh" \
        "$user_work/source" "$user_work/package" "$version" || status=$?
    [[ -n $keep ]] || rm -rf "$user_work"
    exit "$status"
fi
echo "building as $(id -un), PATH=$PATH"

# The tree as it is, uncommitted changes included, without its build folders, git's data and
# the Windows build's output, copied anew each time; the package is built beside it, as
# dpkg-buildpackage writes it. Only dh's build folder (obj-*) is kept from the run before, and
# the build is not cleaned first (-nc): the copy keeps the sources' times, so make rebuilds what
# changed and a second run takes seconds. dh_prep still empties the package's staging folders;
# the clean builds from scratch are sbuild's, in CI.
source=$folder/kplx-zorvane
mkdir -p "$source"
find "$source" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
rm -f "$folder"/*.deb "$folder"/*.buildinfo "$folder"/*.changes
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude='./dist/*windows*' -c . |
    tar -x -C "$source"
# As many compilers as the build presets allow (CMake's own setting, when it is set).
(cd "$source" &&
    DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage --build=binary --build-profiles=nocheck -nc \
        --jobs-try="${CMAKE_BUILD_PARALLEL_LEVEL:-2}" -us -uc) >"$folder/build.log" 2>&1 || {
    tail -n 40 "$folder/build.log" >&2
    fail "dpkg-buildpackage failed (the whole log: $folder/build.log)"
}
# dpkg-buildpackage builds for this machine's architecture.
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$folder/kplx-zorvane_${version}_$arch.deb
[[ -f $deb ]] || fail "no kplx-zorvane_${version}_$arch.deb; built: $(cd "$folder" && echo *.deb)"

# Every file (folders aside) with its mode, in the order dpkg-deb lists them once sorted.
expected=$(sort <<'LIST'
-rwxr-xr-x ./usr/games/kplx-zorvane
-rwxr-xr-x ./usr/lib/games/kplx-zorvane/zorvane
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
-rw-r--r-- ./usr/share/lintian/overrides/kplx-zorvane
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

# The libraries the game needs, each by the package of this system that holds it: Depends
# must name that package (dpkg-shlibdeps' work, not a list kept by hand; the version it adds is
# the library's own business: SFML's packages give none).
depends=$(dpkg-deb -f "$deb" Depends)
# dpkg -S knows a file by the path its package ships, which merged /usr may hide behind a link.
owner_of() {
    local path candidate
    for path in "$1" "$(readlink -f "$1")"; do
        for candidate in "$path" "${path#/usr}" "/usr$path"; do
            # Whole outputs are read (no head, no awk exit): an early close would kill the
            # writer with SIGPIPE, and pipefail would turn that into a failure.
            dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' && return 0
        done
    done
    return 1
}
# Each library is found where the dynamic loader finds it for the game (ldd, in /usr/bin:
# ldconfig lies in /usr/sbin, which an ordinary user's PATH leaves out).
game=$work/root/usr/lib/games/kplx-zorvane/zorvane
resolved=$(ldd "$game") || fail "ldd cannot read $game"
for soname in $(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    library=$(awk -v name="$soname" '$1 == name && $2 == "=>" && $3 ~ /^\// { print $3 }' <<<"$resolved")
    [[ -n $library ]] || fail "the game needs $soname, which this system does not have"
    owner=$(owner_of "$library") || fail "no package of this system holds $library"
    named=
    while IFS= read -r entry; do
        if [[ $entry == "$owner" || $entry == "$owner ("* ]]; then named=yes; fi
    done < <(sed 's/, /\n/g' <<<"$depends")
    [[ -n $named ]] || fail "the game needs $soname from $owner, which Depends lacks: $depends"
done
desktop-file-validate "$work/root/usr/share/applications/kplx-zorvane.desktop" ||
    fail "the desktop entry does not validate"
# Debian 13's appstreamcli warns that the metainfo names no home page: the project has none yet.
# That warning alone is allowed; any other problem fails.
validation=$(appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.kplx.zorvane.metainfo.xml") ||
    [[ -z $(grep -E '^[EW]: ' <<<"$validation" | grep -v ': url-homepage-missing$') ]] ||
    fail "the metainfo does not validate: $validation"
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/org.kplx.zorvane.metainfo.xml" ||
    fail "the metainfo does not name release $version"
zcat "$work/root/usr/share/man/man6/kplx-zorvane.6.gz" | grep -q "^\.TH KPLX-ZORVANE 6 .*$version" ||
    fail "the manual page does not carry version $version"

status=0
message=$(cd / && env -u DISPLAY "$work/root/usr/games/kplx-zorvane" 2>&1) || status=$?
((status == 1)) && [[ $message == "KPLX Zorvane cannot show its window: "*"DISPLAY is not set" ]] ||
    fail "the unpacked launcher without a display: status $status, \"$message\""

# Overrides that only newer lintian's tags need are alien to Debian 12's.
lintian --fail-on error --suppress-tags alien-tag "$deb" || fail "lintian reports errors"
echo "$(basename "$deb"): files, modes, dependencies, desktop entry, metainfo, launcher and lintian"
