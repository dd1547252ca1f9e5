#!/usr/bin/env bash
# Builds and checks one Debian release's packages with sbuild, and prints the .changes' path:
#
#   scripts/package.sh [RELEASE]        bookworm, trixie or sid (default: this machine's release);
#                                       writes build-debian/RELEASE/
#   scripts/package.sh RELEASE ARCH     for another architecture (arm64): cross-built;
#                                       writes build-debian/RELEASE-ARCH/
#
# sbuild (unshare mode) builds the source and binary packages in a clean root of the release,
# running the suite in dh_auto_test, then runs that release's lintian, piuparts (on trixie and
# sid the upgrade from the release before's package, once that is built) and autopkgtest.
# Hand-written here is only what no tool's option does: the first making of the roots' tarballs
# (mmdebstrap, kept where sbuild looks: ~/.cache/sbuild), each release's version suffix (a
# changelog entry by dch: sbuild's --append-to-version builds no source package), and the check
# that a second build gives the same .debs.
#
# For another architecture sbuild cross-builds (--host; the build-dependencies of the target's
# architecture in a root of this machine's, profiles cross and nocheck as sbuild's default: a
# cross build runs no tests). lintian checks the packages here; piuparts and autopkgtest run in
# a root of the target's architecture, under qemu-user through binfmt_misc, which this script
# switches on (update-binfmts mounts binfmt_misc where it is missing).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
# The suffixes sort bookworm's package below trixie's, below sid's, so an upgrade takes it along.
case $release in
# Debian 12's and 13's lintian do not know tags that unstable's reports, so they call those
# overrides alien.
bookworm) suffix=~deb12 previous= lintian=--suppress-tags=alien-tag ;;
trixie) suffix=~deb13 previous=bookworm lintian=--suppress-tags=alien-tag ;;
# The mirror's Release file for unstable may be past its Valid-Until date.
sid) suffix= previous=trixie valid=--no-check-valid-until ;;
*) echo "usage: $0 [bookworm|trixie|sid] [ARCH]" >&2 && exit 2 ;;
esac
# sbuild, piuparts and autopkgtest unpack their roots in /tmp (sbuild's own setting, not TMPDIR),
# about 2.5 GB at once. Out of room there, autopkgtest dies and leaves sbuild waiting for good;
# Debian 13's /tmp is a tmpfs of half the memory, so a small machine gets there.
need_mb=3000
free_mb=$(df --output=avail -B1M /tmp | tail -n 1 | tr -d " ")
if ((free_mb < need_mb)); then
    echo "$0: /tmp has $free_mb MB free; sbuild, piuparts and autopkgtest need about $need_mb MB there" >&2
    exit 1
fi
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
build_arch=$(dpkg --print-architecture)
arch=${2:-$build_arch}
"$repo/scripts/setup.sh" package
grep -q "^$(id -un):" /etc/subuid /etc/subgid 2>/dev/null ||
    "${as_root[@]}" usermod --add-subuids 100000-165535 --add-subgids 100000-165535 "$(id -un)"

place=$release
profiles=(pkg.kplx-zorvane.nodev nocheck) # the build with the suite, and the second build
cross=()
if [[ $arch != "$build_arch" ]]; then
    "$repo/scripts/install-packages.sh" nocheck,pkg.kplx-zorvane.arm64
    cpu=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null) ||
        { echo "$0: '$arch' is not an architecture dpkg knows" >&2 && exit 2; }
    source "$repo/scripts/lib/qemu.sh"
    enable_qemu "$cpu"
    place=$release-$arch
    profiles=(cross,nocheck,pkg.kplx-zorvane.nodev cross,nocheck)
    # sbuild resolves a cross build's dependencies with its wrapper around apt's own solver
    # (/usr/lib/apt/solvers/apt, of apt-utils), and where the root lacks that solver it copies in
    # this machine's. Debian 12's, in a root of Debian 13 or unstable, finds no libapt-pkg.so.6.0
    # there, and every build-dependency reads as unmet; the root's own apt-utils replaces it
    # before the dependencies are resolved.
    cross=(--host="$arch" --chroot-setup-commands="apt-get update"
        --chroot-setup-commands="apt-get --yes --no-install-recommends install apt-utils")
    # The installed game's test runs under qemu-user there: its waits' limits 8 times as long.
    emulated=--env=ZORVANE_TEST_TIME_FACTOR=8
fi
cache=${XDG_CACHE_HOME:-$HOME/.cache}/sbuild
out=$repo/build-debian/$place
rm -rf "$out" # a failed run's leftovers
mkdir -p "$out/source" "$cache"
tarball() { # the root tarball of release $1 for architecture $2 (this machine's by default), made once
    local file=$cache/$1-${2:-$build_arch}.tar.gz options=(--architectures="${2:-$build_arch}")
    [[ $1 != sid ]] || options+=(--aptopt='Acquire::Check-Valid-Until "false"') # an old mirror
    # Runs side by side share the cache: one makes a tarball while the others wait for it. A part
    # file found while holding the lock is a killed run's, and nobody is writing it.
    [[ -s $file ]] || (
        flock 9
        rm -f "$cache"/*.part.tar.gz
        [[ -s $file ]] || { mmdebstrap --quiet --mode=unshare --variant=buildd "${options[@]}" "$1" \
            "${file%.tar.gz}.part.tar.gz" && mv "${file%.tar.gz}.part.tar.gz" "$file"; }
    ) 9>"$cache/making.lock" >&2
    echo "$file"
}
git -C "$repo" archive --prefix=kplx-zorvane/ HEAD | tar -x -C "$out/source"
[[ -z $suffix ]] || (cd "$out/source/kplx-zorvane" && dch --newversion="$(dpkg-parsechangelog -S Version)$suffix" \
    --force-bad-version --distribution="$release" --force-distribution --controlmaint \
    "Built for Debian $release." >/dev/null 2>&1)
(cd "$out/source" && dpkg-source --build kplx-zorvane >/dev/null)

# sbuild runs them with an empty environment; sudo (piuparts needs root) would set a PATH.
root_args=(--autopkgtest-root-args="env PATH=$PATH")
[[ $(id -u) -ne 0 ]] || root_args+=(--piuparts-root-args="env PATH=$PATH")
# Debian 13's debconf leaves /var/cache/debconf/tmp.ci/ behind, which Debian 12's piuparts
# does not know to ignore.
piuparts=(-b "$(tarball "$release" "$arch")" -d "$release" --ignore=/var/cache/debconf/tmp.ci/ ${valid:-})
old_place=$previous${place#"$release"}
old=$(ls "$repo/build-debian/$old_place"/kplx-zorvane_*_"$arch".deb 2>/dev/null || true)
if [[ -n $old ]]; then # piuparts installs it on the release before and upgrades the system
    mkdir -p "$out/old" && cp "$old" "$out/old/" && (cd "$out/old" && dpkg-scanpackages . >Packages)
    piuparts=(-b "$(tarball "$previous" "$arch")" -d "$previous" -d "$release" --bindmount="$out/old"
        --extra-repo="deb [trusted=yes] file://$out/old ./" --ignore=/var/cache/debconf/tmp.ci/ ${valid:-})
elif [[ -n $previous ]]; then
    echo "No $previous package in build-debian/$old_place/: piuparts installs and purges only." >&2
fi
sbuild() {
    # The changelog's distribution for sid is "unstable", and the .changes must say the same.
    command sbuild --chroot-mode=unshare --dist="${release/sid/unstable}" --chroot="$(tarball "$release")" \
        --jobs="$(($(nproc) < 4 ? $(nproc) : 4))" --nolog "${cross[@]}" \
        "$@" "$out/source/kplx-zorvane_"*.dsc
}
options=()
for option in "${piuparts[@]}"; do options+=(--piuparts-opt="$option"); done
status=0
(cd "$out" && sbuild --source --profiles="${profiles[0]}" "${root_args[@]}" \
    --run-lintian --lintian-opts="--pedantic --info --fail-on=error,warning ${lintian:-}" \
    --run-piuparts "${options[@]}" --run-autopkgtest \
    --autopkgtest-opts="--apt-upgrade ${emulated:-} -- unshare --tarball=$(tarball "$release" "$arch")") >"$out/build.log" 2>&1 || status=$?
# The same packages again, without the suite, at another time and in another folder.
mkdir -p "$out/again"
(cd "$out/again" && sbuild --profiles="${profiles[1]}") >"$out/again/build.log" 2>&1 || status=$?
for deb in "$out"/*.deb; do
    cmp "$deb" "$out/again/${deb##*/}" || status=1
done
grep -E '^(Status|Lintian|Piuparts|Autopkgtest): ' "$out/build.log" >&2 || status=1
grep -Eq '^(Lintian|Piuparts|Autopkgtest): (fail|error|warn)' "$out/build.log" && status=1
echo "sbuild's cache, $cache: $(du -sh "$cache" | cut -f1); the logs: $out/build.log and $out/again/build.log" >&2
((status == 0)) || { tail -n 40 "$out/build.log" >&2; exit 1; }
ls "$out"/kplx-zorvane_*_"$arch".changes
