#!/usr/bin/env bash
# scripts/package.sh on a machine whose /tmp is too small for sbuild's, piuparts' and
# autopkgtest's roots: it stops at once with one line naming /tmp and its room, before it
# installs or builds anything, where the tools would run out of room and autopkgtest would leave
# sbuild waiting for good. /tmp is a small tmpfs in a mount namespace of the test's own
# (unshare), so the machine's /tmp is left alone. The script runs from a copy of scripts/ alone,
# without the debian/control that the install step reads, so that even without the check it
# installs nothing. Skipped where no such namespace can be made.
#
# Usage: package_space_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
in_small_tmp=(unshare --map-root-user --mount)
if ! "${in_small_tmp[@]}" true 2>/dev/null; then
    echo "no mount namespace can be made here: skipped"
    exit 77
fi

status=0
output=$("${in_small_tmp[@]}" bash -c 'mount -t tmpfs -o size=100M tmpfs /tmp &&
    cp -r "$0" /tmp/scripts && exec timeout 60 /tmp/scripts/package.sh trixie' \
    "$source_dir/scripts" 2>&1) || status=$?
((status == 1)) || fail "package.sh exited with status $status, expected 1: $output"
[[ $(printf '%s\n' "$output" | wc -l) -eq 1 ]] || fail "expected one line: $output"
[[ $output =~ "/tmp has "(99|100)" MB free" ]] || fail "the line does not give /tmp's room: $output"
echo "$output"
