#!/usr/bin/env bash
# Installs what debian/control's Build-Depends name for the given build profiles, with apt-get
# build-dep; quick and silent when all is there. apt waits for a dpkg lock that another apt
# holds (unattended upgrades just after boot, say). Hand-written for what apt-get has no option
# for: going through sudo only when not root, and only when something is missing.
#
#   scripts/install-packages.sh [PROFILE,...]        e.g. nocheck: the game's part alone
#   scripts/install-packages.sh PROFILE,... ARCH     the libraries for a cross build to ARCH
#                                                    (arm64), which dpkg is told of first
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profiles=(${1:+-P "$1"} ${2:+-a "$2"})
apt=(apt-get -q -o DPkg::Lock::Timeout=600)
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [[ $(id -u) -ne 0 ]]; then
    command -v dpkg-checkbuilddeps >/dev/null &&
        dpkg-checkbuilddeps "${profiles[@]}" "$repo/debian/control" 2>/dev/null && exit 0
    as_root=(sudo "${as_root[@]}")
fi
# As root apt itself finds what is missing; the package lists are fetched when it needs them
# (at once for an architecture dpkg did not know).
if [[ -n ${2:-} && $2 != "$(dpkg --print-architecture)" ]] && ! dpkg --print-foreign-architectures | grep -qx "$2"; then
    "${as_root[@]}" dpkg --add-architecture "$2"
    "${as_root[@]}" "${apt[@]}" update
fi
build_dep=("${as_root[@]}" "${apt[@]}" build-dep -y --no-install-recommends "${profiles[@]}" "$repo")
"${build_dep[@]}" || { "${as_root[@]}" "${apt[@]}" update && "${build_dep[@]}"; }
