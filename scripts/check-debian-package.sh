#!/usr/bin/env bash
# Debian's own checks of the packages scripts/package.sh builds for a release:
#
#   scripts/check-debian-package.sh RELEASE      RELEASE: bookworm, trixie or sid
#
# 1. build: scripts/package.sh RELEASE, the suite run in dh_auto_test (build-debian/RELEASE/qa/)
# 2. lintian of RELEASE itself, in a fresh root, on the .changes (source and binaries) with
#    --pedantic -I -E: any tag that the overrides (debian/*lintian-overrides, and
#    dist/lintian-overrides/RELEASE added at build time) do not override fails
# 3. piuparts: install and purge in a fresh root of RELEASE; where the previous release's package
#    was built (build-debian/PREVIOUS/qa/), also installed there from a local repository, the
#    system upgraded to RELEASE and the package upgraded to this one
# 4. autopkgtest (debian/tests/control) from the built packages, on a fresh root through
#    autopkgtest-virt-chroot, the test run as a normal user
# 5. reproducibility: a second build, later and in another folder (without the suite), must give
#    bit-identical .deb files; diffoscope shows any difference
# Every step prints its time and verdict; the exit status is 0 only when all pass. Needs root
# (runs itself through sudo otherwise).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/debian-roots.sh"

release=${1:?usage: $0 bookworm|trixie|sid}
release_number "$release" >/dev/null
become_root "$@"
"$repo/scripts/install-packages.sh" debootstrap git piuparts autopkgtest diffoscope-minimal dpkg-dev
out=$debian_dir/$release
qa=$out/qa
mkdir -p "$qa"
verdicts=()
verdict() { verdicts+=("$(printf '%-16s %s' "$1" "$2")"); }
failed=0

# ---- 1. The packages, with the suite ------------------------------------------------------------
ZORVANE_BUILD_PATH=/build/first "$repo/scripts/package.sh" "$release" "$qa" ||
    {
        echo "FAIL: scripts/package.sh $release" >&2
        exit 1
    }
changes=$(ls "$qa"/kplx-zorvane_*_amd64.changes)
version=$(sed -n 's/^Version: //p' "$changes")
verdict build "ok: $(basename "$changes")"

# ---- 2. lintian --------------------------------------------------------------------------------
step "$release: lintian of $release"
new_root "$release"
lint_root=$root_dir
apt_in_root "$lint_root" update
apt_in_root "$lint_root" install -y --no-install-recommends lintian
mkdir -p "$lint_root/tmp/qa"
cp "$qa"/kplx-zorvane*_"$version"* "$lint_root/tmp/qa/"
lint_status=0
in_root "$lint_root" lintian --version
# Every tag shown, the overridden ones too (O:, with their reasons as N: lines); any other tag
# fails. (Lintian 2.116's --fail-on counts the overridden ones once --show-overrides is given.)
in_root "$lint_root" lintian --pedantic -I -E --show-overrides "/tmp/qa/$(basename "$changes")" |
    tee "$qa/lintian.txt" || lint_status=$?
remove_root "$lint_root"
if ((lint_status == 0)) && grep -qE '^[EWIPX]: ' "$qa/lintian.txt"; then
    lint_status=tags
fi
if [[ $lint_status == 0 ]]; then
    verdict lintian "clean: $(grep -c '^O: ' "$qa/lintian.txt" || true) tags overridden, none other"
else
    verdict lintian "FAILED (status $lint_status)"
    failed=1
fi
step

# ---- 3. piuparts -------------------------------------------------------------------------------
mirror_of() { awk '$1 == "deb" { print $2; exit }' "$1/etc/apt/sources.list"; }
piuparts_options() {
    local -n options=$1
    # piuparts copies the root (-e) without --hard-link: the root's cached packages are hard links
    # into build-debian/cache/, and another root reading one of them at the same time would look
    # to piuparts' lsof like a process left inside its chroot.
    # Debian 13's debconf leaves this empty folder of its own behind (no package owns it, and
    # this one has no debconf use); Debian 12's piuparts does not know to ignore it.
    options=(--ignore=/var/cache/debconf/tmp.ci/)
    if [[ $2 == sid ]]; then
        options+=(--no-check-valid-until)
    fi
}
# piuparts_in ROOT-RELEASE LOG OPTIONS...: piuparts on the game's package, from a fresh bare root
# of ROOT-RELEASE and that root's mirror, with OPTIONS besides the release's own; prints the
# log's last lines and returns piuparts' status.
piuparts_in() {
    local root_release=$1 log=$2 base mirror piuparts_args status=0
    shift 2
    # Called where a failure does not end the script by itself; a root that cannot be made does.
    new_root "$root_release" bare || exit 1
    base=$root_dir
    mirror=$(mirror_of "$base")
    piuparts_options piuparts_args "$release"
    piuparts "${piuparts_args[@]}" -e "$base" -m "$mirror" "$@" \
        "$qa/kplx-zorvane_${version}_amd64.deb" >"$log" 2>&1 || status=$?
    tail -n 3 "$log"
    remove_root "$base"
    return "$status"
}
step "$release: piuparts, install and purge"
piu_status=0
piuparts_in "$release" "$qa/piuparts.log" -d "$release" || piu_status=$?
if ((piu_status == 0)); then verdict piuparts "install, purge: ok"; else
    verdict piuparts "install, purge: FAILED (see $qa/piuparts.log)"
    failed=1
fi
step

previous=$(previous_release "$release")
old_deb=
if [[ -n $previous ]]; then
    old_deb=$(ls "$debian_dir/$previous/qa"/kplx-zorvane_*_amd64.deb 2>/dev/null || true)
fi
if [[ -n $old_deb ]]; then
    step "$release: piuparts, $previous's package upgraded with the system"
    repo_dir=$(mktemp -d "$debian_dir/repo.XXXXXX")
    cp "$old_deb" "$repo_dir/"
    (cd "$repo_dir" && dpkg-scanpackages . >Packages 2>/dev/null)
    chmod -R a+rX "$repo_dir"
    up_status=0
    piuparts_in "$previous" "$qa/piuparts-upgrade.log" -d "$previous" -d "$release" \
        --bindmount="$repo_dir" --extra-repo="deb [trusted=yes] file://$repo_dir ./" ||
        up_status=$?
    rm -rf --one-file-system -- "$repo_dir"
    if ((up_status == 0)); then
        verdict piuparts "upgrade from $(dpkg-deb -f "$old_deb" Version) on $previous: ok"
    else
        verdict piuparts "upgrade from $previous: FAILED (see $qa/piuparts-upgrade.log)"
        failed=1
    fi
    step
elif [[ -n $previous ]]; then
    verdict piuparts "upgrade not run: no $previous package in $debian_dir/$previous/qa/"
else
    verdict piuparts "upgrade: none to test, $release has no earlier release of the game"
fi

# ---- 4. autopkgtest ----------------------------------------------------------------------------
step "$release: autopkgtest"
new_root "$release"
test_root=$root_dir
add_player "$test_root"
apt_in_root "$test_root" update
apt_status=0
rm -rf "$qa/autopkgtest" "$qa/autopkgtest.summary"
autopkgtest --user=player --output-dir="$qa/autopkgtest" --summary-file="$qa/autopkgtest.summary" \
    "$changes" -- chroot "$test_root" >"$qa/autopkgtest.log" 2>&1 || apt_status=$?
cat "$qa/autopkgtest.summary" 2>/dev/null || tail -n 20 "$qa/autopkgtest.log"
grep -h 'installed launcher:' "$qa/autopkgtest.log" || true
remove_root "$test_root"
if ((apt_status == 0)); then verdict autopkgtest "$(tr -s ' ' <"$qa/autopkgtest.summary")"; else
    verdict autopkgtest "FAILED (status $apt_status, see $qa/autopkgtest.log)"
    failed=1
fi
step

# ---- 5. Reproducibility ------------------------------------------------------------------------
second=$out/qa-second
ZORVANE_NOCHECK=1 ZORVANE_BUILD_PATH=/build/another/folder "$repo/scripts/package.sh" "$release" \
    "$second" || {
    echo "FAIL: the second build" >&2
    exit 1
}
step "$release: the two builds compared"
repro=ok
for deb in "$qa"/*.deb; do
    other=$second/$(basename "$deb")
    if cmp -s "$deb" "$other"; then
        echo "identical: $(basename "$deb") $(sha256sum <"$deb" | cut -c1-16)"
    else
        repro=differs
        echo "DIFFERS: $(basename "$deb")"
        diffoscope --text "$qa/diffoscope-$(basename "$deb").txt" "$deb" "$other" >/dev/null || true
    fi
done
if [[ $repro == ok ]]; then verdict reproducible "bit-identical .debs from /build/first and /build/another/folder"; else
    verdict reproducible "FAILED: see $qa/diffoscope-*.txt"
    failed=1
fi
step

echo "== $release: kplx-zorvane $version"
printf '   %s\n' "${verdicts[@]}"
exit "$failed"
