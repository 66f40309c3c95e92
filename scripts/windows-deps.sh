#!/usr/bin/env bash
# windows-deps.sh: builds the 64-bit Windows libraries the game, its tools and its tests link,
# with MinGW-w64, from the Debian source packages of the versions installed on this machine:
#   SDL2        source package libsdl2        (the version of libsdl2-dev)      -> SDL2.dll
#   SDL2_mixer  source package libsdl2-mixer  (the version of libsdl2-mixer-dev), WAV only
#                                                                               -> SDL2_mixer.dll
#   libebur128  source package libebur128     (the version of libebur128-dev), static library
#   GoogleTest  the source the googletest package ships in /usr/src/googletest, static
#               libraries with their CMake package (find_package(GTest))
#
# Run it (scripts/windows-deps.sh), or source it and call kest_windows_deps. Everything goes
# under KEST_WIN_DEPS_DIR (default <repo>/build/windows/deps):
#   apt/     private apt configuration, source index and cache; the system's apt set-up and
#            its lists are never written
#   src/     downloaded source packages (download/) and one unpacked tree per package version
#   work/    one CMake build folder per library
#   prefix/  include/, lib/ (import and static libraries, pkgconfig/, cmake/), bin/ (DLLs)
#   stamps/  per library: what it was built from, and the files it installed
#   logs/    the full output of every step; the console gets one line per step
# A library is rebuilt only when what it is built from changes: the installed Debian version,
# the compilers, the toolchain file, its recipe below or the prefix path (SDL2_mixer also
# follows SDL2). Other variables read: KEST_WIN_DEPS_JOBS (default: nproc).
#
# After kest_windows_deps returns 0:
#   KEST_WIN_DEPS_PREFIX  absolute path of prefix/
#   KEST_WIN_DEPS_DLLS    array of the DLLs (absolute paths) to put beside every .exe
# Use the prefix with:
#   PKG_CONFIG_LIBDIR="$KEST_WIN_DEPS_PREFIX/lib/pkgconfig" \
#     cmake -DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64-x86_64.cmake ...

KEST_WIN_DEPS_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KEST_WIN_DEPS_TOOLCHAIN="$KEST_WIN_DEPS_REPO/scripts/mingw-w64-x86_64.cmake"
KEST_WIN_DEPS_TRIPLE=x86_64-w64-mingw32

# The console, log, apt and source helpers shared with the browser's dependency build.
source "$KEST_WIN_DEPS_REPO/scripts/source-fetch.sh"
_kwd_say() { _kdep_say "$@"; }
_kwd_fail() { _kdep_fail "$@"; }
_kwd_run() { _kdep_run "$@"; }

# _kwd_cmake_build NAME SOURCE_DIR [CMAKE OPTION...]: configures, builds and installs one
# library into the prefix with the Windows toolchain, logging to logs/NAME-build.log.
_kwd_cmake_build() {
  local name="$1" src="$2"; shift 2
  local work="$KEST_WIN_DEPS_DIR/work/$name" log="$KEST_WIN_DEPS_DIR/logs/$name-build.log"
  local gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  rm -rf "$work"
  : >"$log"
  # shellcheck disable=SC2015 # any failing step runs the report
  _kwd_run "$log" cmake -S "$src" -B "$work" "${gen[@]}" \
      -DCMAKE_TOOLCHAIN_FILE="$KEST_WIN_DEPS_TOOLCHAIN" \
      -DKEST_WINDOWS_DEPS="$KEST_WIN_DEPS_PREFIX" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$KEST_WIN_DEPS_PREFIX" \
      -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_BINDIR=bin -DCMAKE_INSTALL_INCLUDEDIR=include \
      "$@" &&
    _kwd_run "$log" cmake --build "$work" -j "$KEST_WIN_DEPS_JOBS" &&
    _kwd_run "$log" cmake --install "$work" --strip ||
    { _kwd_fail "$name: build" "$log"; return 1; }
  cp "$work/install_manifest.txt" "$KEST_WIN_DEPS_DIR/stamps/$name.files"
}

# The recipes: _kwd_recipe_NAME VERSION SOURCE_DIR. Their text is part of each stamp.
_kwd_recipe_sdl2() {
  _kwd_cmake_build sdl2 "$2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DSDL2_DISABLE_UNINSTALL=ON -DSDL_VENDOR_INFO="Debian libsdl2 $1"
}
_kwd_recipe_sdl2_mixer() {
  # WAV only, as SDL2_mixer.dll beside the game.
  local shared
  mapfile -t shared < <(_kdep_sdl2_mixer_options)
  _kwd_cmake_build sdl2_mixer "$2" "${shared[@]}" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VORBIS=
}
_kwd_recipe_libebur128() {
  # Static: the chart tool links it, no DLL to ship.
  _kwd_cmake_build libebur128 "$2" -DBUILD_SHARED_LIBS=OFF -DENABLE_TESTS=OFF
}
_kwd_recipe_googletest() {
  _kwd_cmake_build googletest "$2" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

# _kwd_library NAME SOURCE VERSION [EXTRA_KEY]: the shared _kdep_library with this build's
# recipes, compilers and toolchain file. Sets _KWD_KEY to the stamp text.
_kwd_library() {
  _KDEP_RECIPE=_kwd_recipe_ _KDEP_BUILDER=_kwd_cmake_build _KDEP_COMPILERS="$_KWD_COMPILERS" \
    _KDEP_TOOLCHAIN="$KEST_WIN_DEPS_TOOLCHAIN" KEST_DEPS_PREFIX="$KEST_WIN_DEPS_PREFIX" \
    _kdep_library "$@" || return 1
  _KWD_KEY="$_KDEP_KEY"
}

# _kwd_check: checks the prefix as the game's build will use it: every .pc file resolves to
# this prefix's lib/ under PKG_CONFIG_LIBDIR, its include folders exist and each -l library is found
# in its -L folders or the MinGW sysroot; the DLLs import no MinGW runtime DLL.
_kwd_check() {
  local p="$KEST_WIN_DEPS_PREFIX" mod flag lib dirs d found bad=0
  for mod in sdl2 SDL2_mixer libebur128 gtest gtest_main gmock; do
    if ! PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" pkg-config --exists "$mod"; then
      echo "windows-deps: pkg-config does not find $mod in $p/lib/pkgconfig" >&2; bad=1; continue
    fi
    if [ "$(PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" pkg-config --variable=libdir "$mod")" != "$p/lib" ]; then
      echo "windows-deps: $mod.pc names another libdir than $p/lib" >&2; bad=1
    fi
    for flag in $(PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" pkg-config --cflags-only-I "$mod"); do
      [ -d "${flag#-I}" ] || { echo "windows-deps: $mod: no folder ${flag#-I}" >&2; bad=1; }
    done
    dirs=()
    for flag in $(PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" pkg-config --libs-only-L "$mod"); do
      dirs+=("${flag#-L}")
    done
    dirs+=("/usr/$KEST_WIN_DEPS_TRIPLE/lib")
    for flag in $(PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" pkg-config --libs-only-l "$mod"); do
      lib="${flag#-l}" found=""
      for d in "${dirs[@]}"; do
        [ -f "$d/lib$lib.dll.a" ] || [ -f "$d/lib$lib.a" ] && { found=1; break; }
      done
      [ -n "$found" ] || { echo "windows-deps: $mod: library $lib not found" >&2; bad=1; }
    done
  done
  for d in "$p"/bin/*.dll; do
    if "$KEST_WIN_DEPS_TRIPLE-objdump" -p "$d" | grep -iE 'DLL Name: (libgcc|libstdc|libwinpthread)'; then
      echo "windows-deps: $d needs a MinGW runtime DLL" >&2; bad=1
    fi
  done
  [ "$bad" = 0 ]
}

# kest_windows_deps: builds whatever is missing or out of date, checks the prefix, and sets
# KEST_WIN_DEPS_PREFIX and KEST_WIN_DEPS_DLLS. Returns non-zero (with a log path) on failure.
kest_windows_deps() {
  KEST_WIN_DEPS_DIR="${KEST_WIN_DEPS_DIR:-$KEST_WIN_DEPS_REPO/build/windows/deps}"
  mkdir -p "$KEST_WIN_DEPS_DIR"/{src,work,prefix,stamps,logs} || return 1
  KEST_WIN_DEPS_DIR="$(cd "$KEST_WIN_DEPS_DIR" && pwd)"
  KEST_WIN_DEPS_PREFIX="$KEST_WIN_DEPS_DIR/prefix"
  KEST_WIN_DEPS_JOBS="${KEST_WIN_DEPS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  KEST_DEPS_DIR="$KEST_WIN_DEPS_DIR" KEST_DEPS_TAG=windows-deps
  local tool
  for tool in "$KEST_WIN_DEPS_TRIPLE-gcc-posix" "$KEST_WIN_DEPS_TRIPLE-g++-posix" \
              "$KEST_WIN_DEPS_TRIPLE-objdump" cmake pkg-config apt-get dpkg-source; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "windows-deps: $tool is missing" >&2; return 1; }
  done
  _KWD_COMPILERS="$(_kdep_pkg_version g++-mingw-w64-x86-64-posix) $(_kdep_pkg_version mingw-w64-x86-64-dev)"
  local sdl mixer ebur gtest sdl_key
  if ! { sdl="$(_kdep_source_of libsdl2-dev)" && mixer="$(_kdep_source_of libsdl2-mixer-dev)" &&
         ebur="$(_kdep_source_of libebur128-dev)" && gtest="$(_kdep_pkg_version googletest)" &&
         [ "$gtest" != none ]; }; then
    echo "windows-deps: install libsdl2-dev libsdl2-mixer-dev libebur128-dev googletest" >&2
    return 1
  fi
  _KDEP_APT_UPDATED=""
  # "$sdl" etc. hold "SOURCE VERSION": two arguments.
  # shellcheck disable=SC2086
  {
    _kwd_library sdl2 $sdl || return 1
    sdl_key="$_KWD_KEY"
    _kwd_library sdl2_mixer $mixer "$sdl_key" || return 1
    _kwd_library libebur128 $ebur || return 1
  }
  _kwd_library googletest - "$gtest" || return 1
  _kwd_check || { echo "windows-deps: the prefix $KEST_WIN_DEPS_PREFIX failed its checks" >&2; return 1; }
  # shellcheck disable=SC2034 # read by the caller
  KEST_WIN_DEPS_DLLS=("$KEST_WIN_DEPS_PREFIX"/bin/*.dll)
  _kwd_say "prefix ready: $KEST_WIN_DEPS_PREFIX (ship beside each .exe: $(cd "$KEST_WIN_DEPS_PREFIX/bin" && echo *.dll))"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  kest_windows_deps
fi
