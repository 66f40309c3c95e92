#!/usr/bin/env bash
# setup.sh: installs the Debian packages the build needs (only those missing) and builds the
# release configuration, which also generates the game's content. Sourced by ./run and ./test.
set -euo pipefail

KEST_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KEST_JOBS="$(nproc 2>/dev/null || echo 2)"

# Another package manager (automatic updates, a second terminal) may hold apt's locks for a
# while; the set-up waits for it up to this many seconds instead of failing.
KEST_APT_LOCK_TIMEOUT="${KEST_APT_LOCK_TIMEOUT:-600}"
# The locks apt and dpkg hold while they work: the front end's, dpkg's own and the lists'.
KEST_APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)

# lock_held FILE: true while some process holds a lock on FILE. Read from /proc/locks, which
# lists fcntl and flock locks alike with the device and inode of the locked file.
lock_held() {
  local dev inode major minor
  read -r dev inode < <(stat -L -c '%D %i' "$1" 2>/dev/null) || return 1
  dev=$((16#$dev))
  major=$(((dev >> 8) & 0xfff))
  minor=$(((dev & 0xff) | ((dev >> 12) & 0xfff00)))
  awk -v id="$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")" \
    '$2 != "->" && $6 == id { found = 1 } $2 == "->" && $7 == id { found = 1 } END { exit !found }' \
    /proc/locks 2>/dev/null
}

# apt_busy: true while another package manager holds one of apt's locks.
apt_busy() {
  local lock
  for lock in "${KEST_APT_LOCKS[@]}"; do lock_held "$lock" && return 0; done
  return 1
}

# say_waiting: tells once per run that the set-up is waiting for the package manager.
KEST_SAID_WAITING=""
say_waiting() {
  [ -n "$KEST_SAID_WAITING" ] && return 0
  KEST_SAID_WAITING=1
  echo "Another package manager is running; waiting for it to finish" \
    "(at most $((KEST_APT_LOCK_TIMEOUT / 60)) minutes)..."
}

# apt_update_waiting APT...: "apt-get update" once apt's locks are free. apt waits for dpkg's
# lock when told to (DPkg::Lock::Timeout), but not for the lists' lock that update takes, so the
# wait for that one is ours: while a lock is held, and again when update still lost the race for
# it. Another update changes nothing, so repeating one is safe. Sets KEST_APT_DEADLINE.
apt_update_waiting() {
  local log status
  log="$(mktemp)"
  while :; do
    while apt_busy && [ "$SECONDS" -lt "$KEST_APT_DEADLINE" ]; do
      say_waiting
      sleep 1
    done
    "$@" update -qq 2>"$log"
    status=$?
    if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$log" &&
      [ "$SECONDS" -lt "$KEST_APT_DEADLINE" ]; then
      say_waiting
      sleep 1
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  done
}

# ensure_packages PKG...: installs whichever of the packages are not installed yet, waiting up
# to KEST_APT_LOCK_TIMEOUT seconds for another package manager to finish first.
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
  KEST_APT_DEADLINE=$((SECONDS + KEST_APT_LOCK_TIMEOUT))
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  if ! apt_update_waiting "${apt[@]}"; then
    echo "error: could not update the package lists to install: ${missing[*]}" >&2
    exit 1
  fi
  apt_busy && say_waiting
  local left=$((KEST_APT_DEADLINE - SECONDS))
  [ "$left" -gt 0 ] || left=1
  if ! "${apt[@]}" -o DPkg::Lock::Timeout="$left" install -y -qq "${missing[@]}"; then
    echo "error: could not install: ${missing[*]}" >&2
    exit 1
  fi
}

BASE_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libebur128-dev libstb-dev)
# The chart tool's MIDI importer: the MIDI file reader, the synthesizer and a small General MIDI
# SoundFont. Without them the chart tool is built without its import command.
IMPORT_PACKAGES=(libsmf-dev libfluidsynth-dev timgm6mb-soundfont)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb openbox wmctrl xdotool x11-utils
               clang libclang-rt-14-dev lintian "${IMPORT_PACKAGES[@]}")
# The Windows build: the cross compilers, apt-get source's unpacker, the archive tools, the
# installer maker (nsis), the resource reader (icoutils) and Wine with its own fonts to run and
# test the result.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix dpkg-dev zip unzip nsis icoutils wine wine64
                  fonts-wine xvfb openbox wmctrl xdotool x11-utils)
# The browser build: Debian's emscripten (with node, from nodejs), apt-get source's unpacker, the
# Ogg Vorbis encoder for the page's sounds (vorbis-tools) and the decoder the game compiles in
# (libstb-dev's stb_vorbis), esbuild to bundle the page's modules into one script, and Chromium
# and Firefox ESR for its tests.
WEB_PACKAGES=(emscripten nodejs dpkg-dev chromium firefox-esr vorbis-tools libstb-dev esbuild)

# build_release [extra cmake options]: the release build with the generated content, brought up
# to date (an incremental build: nothing is redone when nothing changed). The other builds take
# their content from it, so each brings it up to date first. Two scripts building it at the same
# time (./run beside ./test, the Windows and the browser build) take turns.
build_release() {
  mkdir -p "$KEST_ROOT/build"
  (
    flock 9
    cmake -S "$KEST_ROOT" -B "$KEST_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$KEST_ROOT/build/release" -j"$KEST_JOBS"
  ) 9>"$KEST_ROOT/build/.release.lock"
}
