#!/usr/bin/env bash
# Installs and builds everything (scripts/setup.sh all) and runs the whole test suite. Without a
# reachable X display the tests run on a virtual one, since SFML needs a display for every window
# and texture.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh all

jobs=$(nproc)
if ((jobs > 4)); then
    jobs=4
fi

# Runs a command on the current display, or on a virtual one when there is none. xvfb-run now and
# then fails to bring its display up; the command leaves a marker once it has reached the display,
# so a missing marker tells that failure apart from failing tests, and only that is tried again.
on_display() {
    if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
        "$@"
        return
    fi
    local marker status attempt
    marker=$(mktemp -u "${TMPDIR:-/tmp}/zorvane-display.XXXXXX")
    for attempt in 1 2; do
        rm -f "$marker"
        status=0
        # -noreset: Xvfb otherwise resets each time its last client leaves, as when a test closes
        # its last window, and a test connecting during that reset fails or aborts.
        xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
            bash -c 'xdpyinfo >/dev/null 2>&1 || exit 1; touch "$0" && exec "$@"' "$marker" "$@" ||
            status=$?
        if [[ -e $marker ]]; then
            rm -f "$marker"
            return "$status"
        fi
        echo "The virtual display did not start (attempt $attempt, status $status)." >&2
    done
    return 1
}

cd build
status=0
on_display ctest --output-on-failure -j"$jobs" || status=$?

# ---- Second pass: sanitizer build -------------------------------------------------------------
# The same suite built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (ZORVANE_SANITIZE=ON). It lives in build-asan/, beside build/, so its tests find ../Assets too;
# CTest hands every test the sanitizer options and the graphics-driver suppressions.
# ZORVANE_SKIP_SANITIZER=1 leaves this pass out (scripts/test-debian.sh passes it on).
cd ..
if [[ -n ${ZORVANE_SKIP_SANITIZER:-} ]]; then
    echo "The sanitizer pass is left out (ZORVANE_SKIP_SANITIZER)."
    exit "$status"
fi
# As in scripts/setup.sh: only a configure that succeeded leaves a Makefile.
if [[ ! -f build-asan/Makefile ]]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_SANITIZE=ON
fi
if [[ -n ${ZORVANE_WERROR:-} ]]; then
    cmake -S . -B build-asan -DZORVANE_WERROR="$ZORVANE_WERROR"
fi
cmake --build build-asan -j"$(nproc)"
cd build-asan
on_display ctest --output-on-failure -j"$jobs" || status=$?
# -----------------------------------------------------------------------------------------------

exit "$status"
