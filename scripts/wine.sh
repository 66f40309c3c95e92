#!/usr/bin/env bash
# shellcheck disable=SC2119,SC2120 # the optional arguments of the functions are for callers
# wine.sh: runs the Windows builds of the game and its tests under Wine, quietly and without
# dialogs, in a Wine prefix kept under build/, with a private X display for window tests.
#
# Source it for the functions below, or run it:
#   scripts/wine.sh run PROGRAM.exe [ARG...]     runs one program (CTest's emulator, set by
#                                                scripts/mingw-w64-x86_64.cmake); exits with
#                                                the program's exit code
#   scripts/wine.sh prefix [DIR]                 creates the prefix if it is missing
#   scripts/wine.sh with-display COMMAND [ARG...]  runs COMMAND with DISPLAY set to a private
#                                                Xvfb screen with openbox, then stops both
#   scripts/wine.sh with-session COMMAND [ARG...]  runs COMMAND (e.g. ctest) while the prefix
#                                                is kept up (kest_wine_session_start), so each
#                                                Windows program starts fast
#   scripts/wine.sh stop                         ends the prefix's Wine processes
# Variables read:
#   KEST_WINEPREFIX    the prefix folder for "run", "prefix" and "stop"
#                      (default <repo>/build/windows/wineprefix)
#   KEST_WINE_DLL_DIRS colon-separated folders searched for DLLs after the program's own
#                      folder (default: bin/ of the Windows libraries' prefix,
#                      $KEST_WIN_DEPS_DIR/prefix/bin, as scripts/windows-deps.sh builds them;
#                      KEST_WIN_DEPS_DIR defaults to <repo>/build/windows/deps)
#   KEST_WINE_BOOT_TIMEOUT  seconds allowed to create a prefix (default 180)
#
# A Windows program under Wine sees the Linux file system as drive Z:, so /work/x is Z:\work\x;
# a path that starts with / still works for file calls while the current folder is on Z:.

KEST_WINE_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The private X server and the wait helper (kest_xvfb_start, kest_xvfb_stop, kest_wait_for).
# shellcheck source=xvfb.sh
source "$KEST_WINE_REPO/scripts/xvfb.sh"

# kest_wine_winpath PATH: prints the Windows form of an absolute Linux path (Z:\...), without
# starting Wine.
kest_wine_winpath() {
  local p="$1"
  case "$p" in /*) ;; *) p="$PWD/$p" ;; esac
  p="${p//\//\\}"
  printf 'Z:%s\n' "$p"
}

# kest_wine_env [DIR]: exports the environment every Wine call of ours uses: WINEPREFIX=DIR
# (absolute; default KEST_WINEPREFIX or build/windows/wineprefix), a 64-bit prefix, no Wine
# debug output, no Mono/Gecko install prompts and no desktop menu entries, SDL's dummy audio
# driver, SDL asserts that abort, and WINEPATH holding the DLL folders.
kest_wine_env() {
  local dir="${1:-${KEST_WINEPREFIX:-$KEST_WINE_REPO/build/windows/wineprefix}}"
  mkdir -p "$(dirname "$dir")" || return 1
  case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac
  export WINEPREFIX="$dir"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export SDL_AUDIODRIVER=dummy
  # Wine reads Linux file names in the locale's encoding: UTF-8, whatever the caller's locale.
  export LC_ALL=C.UTF-8
  # A failed SDL_assert ends the program instead of asking in a dialog.
  export SDL_ASSERT=abort
  local deps="${KEST_WIN_DEPS_DIR:-$KEST_WINE_REPO/build/windows/deps}"
  local dirs="${KEST_WINE_DLL_DIRS-$deps/prefix/bin}" d winpath=""
  local IFS=:
  for d in $dirs; do
    [ -n "$d" ] && winpath="${winpath:+$winpath;}$(kest_wine_winpath "$d")"
  done
  export WINEPATH="$winpath"
}

# _kest_wine_home: the HOME Wine gets: a folder inside the prefix, so the prefix's Desktop and
# Documents links and anything Wine keeps per user stay out of the real home.
_kest_wine_home() { echo "$WINEPREFIX/home"; }

# kest_wine COMMAND [ARG...]: runs a Wine command (wine, wineboot, wineserver, ...) with the
# environment of kest_wine_env, which must have been called. TMPDIR is pinned (to
# KEST_WINE_TMPDIR, default /tmp): Debian's Wine keeps the prefix's server socket under
# $TMPDIR, so processes started with another TMPDIR would not find the running server (or fail
# when that folder is missing).
kest_wine() {
  HOME="$(_kest_wine_home)" XDG_CONFIG_HOME='' XDG_DATA_HOME='' XDG_CACHE_HOME='' \
    TMPDIR="${KEST_WINE_TMPDIR:-/tmp}" "$@"
}

# _kest_wine_exec COMMAND [ARG...]: like kest_wine, but replaces the shell, so that whoever
# started it (CTest on a time-out, say) signals the Windows program itself.
_kest_wine_exec() {
  HOME="$(_kest_wine_home)"
  export HOME XDG_CONFIG_HOME='' XDG_DATA_HOME='' XDG_CACHE_HOME='' TMPDIR="${KEST_WINE_TMPDIR:-/tmp}"
  exec "$@"
}

# kest_wine_prefix [DIR]: calls kest_wine_env DIR, then creates the prefix when it is missing
# or half made (wineboot -i, about 15 s) and sets it up for tests: no crash dialog and no
# debugger on a crash (a crashed program just ends, with the low byte of its exception code as
# exit status, e.g. 5 for an access violation), no Wine sound driver. Reuses a finished prefix.
# Safe to call from parallel tests: one creates, the others wait for it.
kest_wine_prefix() {
  kest_wine_env "$@" || return 1
  [ -f "$WINEPREFIX/.kest-ready" ] && return 0
  local lock="$WINEPREFIX.lock" timeout="${KEST_WINE_BOOT_TIMEOUT:-180}"
  (
    flock -w "$timeout" 9 || { echo "wine.sh: timed out waiting for $lock" >&2; exit 1; }
    [ -f "$WINEPREFIX/.kest-ready" ] && exit 0
    local start=$SECONDS reg
    if [ -d "$WINEPREFIX" ] && [ ! -f "$WINEPREFIX/system.reg" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
      echo "wine.sh: $WINEPREFIX holds files but is no Wine prefix; not touching it" >&2; exit 1
    fi
    echo "wine.sh: creating the Wine prefix $WINEPREFIX" >&2
    if [ -f "$WINEPREFIX/wineserver" ]; then
      # A half-made prefix: end its processes and drop the server folder Wine made for it.
      kest_wine wineserver -k >/dev/null 2>&1
      reg="$(cat "$WINEPREFIX/wineserver")"
      case "$reg" in wine-*) rm -rf "${KEST_WINE_TMPDIR:-/tmp}/${reg%%/*}" ;; esac
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(_kest_wine_home)" || exit 1
    if ! kest_wine timeout "$timeout" wineboot -i >"$WINEPREFIX.log" 2>&1; then
      echo "wine.sh: wineboot failed (log: $WINEPREFIX.log)" >&2; exit 1
    fi
    reg="$WINEPREFIX/kest-settings.reg"
    cat >"$reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
"Debugger"="kest-no-debugger"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"=""
EOF
    if ! kest_wine timeout 60 wine regedit /S "$(kest_wine_winpath "$reg")" >>"$WINEPREFIX.log" 2>&1; then
      echo "wine.sh: could not set up the registry (log: $WINEPREFIX.log)" >&2; exit 1
    fi
    # Let the prefix's services end so the registry is written to disk before it is used.
    kest_wine timeout 60 wineserver -w >>"$WINEPREFIX.log" 2>&1
    touch "$WINEPREFIX/.kest-ready"
    echo "wine.sh: prefix ready in $((SECONDS - start)) s" >&2
  ) 9>"$lock"
}

# kest_wine_run PROGRAM [ARG...]: runs a Windows program in the prefix (kest_wine_prefix with
# KEST_WINEPREFIX) and returns its exit code (the low 8 bits of the Windows one). Standard
# input, output and error are the caller's. A DLL the program needs that is neither beside it
# nor in KEST_WINE_DLL_DIRS makes it exit with 53 and no message.
kest_wine_run() {
  kest_wine_prefix || return 1
  kest_wine wine "$@"
}

# kest_wine_session_start [DIR]: prepares the prefix (kest_wine_prefix DIR) and keeps one idle
# Windows process running in it until kest_wine_session_stop, at most
# KEST_WINE_SESSION_SECONDS (default 7200). Without it Wine shuts the prefix's services down
# after each program and the next program waits about 2 s for them to come back; with it a
# small test starts in about 0.2 s. Sets KEST_WINE_SESSION_DIR and KEST_WINE_SESSION_PIDS.
kest_wine_session_start() {
  kest_wine_prefix "$@" || return 1
  KEST_WINE_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kest-wine-session.XXXXXX")" || return 1
  mkfifo "$KEST_WINE_SESSION_DIR/stdin" || return 1
  # cmd.exe waits for input on the pipe; it ends when the writer (sleep) ends or is stopped.
  sleep "${KEST_WINE_SESSION_SECONDS:-7200}" >"$KEST_WINE_SESSION_DIR/stdin" &
  KEST_WINE_SESSION_PIDS=$!
  kest_wine wine cmd.exe /q <"$KEST_WINE_SESSION_DIR/stdin" >"$KEST_WINE_SESSION_DIR/cmd.log" 2>&1 &
  KEST_WINE_SESSION_PIDS="$KEST_WINE_SESSION_PIDS $!"
  # Returns once the prefix's services are up.
  kest_wine timeout 60 wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 ||
    { echo "wine.sh: Wine did not start in $WINEPREFIX" >&2; kest_wine_session_stop; return 1; }
  # With a display, the desktop process too: the first windowed program would otherwise start it
  # with its own output handles, and the desktop would hold the caller's pipe (a CTest run's)
  # open for as long as the session lives.
  if [ -n "${DISPLAY:-}" ]; then
    kest_wine wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    KEST_WINE_SESSION_PIDS="$KEST_WINE_SESSION_PIDS $!"
    kest_wait_for 30 eval 'pgrep -f -x "C:.windows.system32.explorer.exe /desktop" >/dev/null' ||
      { echo "wine.sh: no Wine desktop on $DISPLAY" >&2; kest_wine_session_stop; return 1; }
  fi
}

# kest_wine_session_stop: ends what kest_wine_session_start started, then every Wine process
# of the prefix (kest_wine_stop).
kest_wine_session_stop() {
  local pid
  for pid in ${KEST_WINE_SESSION_PIDS:-}; do _kest_end_pid "$pid"; done
  [ -n "${KEST_WINE_SESSION_DIR:-}" ] && rm -rf "$KEST_WINE_SESSION_DIR"
  KEST_WINE_SESSION_PIDS="" KEST_WINE_SESSION_DIR=""
  kest_wine_stop
}

# kest_wine_stop: ends every Wine process of the prefix in WINEPREFIX (set by kest_wine_env;
# when unset, KEST_WINEPREFIX or the default) with wineserver -k and waits until they are
# gone, at most 30 s.
kest_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || kest_wine_env || return 1
  [ -d "$WINEPREFIX" ] || return 0
  kest_wine wineserver -k >/dev/null 2>&1
  kest_wine timeout 30 wineserver -w >/dev/null 2>&1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  cmd="${1:-}"; shift || true
  case "$cmd" in
    run) kest_wine_prefix || exit 1
         _kest_wine_exec wine "$@" ;;
    prefix) kest_wine_prefix "$@" ;;
    stop) kest_wine_stop ;;
    with-session)
      kest_wine_session_start || exit 1
      trap 'kest_wine_session_stop' EXIT
      trap 'exit 130' INT
      trap 'exit 143' TERM
      "$@"; exit $? ;;
    with-display)
      kest_xvfb_start || exit 1
      trap 'kest_xvfb_stop' EXIT
      trap 'exit 130' INT
      trap 'exit 143' TERM
      "$@"; exit $? ;;
    *) echo "usage: $0 run PROGRAM [ARG...] | prefix [DIR] | with-display COMMAND [ARG...] |" \
            "with-session COMMAND [ARG...] | stop" >&2
       exit 2 ;;
  esac
fi
