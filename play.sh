#!/usr/bin/env bash
# Builds what is missing (scripts/setup.sh), then starts the game from build/, where it finds
# its textures in ../Assets/Textures/.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh
cd build
exec ./zorvane
