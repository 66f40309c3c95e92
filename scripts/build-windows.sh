#!/usr/bin/env bash
# build-windows.sh: the Windows build, everything in build/windows/:
#   - SDL2, SDL2_mixer (WAV only), libebur128 and GoogleTest for Windows, from Debian's own
#     sources of the versions this machine has (scripts/windows-deps.sh; built once, kept)
#   - kestrovan.exe, tools/replay/kestrovan-replay.exe, tools/chart/kestrovan-chart.exe and the
#     tests, cross-built with MinGW-w64
#   - kestrovan-windows.zip: the folder "kestrovan" a player unpacks and runs
#   - kestrovan-setup.exe: the same folder as an installer (into Program Files, with Start menu
#     shortcut and uninstaller)
# The pictures and sounds are the Linux release build's (build/release), byte for byte; that
# build is brought up to date first (an incremental build). Installs the Debian packages it needs.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ensure_packages "${BASE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
build_release -DKEST_TESTS=OFF
# The programs' icon comes from there as well.
cmake "$KEST_ROOT/build/release" >/dev/null
cmake --build "$KEST_ROOT/build/release" -j"$KEST_JOBS" --target kestrovan_ico >/dev/null

source "$KEST_ROOT/scripts/windows-deps.sh"
kest_windows_deps

PKG_CONFIG_LIBDIR="$KEST_WIN_DEPS_PREFIX/lib/pkgconfig" \
  cmake -S "$KEST_ROOT" -B "$KEST_ROOT/build/windows" \
  -DCMAKE_TOOLCHAIN_FILE="$KEST_ROOT/scripts/mingw-w64-x86_64.cmake" \
  -DKEST_WINDOWS_DEPS="$KEST_WIN_DEPS_PREFIX" \
  -DCMAKE_BUILD_TYPE=Release -DKEST_BENCH=OFF \
  -DKEST_CONTENT_DIR="$KEST_ROOT/build/release" >/dev/null
cmake --build "$KEST_ROOT/build/windows" -j"$KEST_JOBS"
zip="$KEST_ROOT/build/windows/kestrovan-windows.zip"
setup="$KEST_ROOT/build/windows/kestrovan-setup.exe"
echo "Windows archive: $zip ($(($(stat -c %s "$zip") / 1024 / 1024)) MB)"
echo "Windows installer: $setup ($(($(stat -c %s "$setup") / 1024 / 1024)) MB)"
