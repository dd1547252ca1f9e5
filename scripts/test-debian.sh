#!/usr/bin/env bash
# The game on a fresh system of a Debian release, as CI checks it:
#
#   scripts/test-debian.sh RELEASE      RELEASE: bookworm, trixie or sid
#
# 1. A fresh minimal root of RELEASE gets the committed tree (git archive of HEAD) and runs
#    ./test.sh there, which installs its own packages. ZORVANE_SKIP_SANITIZER=1 leaves out the
#    suite's second, sanitizer, pass.
# 2. scripts/package.sh builds RELEASE's source and binary packages in a root of its own, without
#    running the suite a second time in dh_auto_test (step 1 just ran it on the same release;
#    ZORVANE_PACKAGE_CHECK=1 runs it anyway).
# 3. A second fresh root installs the package with apt, and a normal user starts the game through
#    its launcher on a virtual display (tests/install/launcher_e2e.sh): the window opens, the
#    textures are drawn, and it closes with status 0.
# 4. Where the previous release's package is in build-debian/PREVIOUS/ (from scripts/package.sh
#    PREVIOUS, test-debian.sh PREVIOUS or check-debian-package.sh PREVIOUS), a root of that
#    release installs it and is upgraded to RELEASE, taking the game to RELEASE's package.
# Every step prints its time. Needs root (runs itself through sudo otherwise) and debootstrap.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/debian-roots.sh"

release=${1:?usage: $0 bookworm|trixie|sid}
release_number "$release" >/dev/null
become_root "$@"
"$repo/scripts/install-packages.sh" debootstrap git
total_start=$(now_ms)
out=$debian_dir/$release
mkdir -p "$out"

# ---- 1. The test suite in a fresh root ---------------------------------------------------------
step "$release: fresh root for the test suite"
new_root "$release"
test_root=$root_dir
copy_source "$test_root/build/src"
step "$release: ./test.sh (installs its packages, builds, runs the suite)"
suite_status=0
in_root "$test_root" env ZORVANE_WERROR="${ZORVANE_WERROR:-}" \
    ZORVANE_SKIP_SANITIZER="${ZORVANE_SKIP_SANITIZER:-}" \
    sh -c 'cd /build/src && ./test.sh' >"$out/test.log" 2>&1 || suite_status=$?
grep -E '^[0-9]+% tests passed|tests failed out of|^The following tests FAILED|^\s+[0-9]+ - ' "$out/test.log" || true
if ((suite_status != 0)); then
    tail -n 60 "$out/test.log" >&2
    echo "FAIL: ./test.sh on $release (status $suite_status); the whole log: $out/test.log" >&2
fi
# The X probe of the end-to-end tests looks at the installed game in step 3.
probe=$out/zorvane-xprobe
cp "$test_root/build/src/build/zorvane-xprobe" "$probe" 2>/dev/null || probe=
remove_root "$test_root"
step

# ---- 2. The packages --------------------------------------------------------------------------
package_status=0
if [[ -n ${ZORVANE_PACKAGE_CHECK:-} ]]; then
    "$repo/scripts/package.sh" "$release" "$out" || package_status=$?
else
    ZORVANE_NOCHECK=1 "$repo/scripts/package.sh" "$release" "$out" || package_status=$?
fi
if ((package_status != 0)); then
    echo "FAIL: scripts/package.sh $release (status $package_status)" >&2
    exit 1
fi
deb=$(ls "$out"/kplx-zorvane_*_amd64.deb)

# Installs the game's package (and what the launcher test needs) into a root and starts it as the
# user "player".
start_installed_game() {
    local root=$1 deb=$2
    mkdir -p "$root/tmp/zorvane/tests/install" "$root/tmp/zorvane/tests/e2e"
    cp "$deb" "$root/tmp/zorvane/"
    cp "$repo/tests/install/launcher_e2e.sh" "$root/tmp/zorvane/tests/install/"
    cp "$repo/tests/e2e/lib.sh" "$root/tmp/zorvane/tests/e2e/"
    cp "$probe" "$root/tmp/zorvane/zorvane-xprobe"
    chmod -R a+rX "$root/tmp/zorvane"
    add_player "$root"
    as_player "$root" xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
        bash /tmp/zorvane/tests/install/launcher_e2e.sh --installed /tmp/zorvane/zorvane-xprobe
}

# ---- 3. Installed and started in a fresh root --------------------------------------------------
step "$release: fresh root, the package installed with apt"
new_root "$release"
install_root=$root_dir
mkdir -p "$install_root/tmp/zorvane"
cp "$deb" "$install_root/tmp/zorvane/"
apt_in_root "$install_root" update
apt_in_root "$install_root" install -y --no-install-recommends \
    "/tmp/zorvane/$(basename "$deb")" xvfb xauth x11-utils
in_root "$install_root" dpkg-query -W -f='installed ${Package} ${Version}\n' kplx-zorvane
step "$release: the installed game started by a normal user"
start_status=0
if [[ -z $probe ]]; then
    echo "FAIL: no X probe from the test suite's build" >&2
    start_status=1
else
    start_installed_game "$install_root" "$deb" || start_status=$?
fi
remove_root "$install_root"
step

# ---- 4. Upgraded from the previous release's package -------------------------------------------
upgrade_status=0
previous=$(previous_release "$release")
old_deb=
if [[ -n $previous ]]; then
    # The previous release's package from its own test-debian.sh run, else from its QA run.
    old_deb=$(ls "$debian_dir/$previous"/kplx-zorvane_*_amd64.deb "$debian_dir/$previous"/qa/kplx-zorvane_*_amd64.deb \
        2>/dev/null | head -n 1 || true)
fi
if [[ -n $old_deb ]]; then
    step "$release: $previous with its package, upgraded to $release"
    new_root "$previous"
    upgrade_root=$root_dir
    mkdir -p "$upgrade_root/tmp/repo"
    cp "$old_deb" "$upgrade_root/tmp/"
    cp "$deb" "$upgrade_root/tmp/repo/"
    apt_in_root "$upgrade_root" update
    apt_in_root "$upgrade_root" install -y --no-install-recommends "/tmp/$(basename "$old_deb")"
    in_root "$upgrade_root" dpkg-query -W -f="before: \${Package} \${Version} on $previous\n" kplx-zorvane
    # The release's own archive, from the same mirror, and the new package as a local one.
    sed -i "s/\b$previous\b/$release/g" "$upgrade_root/etc/apt/sources.list"
    echo "$release" >"$upgrade_root/.zorvane-release"
    if [[ $release == sid ]]; then
        echo 'Acquire::Check-Valid-Until "false";' >"$upgrade_root/etc/apt/apt.conf.d/80zorvane-valid-until"
    fi
    (cd "$upgrade_root/tmp/repo" && dpkg-scanpackages . >Packages 2>/dev/null)
    echo 'deb [trusted=yes] file:/tmp/repo ./' >"$upgrade_root/etc/apt/sources.list.d/zorvane.list"
    if apt_in_root "$upgrade_root" update &&
        apt_in_root "$upgrade_root" full-upgrade -y --no-install-recommends; then
        after=$(in_root "$upgrade_root" dpkg-query -W -f='${Version}' kplx-zorvane)
        expected=$(dpkg-deb -f "$deb" Version)
        echo "after: kplx-zorvane $after on $release"
        [[ $after == "$expected" ]] || {
            echo "FAIL: the upgrade left kplx-zorvane $after, expected $expected" >&2
            upgrade_status=1
        }
    else
        echo "FAIL: the upgrade from $previous to $release failed" >&2
        upgrade_status=1
    fi
    remove_root "$upgrade_root"
    step
elif [[ -n $previous ]]; then
    echo "== no $previous package in $debian_dir/$previous/: the upgrade is not shown" \
        "(scripts/package.sh $previous makes one)"
fi

total=$((($(now_ms) - total_start) / 1000))
echo "== $release: suite status $suite_status, installed game status $start_status," \
    "upgrade status $upgrade_status; $total s in all"
((suite_status == 0 && start_status == 0 && upgrade_status == 0))
