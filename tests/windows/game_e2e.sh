#!/usr/bin/env bash
# Runs an end-to-end script of the Linux game (tests/e2e/, usage SCRIPT GAME XPROBE) on the
# Windows one: GAME starts EXE under wine in FOLDER.
#
# Usage: game_e2e.sh SCRIPT FOLDER EXE
set -euo pipefail

script=$1
folder=$2
exe=$3
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

wine_game "$work/game" "$folder" "$exe"
"$script" "$work/game" "$probe"
