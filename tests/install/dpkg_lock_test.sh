#!/usr/bin/env bash
# ./play.sh's install step (scripts/install-packages.sh nocheck, through scripts/setup.sh game)
# while another process holds the dpkg lock, as unattended upgrades do just after boot: the step
# waits for the lock, then goes on and succeeds. The lock is held until the step's apt has found
# it taken and come back for it (apt tries again each second), not for a set time: coming back
# is the wait, and the step must succeed only once the lock is let go. apt works on a copy of this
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

# Holds both of dpkg's locks (fcntl locks, as apt and dpkg take them) until another process has
# opened lock-frontend $1 times (apt opens it anew for each attempt), or until killed when $1 is
# 0; the file "released" appears just before they go. The opens are seen through inotify, which
# Python reaches only through the C library.
hold_lock() {
    python3 - "$work/dpkg" "$1" <<'PY' &
import ctypes, fcntl, os, pathlib, struct, sys
folder, opens = pathlib.Path(sys.argv[1]), int(sys.argv[2])
locks = [open(folder / name, "w") for name in ("lock-frontend", "lock")]
for lock in locks:
    fcntl.lockf(lock, fcntl.LOCK_EX)
libc = ctypes.CDLL(None, use_errno=True)
IN_OPEN = 0x20
watch = libc.inotify_init1(0)
if watch < 0 or libc.inotify_add_watch(watch, bytes(folder / "lock-frontend"), IN_OPEN) < 0:
    sys.exit("no inotify watch on lock-frontend: " + os.strerror(ctypes.get_errno()))
(folder / "held").touch()
seen = 0
while opens == 0 or seen < opens:
    events = os.read(watch, 4096)
    while events:  # struct inotify_event: wd, mask, cookie, len, then len bytes of name
        seen += 1
        events = events[16 + struct.unpack_from("iIII", events)[3] :]
(folder / "released").touch()  # written before the locks go, with the process
PY
    holder=$!
    while [[ ! -e $work/dpkg/held ]]; do
        kill -0 "$holder" 2>/dev/null || fail "the lock holder did not start"
        sleep 0.1
    done
}

# The fixture holds the lock for real: apt told not to wait fails at once.
hold_lock 0
if apt-get -o DPkg::Lock::Timeout=0 build-dep -y "$source_dir" >"$work/nowait.log" 2>&1; then
    fail "apt-get went on while the lock was held: $(cat "$work/nowait.log")"
fi
grep -q 'Could not get lock' "$work/nowait.log" || fail "apt-get failed otherwise: $(cat "$work/nowait.log")"
kill "$holder"
wait "$holder" 2>/dev/null || true
rm "$work/dpkg/held"

# Let go at the step's third attempt: two found the lock taken, and it came back each time. A
# step that does not wait gets no third: its own fallback, apt-get update and build-dep once
# more, opens the lock once.
hold_lock 3
start=$SECONDS
"$source_dir/scripts/install-packages.sh" nocheck >"$work/step.log" 2>&1 ||
    fail "the install step failed under the held lock: $(cat "$work/step.log")"
waited=$((SECONDS - start))
[[ -e $work/dpkg/released ]] ||
    fail "the install step ended while the lock was still held, after ${waited} s"
echo "the install step waited ${waited} s for the held dpkg lock, then succeeded"
