#!/usr/bin/env bash
# Installs and builds only what the game needs (scripts/setup.sh game), then starts it from
# build/, where it finds its textures in ../Assets/Textures/.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh game
cd build
exec ./zorvane
