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

# _kwd_say MESSAGE: one progress line on the console.
_kwd_say() { echo "windows-deps: $*"; }

# _kwd_fail WHAT LOG: reports a failed step with its log path and the end of the log.
_kwd_fail() {
  echo "windows-deps: FAILED: $1 (full log: $2)" >&2
  [ -f "$2" ] && tail -n 15 "$2" | sed 's/^/  | /' >&2
  return 1
}

# _kwd_run LOG COMMAND...: runs COMMAND with its output appended to LOG.
_kwd_run() {
  local log="$1"; shift
  echo "+ [$(date +%T)] $*" >>"$log"
  "$@" >>"$log" 2>&1
}

# _kwd_source_of BINARY_PACKAGE: prints "SOURCE_NAME SOURCE_VERSION" of an installed package.
_kwd_source_of() {
  local out
  out="$(dpkg-query -W -f='${db:Status-Status} ${source:Package} ${source:Version}' "$1" 2>/dev/null)"
  if [ "${out%% *}" != installed ]; then
    echo "windows-deps: $1 is not installed; its version picks the source to build" >&2
    return 1
  fi
  echo "${out#* }"
}

# _kwd_pkg_version PACKAGE: the installed version of PACKAGE, or "none".
_kwd_pkg_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none
}

# _kwd_apt_prepare: writes the private apt configuration under apt/: deb-src entries made from
# the machine's own Debian sources (same URIs, suites, components and keys), its own lists and
# cache, the machine's apt.conf.d read as usual but without the hooks that update the system's
# caches after an update, and downloads as root into our folders.
_kwd_apt_prepare() {
  local apt="$KEST_WIN_DEPS_DIR/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/no-parts"
  local sys=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sys" ]; then
    sed -E 's/^Types:.*/Types: deb-src/' "$sys" >"$apt/sources.list.d/debian-src.sources"
  elif [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >"$apt/sources.list.d/debian-src.list"
  else
    echo "windows-deps: no Debian sources list found (looked for $sys and /etc/apt/sources.list)" >&2
    return 1
  fi
  : >"$apt/sources.list"
  {
    echo "Dir::Etc::Parts \"$apt/no-parts\";"
    echo 'Dir::Etc::Main "/dev/null";'
    [ -d /etc/apt/apt.conf.d ] && echo '#include /etc/apt/apt.conf.d/;'
    [ -f /etc/apt/apt.conf ] && echo '#include /etc/apt/apt.conf;'
    echo '#clear APT::Update::Pre-Invoke;'
    echo '#clear APT::Update::Post-Invoke;'
    echo '#clear APT::Update::Post-Invoke-Success;'
    echo '#clear DPkg::Pre-Invoke;'
    echo '#clear DPkg::Post-Invoke;'
    echo 'APT::Sandbox::User "root";'
  } >"$apt/apt.conf"
  _KWD_APT=(env APT_CONFIG="$apt/apt.conf" apt-get -q
            -o Dir::Etc::SourceList="$apt/sources.list"
            -o Dir::Etc::SourceParts="$apt/sources.list.d"
            -o Dir::State::Lists="$apt/lists"
            -o Dir::Cache="$apt/cache")
}

# _kwd_apt_update: refreshes the private source index, once per run.
_kwd_apt_update() {
  [ -n "${_KWD_APT_UPDATED:-}" ] && return 0
  _kwd_apt_prepare || return 1
  local log="$KEST_WIN_DEPS_DIR/logs/apt-update.log"
  : >"$log"
  _kwd_say "source index: apt-get update (private lists)"
  _kwd_run "$log" "${_KWD_APT[@]}" update || { _kwd_fail "apt-get update" "$log"; return 1; }
  _KWD_APT_UPDATED=1
}

# _kwd_dsc_files DSC: prints "SHA256 NAME" for every file the .dsc lists.
_kwd_dsc_files() {
  awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on && NF==3 {print $1, $3}' "$1"
}

# _kwd_have_files DIR DSC: true when DIR holds every file of DSC with the right checksum.
_kwd_have_files() {
  local dir="$1" dsc="$2" sum name
  [ -f "$dir/$dsc" ] || return 1
  while read -r sum name; do
    [ -f "$dir/$name" ] || return 1
    [ "$(sha256sum "$dir/$name" | cut -d' ' -f1)" = "$sum" ] || return 1
  done < <(_kwd_dsc_files "$dir/$dsc")
}

# _kwd_fetch SOURCE VERSION: unpacks the Debian source package SOURCE at exactly VERSION into
# src/SOURCE_VERSION (sets _KWD_TREE to that path), downloading it with the private apt set-up when it is
# not already in src/download. apt checks every file against the archive's signed index.
# When the archive serves the upstream tarball but not the Debian part, the tree is the
# upstream tarball alone (checked against the .dsc) and a note says so.
_kwd_fetch() {
  local name="$1" version="$2"
  local tree="$KEST_WIN_DEPS_DIR/src/${name}_$version"
  local dl="$KEST_WIN_DEPS_DIR/src/download" log="$KEST_WIN_DEPS_DIR/logs/$name-source.log"
  local dsc="${name}_${version#*:}.dsc"
  _KWD_TREE="$tree"
  [ -f "$tree/.kest-unpacked" ] && return 0
  mkdir -p "$dl"
  : >"$log"
  local debian_part=1
  if ! _kwd_have_files "$dl" "$dsc"; then
    _kwd_apt_update || return 1
    _kwd_say "$name $version: apt-get source"
    if ! (cd "$dl" && _kwd_run "$log" "${_KWD_APT[@]}" source --download-only "$name=$version"); then
      # Fetch the upstream part alone, then check it against the .dsc ourselves.
      (cd "$dl" && _kwd_run "$log" "${_KWD_APT[@]}" source --download-only --dsc-only "$name=$version" &&
                   _kwd_run "$log" "${_KWD_APT[@]}" source --download-only --tar-only "$name=$version") ||
        { _kwd_fail "apt-get source $name=$version" "$log"; return 1; }
      debian_part=0
    fi
  fi
  rm -rf "$tree"
  local sum file orig=""
  while read -r sum file; do
    case "$file" in
      *.orig.tar.*) orig="$file" ;;
      *.debian.tar.*|*.diff.gz) [ -f "$dl/$file" ] || debian_part=0 ;;
    esac
    if [ -f "$dl/$file" ] && [ "$(sha256sum "$dl/$file" | cut -d' ' -f1)" != "$sum" ]; then
      echo "windows-deps: $dl/$file does not match $dsc" >&2
      return 1
    fi
  done < <(_kwd_dsc_files "$dl/$dsc")
  if [ "$debian_part" = 1 ]; then
    _kwd_run "$log" dpkg-source -x "$dl/$dsc" "$tree" ||
      { _kwd_fail "dpkg-source -x $dsc" "$log"; return 1; }
  else
    if [ -z "$orig" ] || [ ! -f "$dl/$orig" ]; then
      _kwd_fail "$name $version: no upstream tarball in $dsc" "$log"; return 1
    fi
    _kwd_say "$name $version: note: the archive does not serve the Debian part of this" \
      "source package; building its upstream tarball $orig without Debian's changes"
    mkdir -p "$tree"
    _kwd_run "$log" tar -xf "$dl/$orig" -C "$tree" --strip-components=1 ||
      { _kwd_fail "unpacking $orig" "$log"; return 1; }
    echo "upstream tarball only: $orig" >"$tree/.kest-upstream-only"
  fi
  touch "$tree/.kest-unpacked"
}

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
  # WAV only: every other decoder, the external player and the samples are off.
  _kwd_cmake_build sdl2_mixer "$2" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
    -DSDL2MIXER_WAVE=ON
}
_kwd_recipe_libebur128() {
  # Static: the chart tool links it, no DLL to ship.
  _kwd_cmake_build libebur128 "$2" -DBUILD_SHARED_LIBS=OFF -DENABLE_TESTS=OFF
}
_kwd_recipe_googletest() {
  _kwd_cmake_build googletest "$2" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

# _kwd_uninstall NAME: removes the files a previous build of NAME installed.
_kwd_uninstall() {
  local list="$KEST_WIN_DEPS_DIR/stamps/$1.files" f
  [ -f "$list" ] || return 0
  while IFS= read -r f; do
    case "$f" in "$KEST_WIN_DEPS_PREFIX"/*) rm -f -- "$f" ;; esac
  done <"$list"
  rm -f "$list"
}

# _kwd_library NAME SOURCE VERSION [EXTRA_KEY]: builds NAME from the Debian source package
# SOURCE at VERSION (SOURCE "-" = /usr/src/googletest) unless its stamp says it is built
# already. Sets _KWD_KEY to the stamp text, for the libraries that depend on it.
_kwd_library() {
  local name="$1" source="$2" version="$3" extra="${4:-}"
  local stamp="$KEST_WIN_DEPS_DIR/stamps/$name"
  _KWD_KEY="$(printf '%s\n' "library $name" "source $source $version" \
      "prefix $KEST_WIN_DEPS_PREFIX" "compilers $_KWD_COMPILERS" \
      "toolchain $(sha256sum <"$KEST_WIN_DEPS_TOOLCHAIN" | cut -d' ' -f1)" \
      "recipe $(declare -f "_kwd_recipe_$name" _kwd_cmake_build | sha256sum | cut -d' ' -f1)" \
      "after $(printf '%s' "$extra" | sha256sum | cut -d' ' -f1)")"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$_KWD_KEY" ]; then
    _kwd_say "$name $version: up to date"
    return 0
  fi
  local tree start=$SECONDS
  if [ "$source" = - ]; then
    tree=/usr/src/googletest
  else
    _kwd_fetch "$source" "$version" || return 1
    tree="$_KWD_TREE"
  fi
  rm -f "$stamp"
  _kwd_uninstall "$name"
  _kwd_say "$name $version: building (log: $KEST_WIN_DEPS_DIR/logs/$name-build.log)"
  "_kwd_recipe_$name" "$version" "$tree" || return 1
  printf '%s\n' "$_KWD_KEY" >"$stamp"
  _kwd_say "$name $version: built in $((SECONDS - start)) s"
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
  local tool
  for tool in "$KEST_WIN_DEPS_TRIPLE-gcc-posix" "$KEST_WIN_DEPS_TRIPLE-g++-posix" \
              "$KEST_WIN_DEPS_TRIPLE-objdump" cmake pkg-config apt-get dpkg-source; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "windows-deps: $tool is missing" >&2; return 1; }
  done
  _KWD_COMPILERS="$(_kwd_pkg_version g++-mingw-w64-x86-64-posix) $(_kwd_pkg_version mingw-w64-x86-64-dev)"
  local sdl mixer ebur gtest sdl_key
  if ! { sdl="$(_kwd_source_of libsdl2-dev)" && mixer="$(_kwd_source_of libsdl2-mixer-dev)" &&
         ebur="$(_kwd_source_of libebur128-dev)" && gtest="$(_kwd_pkg_version googletest)" &&
         [ "$gtest" != none ]; }; then
    echo "windows-deps: install libsdl2-dev libsdl2-mixer-dev libebur128-dev googletest" >&2
    return 1
  fi
  _KWD_APT_UPDATED=""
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
