#!/usr/bin/env bash
# wine_e2e.sh: end-to-end runs of the Windows game under Wine, from the shipped archive.
#   wine_e2e.sh GAME_EXE BUILD_DIR CASE FOLDER
# CASE is one of window, second_copy, missing_sheet, session_end, ctrl_c, appdata (and setup,
# defined by setup_e2e.sh, which runs this script). FOLDER is "ascii" (the
# archive unpacked under a plain folder) or "unicode" (under "Spiele für Jürgen", so every file
# the game reads and writes has non-ASCII letters in its path). Each run has its own Xvfb with
# openbox and uses the Wine prefix of the test run (scripts/wine.sh). The game finds its DLLs
# only beside itself, as on a player's machine. Every wait polls with a deadline (the shared
# helpers of tests/e2e/runs.sh).
set -uo pipefail

GAME_EXE="$1"
BUILD_DIR="$2"
CASE="$3"
FOLDER="$4"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../../scripts/wine.sh
source "$REPO/scripts/wine.sh"

CAPTION="Kestrovan VANTREL"
ZIP="$BUILD_DIR/kestrovan-windows.zip"

WORK="$(mktemp -d /tmp/kest-wine-e2e.XXXXXX)"
# shellcheck disable=SC2034 # read by fail() in runs.sh
FAIL_LABEL="$CASE, $FOLDER"
# shellcheck source=../e2e/runs.sh
source "$REPO/tests/e2e/runs.sh"
trap cleanup EXIT

[ -f "$ZIP" ] || fail "no archive $ZIP"
for tool in Xvfb openbox wmctrl xdotool xwininfo unzip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# The game folder: the archive's top folder "kestrovan", unpacked in a folder of the case.
case "$FOLDER" in
  ascii) PARENT="$WORK/games" ;;
  unicode) PARENT="$WORK/Spiele für Jürgen" ;;
  *) fail "unknown folder kind $FOLDER" ;;
esac
GAME="$PARENT/kestrovan"

# The DLLs come from the game's folder alone.
export KEST_WINE_DLL_DIRS=""
kest_wine_prefix || fail "no Wine prefix"
kest_xvfb_start || fail "no X server"

unpack_game() {
  mkdir -p "$PARENT"
  unzip -q "$ZIP" -d "$PARENT" || fail "could not unpack $ZIP"
  [ -f "$GAME/kestrovan.exe" ] || fail "the archive holds no kestrovan/kestrovan.exe"
}

# start_game NAME [console]: starts the game from another current folder as run NAME (with
# "console": from a command prompt, whose console the game shares).
start_game() {
  local command=("$GAME/kestrovan.exe")
  [ "${2:-}" = console ] && command=(cmd /c "$(kest_wine_winpath "$GAME/kestrovan.exe")")
  # A background job starts with Ctrl+C ignored; the game gets the default, as from a console
  # window.
  start_run "$1" kest_wine env --default-signal=INT wine "${command[@]}"
}

# The files a normal exit leaves: the default bindings with Windows line ends, 960 zero bytes.
expect_saved_files() { expect_default_files "$GAME" $'\r\n'; }

files_snapshot() {
  (cd "$1" && find . -maxdepth 1 -type f -printf '%p %s %T@ ' -exec md5sum {} \; | sort)
}

# ---- cases ----------------------------------------------------------------------------------

case_window() {
  unpack_game
  start_game main
  wait_game_window
  [ "$(client_size "$WINDOW")" = "120 160" ] ||
    fail "client area is $(client_size "$WINDOW"), not 120 160"
  zoom_step w "$CAPTION (x1.5)" 180 240
  zoom_step w "$CAPTION (x2.0)" 240 320
  zoom_step q "$CAPTION (x1.5)" 180 240
  zoom_step q "$CAPTION" 120 160
  close_window
  expect_exit main 0
  expect_saved_files
  [ ! -e "$GAME/error.txt" ] || fail "error.txt written on a normal exit"
  [ -z "$(ls -A "$WORK/run-main" | grep -v -e '^pid$' -e '^status$' -e '^stdout$' -e '^stderr$')" ] ||
    fail "files written into the current folder instead of the program folder"
}

case_second_copy() {
  unpack_game
  start_game first
  wait_game_window
  local before
  before="$(files_snapshot "$GAME")"
  start_game second
  expect_exit second 0
  [ "$(files_snapshot "$GAME")" = "$before" ] || fail "the second copy changed a file"
  [ "$(xdotool search --name "^$CAPTION\$" | wc -l)" = 1 ] || fail "the second copy made a window"
  [ ! -s "$WORK/run-second/stderr" ] || fail "the second copy said something"
  close_window
  expect_exit first 0
  expect_saved_files
}

case_missing_sheet() {
  unpack_game
  rm "$GAME/image/skin.bmp"
  start_game main
  # The probe reads the box's text through the Windows API and presses OK.
  local text expected
  text="$(kest_wine wine "$KEST_MSGBOX_PROBE" MIRKOVANE "$WINDOW_DEADLINE" 2>/dev/null | tr -d '\r\n')" ||
    fail "no MIRKOVANE message box"
  expected="$(printf 'StartUpでエラーが発生したので強制終了しました。\r\nエラーの詳細はerror.txtを参照してください。' |
    od -An -tx1 | tr -d ' \n')"
  [ "$text" = "$expected" ] || fail "the message box shows $text, expected $expected"
  expect_exit main 1
  [ -f "$GAME/error.txt" ] || fail "no error.txt"
  [ "$(wc -l <"$GAME/error.txt")" = 1 ] || fail "error.txt should have one line"
  grep -q $' @StartUp\r$' "$GAME/error.txt" || fail "error.txt line does not end in \" @StartUp\" CR LF"
  grep -q $'^Key="KESTROVAN"\r$' "$GAME/kest.ini" || fail "settings not saved on the error exit"
}

# The end of the session (logoff, shutdown): Wine tells every window, then ends the processes.
case_session_end() {
  unpack_game
  start_game main
  wait_game_window
  kest_wine timeout "$EXIT_DEADLINE" wineboot --end-session >/dev/null 2>&1
  expect_exit main 0
  expect_saved_files
}

# Ctrl+C in the command prompt the game was started from: Wine turns a SIGINT to a process
# that shares a console into that console's Ctrl+C event.
case_ctrl_c() {
  unpack_game
  start_game main console
  wait_game_window
  local pid
  game_process() {
    pgrep -f -x "$(kest_wine_winpath "$GAME/kestrovan.exe" | sed 's/[\\.]/\\&/g')" | head -n1 | grep .
  }
  kest_wait_for "$EXIT_DEADLINE" game_process || fail "no process of the game"
  pid="$(game_process)"
  kill -INT "$pid"
  expect_exit main 0
  expect_saved_files
}

# A game folder the player cannot write to (as in Program Files): the files go to the player's
# %APPDATA%\Kestrovan. Played by a fresh user with a Wine prefix of their own, since root may
# write anywhere.
case_appdata() {
  [ "$(id -u)" = 0 ] || { echo "SKIP: needs root"; exit 77; }
  unpack_game
  chmod -R go-w "$PARENT"
  chmod 0755 "$WORK"
  local user="kestwin$$" home prefix
  useradd --create-home --shell /bin/bash "$user" || fail "could not create the user $user"
  trap 'userdel --remove "'"$user"'" >/dev/null 2>&1; cleanup' EXIT
  home="$(getent passwd "$user" | cut -d: -f6)"
  prefix="$home/wineprefix"
  as_user() {
    runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LC_ALL=C.UTF-8 \
      WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      SDL_AUDIODRIVER=dummy TMPDIR=/tmp "$@"
  }
  as_user timeout 180 wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "the user's Wine prefix failed"
  start_run main as_user wine "$GAME/kestrovan.exe"
  wait_game_window
  close_window
  expect_exit main 0
  local data="$prefix/drive_c/users/$user/AppData/Roaming/Kestrovan"
  [ -d "$data" ] || fail "no %APPDATA%\\Kestrovan folder"
  GAME="$data" expect_saved_files
  [ ! -e "$PARENT/kestrovan/kest.ini" ] || fail "the game wrote into its read-only folder"
  as_user wineserver -k >/dev/null 2>&1
}

"case_$CASE"
echo "ok ($CASE, $FOLDER)"
