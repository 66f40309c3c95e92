#!/usr/bin/env bash
# source-fetch.sh: the helpers the dependency builds share (sourced by windows-deps.sh and
# web-deps.sh): console and log lines, the installed Debian versions, and Debian source packages
# fetched through a private apt set-up and unpacked once per version.
#
# The caller sets, before using them:
#   KEST_DEPS_DIR  the dependency folder (absolute); apt/, src/ and logs/ live under it
#   KEST_DEPS_TAG  the name at the start of every console line ("windows-deps", "web-deps")

# _kdep_say MESSAGE: one progress line on the console.
_kdep_say() { echo "$KEST_DEPS_TAG: $*"; }

# _kdep_fail WHAT LOG: reports a failed step with its log path and the end of the log.
_kdep_fail() {
  echo "$KEST_DEPS_TAG: FAILED: $1 (full log: $2)" >&2
  [ -f "$2" ] && tail -n 15 "$2" | sed 's/^/  | /' >&2
  return 1
}

# _kdep_run LOG COMMAND...: runs COMMAND with its output appended to LOG.
_kdep_run() {
  local log="$1"; shift
  echo "+ [$(date +%T)] $*" >>"$log"
  "$@" >>"$log" 2>&1
}

# _kdep_source_of BINARY_PACKAGE: prints "SOURCE_NAME SOURCE_VERSION" of an installed package.
_kdep_source_of() {
  local out
  out="$(dpkg-query -W -f='${db:Status-Status} ${source:Package} ${source:Version}' "$1" 2>/dev/null)"
  if [ "${out%% *}" != installed ]; then
    echo "$KEST_DEPS_TAG: $1 is not installed; its version picks the source to build" >&2
    return 1
  fi
  echo "${out#* }"
}

# _kdep_pkg_version PACKAGE: the installed version of PACKAGE, or "none".
_kdep_pkg_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none
}

# _kdep_apt_prepare: writes the private apt configuration under apt/: deb-src entries made from
# the machine's own Debian sources (same URIs, suites, components and keys), its own lists and
# cache, the machine's apt.conf.d read as usual but without the hooks that update the system's
# caches after an update, and downloads as root into our folders.
_kdep_apt_prepare() {
  local apt="$KEST_DEPS_DIR/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/no-parts"
  local sys=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sys" ]; then
    sed -E 's/^Types:.*/Types: deb-src/' "$sys" >"$apt/sources.list.d/debian-src.sources"
  elif [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >"$apt/sources.list.d/debian-src.list"
  else
    echo "$KEST_DEPS_TAG: no Debian sources list found (looked for $sys and /etc/apt/sources.list)" >&2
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
  _KDEP_APT=(env APT_CONFIG="$apt/apt.conf" apt-get -q
            -o Dir::Etc::SourceList="$apt/sources.list"
            -o Dir::Etc::SourceParts="$apt/sources.list.d"
            -o Dir::State::Lists="$apt/lists"
            -o Dir::Cache="$apt/cache")
}

# _kdep_apt_update: refreshes the private source index, once per run.
_kdep_apt_update() {
  [ -n "${_KDEP_APT_UPDATED:-}" ] && return 0
  _kdep_apt_prepare || return 1
  local log="$KEST_DEPS_DIR/logs/apt-update.log"
  : >"$log"
  _kdep_say "source index: apt-get update (private lists)"
  _kdep_run "$log" "${_KDEP_APT[@]}" update || { _kdep_fail "apt-get update" "$log"; return 1; }
  _KDEP_APT_UPDATED=1
}

# _kdep_dsc_files DSC: prints "SHA256 NAME" for every file the .dsc lists.
_kdep_dsc_files() {
  awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on && NF==3 {print $1, $3}' "$1"
}

# _kdep_have_files DIR DSC: true when DIR holds every file of DSC with the right checksum.
_kdep_have_files() {
  local dir="$1" dsc="$2" sum name
  [ -f "$dir/$dsc" ] || return 1
  while read -r sum name; do
    [ -f "$dir/$name" ] || return 1
    [ "$(sha256sum "$dir/$name" | cut -d' ' -f1)" = "$sum" ] || return 1
  done < <(_kdep_dsc_files "$dir/$dsc")
}

# _kdep_fetch SOURCE VERSION: unpacks the Debian source package SOURCE at exactly VERSION into
# src/SOURCE_VERSION (sets _KDEP_TREE to that path), downloading it with the private apt set-up when it is
# not already in src/download. apt checks every file against the archive's signed index.
# When the archive serves the upstream tarball but not the Debian part, the tree is the
# upstream tarball alone (checked against the .dsc) and a note says so.
_kdep_fetch() {
  local name="$1" version="$2"
  local tree="$KEST_DEPS_DIR/src/${name}_$version"
  local dl="$KEST_DEPS_DIR/src/download" log="$KEST_DEPS_DIR/logs/$name-source.log"
  local dsc="${name}_${version#*:}.dsc"
  _KDEP_TREE="$tree"
  [ -f "$tree/.kest-unpacked" ] && return 0
  mkdir -p "$dl"
  : >"$log"
  local debian_part=1
  if ! _kdep_have_files "$dl" "$dsc"; then
    _kdep_apt_update || return 1
    _kdep_say "$name $version: apt-get source"
    if ! (cd "$dl" && _kdep_run "$log" "${_KDEP_APT[@]}" source --download-only "$name=$version"); then
      # Fetch the upstream part alone, then check it against the .dsc ourselves.
      (cd "$dl" && _kdep_run "$log" "${_KDEP_APT[@]}" source --download-only --dsc-only "$name=$version" &&
                   _kdep_run "$log" "${_KDEP_APT[@]}" source --download-only --tar-only "$name=$version") ||
        { _kdep_fail "apt-get source $name=$version" "$log"; return 1; }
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
      echo "$KEST_DEPS_TAG: $dl/$file does not match $dsc" >&2
      return 1
    fi
  done < <(_kdep_dsc_files "$dl/$dsc")
  if [ "$debian_part" = 1 ]; then
    _kdep_run "$log" dpkg-source -x "$dl/$dsc" "$tree" ||
      { _kdep_fail "dpkg-source -x $dsc" "$log"; return 1; }
  else
    if [ -z "$orig" ] || [ ! -f "$dl/$orig" ]; then
      _kdep_fail "$name $version: no upstream tarball in $dsc" "$log"; return 1
    fi
    _kdep_say "$name $version: note: the archive does not serve the Debian part of this" \
      "source package; building its upstream tarball $orig without Debian's changes"
    mkdir -p "$tree"
    _kdep_run "$log" tar -xf "$dl/$orig" -C "$tree" --strip-components=1 ||
      { _kdep_fail "unpacking $orig" "$log"; return 1; }
    echo "upstream tarball only: $orig" >"$tree/.kest-upstream-only"
  fi
  touch "$tree/.kest-unpacked"
}


# _kdep_uninstall NAME PREFIX: removes the files a previous build of NAME installed into PREFIX
# (listed in stamps/NAME.files).
_kdep_uninstall() {
  local list="$KEST_DEPS_DIR/stamps/$1.files" f
  [ -f "$list" ] || return 0
  while IFS= read -r f; do
    case "$f" in "$2"/*) rm -f -- "$f" ;; esac
  done <"$list"
  rm -f "$list"
}

# _kdep_sdl2_mixer_options: the SDL2_mixer options of the Windows build, one a line: WAV on,
# the other decoders off (the recipe adds the Vorbis it wants and how it links), no external
# music player, no samples, no decoder libraries from SDL_mixer's own tree. Part of every stamp.
_kdep_sdl2_mixer_options() {
  printf '%s\n' -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=ON
}

# _kdep_library NAME SOURCE VERSION [EXTRA_KEY]: builds NAME from the Debian source package
# SOURCE at VERSION (SOURCE "-" = /usr/src/googletest) unless its stamp says it is built
# already. The stamp holds what the library is built from: the source version, the prefix, the
# compilers, the toolchain file, the text of its recipe (with the options the recipes share)
# and EXTRA_KEY (the stamps of the libraries it builds on). Sets _KDEP_KEY to the stamp text.
# The caller sets
#   KEST_DEPS_PREFIX  the install prefix       _KDEP_COMPILERS  the compilers' versions
#   _KDEP_TOOLCHAIN   the CMake toolchain file _KDEP_RECIPE     the recipes' name prefix
#   _KDEP_BUILDER     the build function the recipes share
# and a recipe is called as ${_KDEP_RECIPE}NAME VERSION SOURCE_DIR.
_kdep_library() {
  local name="$1" source="$2" version="$3" extra="${4:-}"
  local stamp="$KEST_DEPS_DIR/stamps/$name"
  _KDEP_KEY="$(printf '%s\n' "library $name" "source $source $version" \
      "prefix $KEST_DEPS_PREFIX" "compilers $_KDEP_COMPILERS" \
      "toolchain $(sha256sum <"$_KDEP_TOOLCHAIN" | cut -d' ' -f1)" \
      "recipe $(declare -f "$_KDEP_RECIPE$name" "$_KDEP_BUILDER" _kdep_sdl2_mixer_options |
                sha256sum | cut -d' ' -f1)" \
      "after $(printf '%s' "$extra" | sha256sum | cut -d' ' -f1)")"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$_KDEP_KEY" ]; then
    _kdep_say "$name $version: up to date"
    return 0
  fi
  local tree start=$SECONDS
  if [ "$source" = - ]; then
    tree=/usr/src/googletest
  else
    _kdep_fetch "$source" "$version" || return 1
    tree="$_KDEP_TREE"
  fi
  rm -f "$stamp"
  _kdep_uninstall "$name" "$KEST_DEPS_PREFIX"
  _kdep_say "$name $version: building (log: $KEST_DEPS_DIR/logs/$name-build.log)"
  "$_KDEP_RECIPE$name" "$version" "$tree" || return 1
  printf '%s\n' "$_KDEP_KEY" >"$stamp"
  _kdep_say "$name $version: built in $((SECONDS - start)) s"
}
