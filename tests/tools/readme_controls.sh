#!/usr/bin/env bash
# README.md's table of controls is the game's list (src/app/Controls.hpp), as
# zorvane-controls-text writes it for the manual page and the metainfo: a key bound or renamed
# there and not in the README fails here, with the rows that differ.
#
# Usage: readme_controls.sh CONTROLS_TEXT README
set -euo pipefail

generator=$1
readme=$2

expected=$("$generator" markdown)
# The table's rows: the lines starting with | in the README's Controls section.
actual=$(sed -n '/^## Controls$/,/^## /{/^|/p}' "$readme")
if [[ $actual != "$expected" ]]; then
    echo "FAIL: README.md's controls differ from src/app/Controls.hpp (< README, > the list):" >&2
    diff <(echo "$actual") <(echo "$expected") >&2 || true
    exit 1
fi
echo "README.md's controls table is the game's list ($(($(wc -l <<<"$expected") - 2)) rows)"
