#!/usr/bin/env bash
# Builds the Debian source package and binary packages (the game and its -dbgsym) from debian/,
# with dpkg-buildpackage in a fresh root of the release, as a build daemon would:
#
#   scripts/package.sh [RELEASE [FOLDER]]   RELEASE: bookworm (default: this machine's release),
#                                           trixie or sid; writes the .dsc, .tar.xz, .debs,
#                                           .buildinfo and .changes into FOLDER (default
#                                           build-debian/RELEASE/) and prints the .changes' path
#   scripts/package.sh --here FOLDER        the binary packages of the tree as it is, built on
#                                           this machine itself without the test suite (needs the
#                                           build dependencies installed; the package test uses it)
#
# In a root, the committed tree is built (git archive of HEAD). Each release's version carries its suffix,
# added as a changelog entry of its own at build time: 1.0.0~deb12 (bookworm) sorts before
# 1.0.0~deb13 (trixie), which sorts before 1.0.0 (sid), so a system's upgrade takes the package
# along. The suite runs in dh_auto_test unless ZORVANE_NOCHECK=1 (the nocheck build profile).
# ZORVANE_MAINTAINER="Name <address>" names the maintainer in the built source instead of
# debian/control's. Needs root for the root (run through sudo otherwise); ZORVANE_BUILD_PATH
# picks the folder inside the root (the reproducibility check builds in two).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/debian-roots.sh"

# The per-release entry, dated one second after the newest release: the build's time stamps
# (SOURCE_DATE_EPOCH, from the changelog) stay fixed, and the entry is still the newest.
add_release_entry() {
    local src=$1 release=$2 suffix version date maintainer
    suffix=$(release_suffix "$release")
    if [[ -n ${ZORVANE_MAINTAINER:-} ]]; then
        sed -i "s/^Maintainer: .*/Maintainer: $ZORVANE_MAINTAINER/" "$src/debian/control"
        sed -i "s/^ -- .*>  / -- $ZORVANE_MAINTAINER  /" "$src/debian/changelog"
    fi
    add_release_overrides "$src" "$release"
    [[ -n $suffix ]] || return 0
    version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$src/debian/changelog")
    date=$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$src/debian/changelog")
    date=$(LC_ALL=C date -u -R -d "@$(($(date -d "$date" +%s) + 1))")
    maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
    {
        printf 'kplx-zorvane (%s%s) %s; urgency=medium\n\n' "$version" "$suffix" "$release"
        printf '  * Built for Debian %s "%s".\n\n' "$(release_number "$release")" "$release"
        printf ' -- %s  %s\n\n' "$maintainer" "$date"
        cat "$src/debian/changelog"
    } >"$src/debian/changelog.new"
    mv "$src/debian/changelog.new" "$src/debian/changelog"
}

# dist/lintian-overrides/RELEASE's lines, each with the comment above it, into the source's and
# the binary package's overrides.
add_release_overrides() {
    local src=$1 file=$repo/dist/lintian-overrides/$2
    [[ -f $file ]] || return 0
    mkdir -p "$src/debian/source"
    awk -v source="$src/debian/source/lintian-overrides" \
        -v binary="$src/debian/kplx-zorvane.lintian-overrides" '
        /^#/ { comment = comment $0 "\n"; next }
        /^kplx-zorvane source:/ { printf "%s%s\n", comment, $0 >> source; comment = ""; next }
        /^kplx-zorvane:/ { printf "%s%s\n", comment, $0 >> binary; comment = ""; next }
    ' "$file"
}

if [[ ${1:-} == --here ]]; then
    folder=${2:?usage: $0 --here FOLDER}
    rm -rf "$folder"
    mkdir -p "$folder"
    folder=$(cd "$folder" && pwd)
    copy_source "$folder/kplx-zorvane" worktree
    cd "$folder/kplx-zorvane"
    DEB_BUILD_OPTIONS="nocheck parallel=$(build_jobs)" \
        dpkg-buildpackage --build=binary --build-profiles=nocheck -us -uc >"$folder/build.log" 2>&1 || {
        tail -n 40 "$folder/build.log" >&2
        exit 1
    }
    ls "$folder"/kplx-zorvane_*.deb
    exit 0
fi

release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
release_number "$release" >/dev/null
become_root "$@"
folder=${2:-$debian_dir/$release}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
build_path=${ZORVANE_BUILD_PATH:-/build/kplx-zorvane}

options="parallel=$(build_jobs)"
profiles=()
apt_profiles=()
if [[ -n ${ZORVANE_NOCHECK:-} ]]; then
    options="nocheck $options"
    profiles=(--build-profiles=nocheck)
    apt_profiles=(-P nocheck)
fi

step "package $release: fresh root"
new_root "$release"
root=$root_dir
src=$root$build_path/kplx-zorvane
copy_source "$src"
add_release_entry "$src" "$release"

step "package $release: build dependencies"
apt_in_root "$root" update
apt_in_root "$root" install -y --no-install-recommends build-essential dpkg-dev
apt_in_root "$root" build-dep -y --no-install-recommends "${apt_profiles[@]}" "$build_path/kplx-zorvane"
in_root "$root" useradd --uid 4243 --user-group --no-create-home builder
chown -R 4243:4243 "$root$build_path"

step "package $release: dpkg-buildpackage"
log=$folder/build.log
if ! chroot --userspec=4243:4243 "$root" env -i HOME="$build_path" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 DEB_BUILD_OPTIONS="$options" \
    sh -c "cd '$build_path/kplx-zorvane' && dpkg-buildpackage -us -uc ${profiles[*]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "dpkg-buildpackage failed; the whole log: $log" >&2
    exit 1
fi

rm -f "$folder"/kplx-zorvane*_*.{dsc,tar.xz,deb,buildinfo,changes}
cp "$root$build_path"/kplx-zorvane*_*.{dsc,tar.xz,deb,buildinfo,changes} "$folder"/
step
ls "$folder"/kplx-zorvane_*.changes
