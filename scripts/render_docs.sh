#!/usr/bin/env bash
# Renders the game's picture sheets (enlarged x4) and a few composed screens (title, song
# select, high-score viewer, play) into docs/*.png. Needs only the build's own packages.
#   scripts/render_docs.sh [BUILD_DIR]     (default: build-docs beside the sources)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-docs}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKEST_TESTS=OFF -DKEST_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target kestrovan-docs
mkdir -p "$root/docs"
"$build/tools/docs/kestrovan-docs" "$root/docs"
