#!/usr/bin/env bash
# web-deps.sh: builds the library the browser build links, with Debian's emscripten, from the
# Debian source package of the version installed on this machine:
#   SDL2        source package libsdl2        (the version of libsdl2-dev), static
# (The browser's sound is its own Web Audio, with the game's decoders: no SDL2_mixer.)
#
# Run it (scripts/web-deps.sh), or source it and call kest_web_deps. Everything goes under
# KEST_WEB_DEPS_DIR (default <repo>/build/web/deps), laid out as the Windows one (apt/, src/,
# work/, prefix/, stamps/, logs/). A library is rebuilt only when what it is built from changes:
# the installed Debian version, emscripten's version, the toolchain file, its recipe or the
# prefix path. Other variables read: KEST_WEB_DEPS_JOBS (default:
# nproc).
#
# SDL2's configure runs some 160 compile-and-link checks, each a full emcc run (about eight
# minutes on two quiet cores, 51 on a busy shared machine). Their results for one SDL version
# under one emscripten version are kept in
# scripts/web-cache/sdl2-<SDL version>-emscripten-<emscripten version>.cmake and given to CMake
# as its initial cache, which brings the configure to seconds. Without a file for the
# versions at hand the configure runs every check, and the results it found are written to
# logs/ under that name, ready to be added to the repository.
#
# After kest_web_deps returns 0, KEST_WEB_DEPS_PREFIX is the absolute path of prefix/, with
# include/SDL2/ and lib/libSDL2.a.

KEST_WEB_DEPS_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$KEST_WEB_DEPS_REPO/scripts/source-fetch.sh"

# emcc runs its JavaScript parts under the machine's node, which finds Debian's acorn only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# emcc is a Python program; the system's Python starts it without any version manager's shims
# (a full configure runs it hundreds of times).
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON="${EMSDK_PYTHON:-/usr/bin/python3}"

# kest_web_toolchain: prints the path of emscripten's CMake toolchain file.
kest_web_toolchain() {
  local root
  root="$(em-config EMSCRIPTEN_ROOT 2>/dev/null)" || root=/usr/share/emscripten
  echo "$root/cmake/Modules/Platform/Emscripten.cmake"
}

# kest_web_emscripten_version: prints emscripten's own version ("3.1.6").
kest_web_emscripten_version() {
  emcc --version 2>/dev/null | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+)( .*)?$/\1/p'
}

# _kwb_sdl_cache VERSION: the configure cache file of the repository for this SDL version (the
# Debian version without its revision) and the installed emscripten.
_kwb_sdl_cache() {
  local upstream="${1#*:}"
  upstream="${upstream%%[+-]*}"
  echo "$KEST_WEB_DEPS_REPO/scripts/web-cache/sdl2-$upstream-emscripten-$KEST_WEB_EMCC_VERSION.cmake"
}

# _kwb_save_cache WORK FILE: writes the results of the configure checks found in WORK's
# CMakeCache.txt as an initial cache file: every internal entry that is not CMake's own and
# names no path of this build.
_kwb_save_cache() {
  {
    echo "# The results of SDL2's configure checks under emscripten, written by scripts/web-deps.sh"
    echo "# after a full configure; given to CMake with -C they spare it the checks."
    grep -E '^[A-Za-z_][A-Za-z0-9_]*:INTERNAL=' "$1/CMakeCache.txt" |
      grep -vE '^(CMAKE_|_|FIND_PACKAGE_MESSAGE_DETAILS_)' | grep -vF "$1" |
      grep -vF "$KEST_WEB_DEPS_DIR" | sort |
      sed -E 's/^([^:]*):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$2"
}

# _kwb_cmake_build NAME SOURCE_DIR [CMAKE OPTION...]: configures, builds and installs one static
# library into the prefix with emscripten's toolchain, logging to logs/NAME-build.log.
_kwb_cmake_build() {
  local name="$1" src="$2"; shift 2
  local work="$KEST_WEB_DEPS_DIR/work/$name" log="$KEST_WEB_DEPS_DIR/logs/$name-build.log"
  rm -rf "$work"
  : >"$log"
  # shellcheck disable=SC2015 # any failing step runs the report
  _kdep_run "$log" cmake "$@" -S "$src" -B "$work" \
      -DCMAKE_TOOLCHAIN_FILE="$KEST_WEB_TOOLCHAIN" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$KEST_WEB_DEPS_PREFIX" \
      -DCMAKE_PREFIX_PATH="$KEST_WEB_DEPS_PREFIX" -DCMAKE_FIND_ROOT_PATH="$KEST_WEB_DEPS_PREFIX" \
      -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_BINDIR=bin -DCMAKE_INSTALL_INCLUDEDIR=include \
      -DBUILD_SHARED_LIBS=OFF &&
    _kdep_run "$log" cmake --build "$work" -j "$KEST_WEB_DEPS_JOBS" &&
    _kdep_run "$log" cmake --install "$work" ||
    { _kdep_fail "$name: build" "$log"; return 1; }
  cp "$work/install_manifest.txt" "$KEST_WEB_DEPS_DIR/stamps/$name.files"
}

# The recipes: _kwb_recipe_NAME VERSION SOURCE_DIR. Their text is part of each stamp.
_kwb_recipe_sdl2() {
  local cache cache_args=()
  cache="$(_kwb_sdl_cache "$1")"
  if [ -f "$cache" ]; then
    cache_args=(-C "$cache")
  else
    _kdep_say "sdl2: no saved configure results for these versions ($(basename "$cache"));" \
      "running every configure check (several minutes)"
  fi
  _kwb_cmake_build sdl2 "$2" "${cache_args[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON -DSDL_VENDOR_INFO="Debian libsdl2 $1" || return 1
  if [ ! -f "$cache" ]; then
    _kwb_save_cache "$KEST_WEB_DEPS_DIR/work/sdl2" "$KEST_WEB_DEPS_DIR/logs/$(basename "$cache")"
    _kdep_say "sdl2: configure results saved as $KEST_WEB_DEPS_DIR/logs/$(basename "$cache");" \
      "put it in scripts/web-cache/ to skip the checks next time"
  fi
}

# kest_web_deps: builds whatever is missing or out of date and sets KEST_WEB_DEPS_PREFIX.
# Returns non-zero (with a log path) on failure.
kest_web_deps() {
  KEST_WEB_DEPS_DIR="${KEST_WEB_DEPS_DIR:-$KEST_WEB_DEPS_REPO/build/web/deps}"
  mkdir -p "$KEST_WEB_DEPS_DIR"/{src,work,prefix,stamps,logs} || return 1
  KEST_WEB_DEPS_DIR="$(cd "$KEST_WEB_DEPS_DIR" && pwd)"
  KEST_WEB_DEPS_PREFIX="$KEST_WEB_DEPS_DIR/prefix"
  KEST_WEB_DEPS_JOBS="${KEST_WEB_DEPS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  KEST_DEPS_DIR="$KEST_WEB_DEPS_DIR" KEST_DEPS_TAG=web-deps
  local tool
  for tool in emcc em-config cmake apt-get dpkg-source; do
    command -v "$tool" >/dev/null 2>&1 || { echo "web-deps: $tool is missing" >&2; return 1; }
  done
  KEST_WEB_TOOLCHAIN="$(kest_web_toolchain)"
  KEST_WEB_EMCC_VERSION="$(kest_web_emscripten_version)"
  [ -f "$KEST_WEB_TOOLCHAIN" ] ||
    { echo "web-deps: no emscripten toolchain file at $KEST_WEB_TOOLCHAIN" >&2; return 1; }
  local sdl
  if ! sdl="$(_kdep_source_of libsdl2-dev)"; then
    echo "web-deps: install libsdl2-dev" >&2
    return 1
  fi
  _KDEP_APT_UPDATED=""
  _KDEP_RECIPE=_kwb_recipe_ _KDEP_BUILDER=_kwb_cmake_build _KDEP_TOOLCHAIN="$KEST_WEB_TOOLCHAIN"
  _KDEP_COMPILERS="emscripten $KEST_WEB_EMCC_VERSION $(_kdep_pkg_version emscripten)"
  KEST_DEPS_PREFIX="$KEST_WEB_DEPS_PREFIX"
  # "$sdl" etc. hold "SOURCE VERSION": two arguments. The SDL stamp names the configure cache,
  # so a new or changed cache file rebuilds SDL2.
  # shellcheck disable=SC2086
  {
    local cache_sum=none
    [ -f "$(_kwb_sdl_cache "${sdl#* }")" ] && cache_sum="$(sha256sum <"$(_kwb_sdl_cache "${sdl#* }")")"
    _kdep_library sdl2 $sdl "configure cache $cache_sum" || return 1
  }
  local lib
  for lib in libSDL2.a; do
    [ -f "$KEST_WEB_DEPS_PREFIX/lib/$lib" ] ||
      { echo "web-deps: $KEST_WEB_DEPS_PREFIX/lib/$lib is missing after the build" >&2; return 1; }
  done
  _kdep_say "prefix ready: $KEST_WEB_DEPS_PREFIX"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  kest_web_deps
fi
