#!/usr/bin/env bash
# build-web.sh: the browser build, everything in build/web/:
#   - SDL2 and SDL2_mixer (WAV only) for emscripten, from Debian's own sources of the versions
#     this machine has (scripts/web-deps.sh; built once into build/web/deps, kept)
#   - the page: index.html, page.js, kestrovan.js and kestrovan.wasm (the game), kestrovan.data
#     and kestrovan.data.js (the pictures and sounds, read-only in the page)
#   - kestrovan-replay.js (and its .wasm): the replay tool for node, same options and trace as
#     the Linux one: node build/web/kestrovan-replay.js --builtin 25 --autoplay
# The pictures and sounds are the Linux release build's (build/release), byte for byte; that
# build is brought up to date first (an incremental build), so the page never ships the charts of
# an older checkout. Installs the Debian packages it needs. Serve the folder with any static file
# server, e.g. python3 -m http.server -b 127.0.0.1 -d build/web.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ensure_packages "${BASE_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
build_release -DKEST_TESTS=OFF

source "$KEST_ROOT/scripts/web-deps.sh"
kest_web_deps

cmake -S "$KEST_ROOT" -B "$KEST_ROOT/build/web" \
  -DCMAKE_TOOLCHAIN_FILE="$(kest_web_toolchain)" \
  -DKEST_WEB_DEPS="$KEST_WEB_DEPS_PREFIX" \
  -DCMAKE_BUILD_TYPE=Release -DKEST_TESTS=OFF -DKEST_BENCH=OFF \
  -DKEST_CONTENT_DIR="$KEST_ROOT/build/release" >/dev/null
cmake --build "$KEST_ROOT/build/web" -j"$KEST_JOBS"
web="$KEST_ROOT/build/web"
echo "Browser build: $web/index.html (kestrovan.wasm $(($(stat -c %s "$web/kestrovan.wasm") / 1024)) KB," \
  "kestrovan.data $(($(stat -c %s "$web/kestrovan.data") / 1024 / 1024)) MB)"
