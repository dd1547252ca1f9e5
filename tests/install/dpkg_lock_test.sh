#!/usr/bin/env bash
# ./play.sh's install step (scripts/install-packages.sh nocheck, through scripts/setup.sh game)
# while another process holds the dpkg lock for a minute, as unattended upgrades do just after
# boot: the step waits for the lock, then goes on and succeeds. apt works on a copy of this
# machine's package state (hence a lock of its own) with no sources, so the test needs no network
# and leaves the machine's apt alone. As root only: an ordinary user's step does not call apt at
# all while everything is installed.
#
# Usage: dpkg_lock_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
if [[ $(id -u) -ne 0 ]]; then
    echo "not root: skipped"
    exit 77
fi

work=$(mktemp -d)
holder=
trap 'kill "$holder" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/dpkg/updates" "$work/lists/partial" "$work/cache/archives/partial" "$work/parts"
cp /var/lib/dpkg/status "$work/dpkg/status"
cat >"$work/apt.conf" <<EOF
Dir::State::status "$work/dpkg/status";
Dir::State::Lists "$work/lists";
Dir::Cache "$work/cache";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/parts";
EOF
export APT_CONFIG=$work/apt.conf

# Holds both of dpkg's locks (fcntl locks, as apt and dpkg take them) for $1 seconds; the file
# "released" appears just before they go.
hold_lock() {
    python3 - "$work/dpkg" "$1" <<'PY' &
import fcntl, pathlib, sys, time
locks = [open(pathlib.Path(sys.argv[1], name), "w") for name in ("lock-frontend", "lock")]
for lock in locks:
    fcntl.lockf(lock, fcntl.LOCK_EX)
pathlib.Path(sys.argv[1], "held").touch()
time.sleep(float(sys.argv[2]))
pathlib.Path(sys.argv[1], "released").touch()  # written before the locks go, with the process
PY
    holder=$!
    while [[ ! -e $work/dpkg/held ]]; do
        kill -0 "$holder" 2>/dev/null || fail "the lock holder did not start"
        sleep 0.1
    done
}

# The fixture holds the lock for real: apt told not to wait fails at once.
hold_lock 60
if apt-get -o DPkg::Lock::Timeout=0 build-dep -y "$source_dir" >"$work/nowait.log" 2>&1; then
    fail "apt-get went on while the lock was held: $(cat "$work/nowait.log")"
fi
grep -q 'Could not get lock' "$work/nowait.log" || fail "apt-get failed otherwise: $(cat "$work/nowait.log")"

start=$SECONDS
"$source_dir/scripts/install-packages.sh" nocheck >"$work/step.log" 2>&1 ||
    fail "the install step failed under the held lock: $(cat "$work/step.log")"
waited=$((SECONDS - start))
[[ -e $work/dpkg/released ]] ||
    fail "the install step ended while the lock was still held, after ${waited} s"
echo "the install step waited ${waited} s for the held dpkg lock, then succeeded"
