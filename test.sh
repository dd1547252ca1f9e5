#!/usr/bin/env bash
# Installs and builds everything (scripts/setup.sh all) and runs the whole test suite. Without a
# reachable X display the tests run on a virtual one, since SFML needs a display for every window
# and texture.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh all

status=0
# The tree's C and C++ keep the layout .clang-format gives them; the files are written so that
# Debian 12's, 13's and unstable's clang-format agree on it. How many builds and tests run at
# once is the presets' business (CMakePresets.json, "jobs").
if ! find src harness cli tools tests bench dist cmake \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror; then
    echo "Some files are not formatted: run clang-format -i on them." >&2
    status=1
fi

scripts/on-display ctest --preset plain || status=$?

# ---- Second pass: sanitizer build -------------------------------------------------------------
# The same suite built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (the asan preset). It lives in build-asan/, beside build/, so its tests find ../Assets too;
# CTest hands every test the sanitizer options and the graphics-driver suppressions.
# ZORVANE_SKIP_SANITIZER=1 leaves this pass out.
if [[ -n ${ZORVANE_SKIP_SANITIZER:-} ]]; then
    echo "The sanitizer pass is left out (ZORVANE_SKIP_SANITIZER)."
    exit "$status"
fi
source scripts/lib/presets.sh
# As in scripts/setup.sh: configured once, and again for ZORVANE_WERROR from the environment.
if needs_configure build-asan || [[ -n ${ZORVANE_WERROR:-} ]]; then
    cmake --preset asan
fi
cmake --build --preset asan
scripts/on-display ctest --preset asan || status=$?
# -----------------------------------------------------------------------------------------------

exit "$status"
