#!/usr/bin/env bash
# setup.sh: installs the Debian packages the build needs (only those missing) and builds the
# release configuration, which also generates the game's content. Sourced by ./run and ./test.
set -euo pipefail

KEST_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KEST_JOBS="$(nproc 2>/dev/null || echo 2)"

# ensure_packages PKG...: installs whichever of the packages are not installed yet.
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these Debian packages are missing and neither root nor sudo is available:" >&2
      echo "  ${missing[*]}" >&2
      echo "Install them (apt-get install ${missing[*]}) and run again." >&2
      exit 1
    fi
  fi
  if ! { "${sudo[@]}" apt-get update -qq && \
         DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; }; then
    echo "error: could not install: ${missing[*]}" >&2
    exit 1
  fi
}

BASE_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libebur128-dev)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb openbox wmctrl xdotool x11-utils
               clang libclang-rt-14-dev lintian)
# The Windows build: the cross compilers, apt-get source's unpacker, the archive tools, the
# installer maker (nsis), the resource reader (icoutils) and Wine with its own fonts to run and
# test the result.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix dpkg-dev zip unzip nsis icoutils wine wine64
                  fonts-wine xvfb openbox wmctrl xdotool x11-utils)
# The browser build: Debian's emscripten (with node, from nodejs), apt-get source's unpacker, and
# Chromium for its tests.
WEB_PACKAGES=(emscripten nodejs dpkg-dev chromium)

# build_release [extra cmake options]: the release build with the generated content.
build_release() {
  cmake -S "$KEST_ROOT" -B "$KEST_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$KEST_ROOT/build/release" -j"$KEST_JOBS"
}
