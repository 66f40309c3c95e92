#!/usr/bin/env bash
# kestrovan_e2e.sh: end-to-end runs of the real game on a private X server.
#   kestrovan_e2e.sh GAME_BINARY BUILD_DIR CASE
# Each run starts its own Xvfb (a free display chosen by the server) and openbox, copies the
# game into a fresh folder with the content beside it, and drives it like a player would. Every
# wait polls with a deadline (runs.sh); whatever was started here is stopped by its pid on the
# way out.
set -uo pipefail

GAME_BINARY="$1"
BUILD_DIR="$2"
CASE="$3"

CAPTION="Kestrovan VANTREL"

WORK="$(mktemp -d /tmp/kest-e2e.XXXXXX)"
# shellcheck disable=SC2034 # read by fail() in runs.sh
FAIL_LABEL="$CASE"
# shellcheck source=runs.sh
source "$(dirname "${BASH_SOURCE[0]}")/runs.sh"
trap cleanup EXIT

for tool in Xvfb openbox wmctrl xdotool xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (Debian: xvfb openbox wmctrl xdotool x11-utils)"
done

start_x() { kest_xvfb_start 1024x768x24 || fail "no X server"; }

# make_game_folder DIR: a fresh program folder with a copy of the binary (a symlinked binary
# would make the build folder the program folder) and the content linked in.
make_game_folder() {
  mkdir -p "$1"
  cp "$GAME_BINARY" "$1/kestrovan"
  ln -s "$(readlink -f "$BUILD_DIR/image")" "$1/image"
  ln -s "$(readlink -f "$BUILD_DIR/sound")" "$1/sound"
}

# start_game DIR NAME: starts DIR/kestrovan from another current folder as run NAME.
start_game() {
  start_run "$2" env SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$1/kestrovan"
}

game_pid() { cat "$WORK/run-$1/pid"; }

# The files a normal exit leaves, and no error line.
expect_saved_files() {
  expect_default_files "$1" $'\n'
  [ ! -e "$1/error.txt" ] || fail "error.txt written on a normal exit"
}

# files_snapshot DIR: name, size, change time and checksum of every file in DIR.
files_snapshot() {
  (cd "$1" && find . -type f -printf '%p %s %T@ ' -exec md5sum {} \; | sort)
}

# ---- cases ----------------------------------------------------------------------------------

case_close_window() {
  start_x
  make_game_folder "$WORK/game"
  start_game "$WORK/game" main
  wait_game_window
  local info
  info="$(xwininfo -id "$WINDOW")"
  grep -q "Width: 120$" <<<"$info" || fail "client width is not 120: $info"
  grep -q "Height: 160$" <<<"$info" || fail "client height is not 160: $info"
  grep -q "Map State: IsViewable" <<<"$info" || fail "window not shown: $info"
  close_window
  expect_exit main 0
  expect_saved_files "$WORK/game"
  [ -z "$(ls -A "$WORK/run-main" | grep -v -e '^pid$' -e '^status$' -e '^stdout$' -e '^stderr$')" ] ||
    fail "files written into the current folder instead of the program folder"
}

case_score_tail() {
  start_x
  make_game_folder "$WORK/game"
  local i byte bytes=""
  for ((i = 0; i < 1000; i++)); do
    printf -v byte '\\x%02x' $(((i * 37 + 11) % 256))
    bytes+="$byte"
  done
  printf "$bytes" >"$WORK/game/score.ini"
  cp "$WORK/game/score.ini" "$WORK/score.before"
  start_game "$WORK/game" main
  wait_game_window
  close_window
  expect_exit main 0
  [ "$(stat -c %s "$WORK/game/score.ini")" = 1000 ] || fail "score.ini is no longer 1000 bytes"
  cmp -s <(tail -c 40 "$WORK/game/score.ini") <(tail -c 40 "$WORK/score.before") ||
    fail "the 40 bytes beyond the table changed"
  # Nothing was played, so the table went back out as it came in.
  cmp -s "$WORK/game/score.ini" "$WORK/score.before" || fail "the score table changed"
}

case_second_copy() {
  start_x
  make_game_folder "$WORK/game"
  start_game "$WORK/game" first
  wait_game_window
  local before
  before="$(files_snapshot "$WORK/game")"
  start_game "$WORK/game" second
  expect_exit second 0
  [ "$(files_snapshot "$WORK/game")" = "$before" ] || fail "the second copy changed a file"
  [ "$(xdotool search --name "^$CAPTION\$" | wc -l)" = 1 ] || fail "the second copy made a window"
  kill -0 "$(game_pid first)" || fail "the first copy ended"
  close_window
  expect_exit first 0
  expect_saved_files "$WORK/game"
}

case_close_signals() {
  start_x
  local signal
  for signal in TERM INT HUP; do
    make_game_folder "$WORK/game-$signal"
    start_game "$WORK/game-$signal" "$signal"
    wait_game_window
    kill -"$signal" "$(game_pid "$signal")"
    expect_exit "$signal" 0
    expect_saved_files "$WORK/game-$signal"
    kest_wait_for "$EXIT_DEADLINE" sh -c "! xdotool search --name '^$CAPTION\$'" ||
      fail "window of run $signal still there"
  done
}

case_missing_skin() {
  start_x
  make_game_folder "$WORK/game"
  rm "$WORK/game/image"
  mkdir "$WORK/game/image"
  local sheet
  for sheet in title font select; do cp "$BUILD_DIR/image/$sheet.bmp" "$WORK/game/image/"; done
  start_game "$WORK/game" main
  # The box's title is stored in a form xdotool's search does not read; the window manager's
  # client list has it (so the box is taken on once it is found there).
  find_box() { wmctrl -l | awk '$4 == "MIRKOVANE" && NF == 4 { print $1; exit }' | grep .; }
  kest_wait_for "$WINDOW_DEADLINE" find_box || fail "no MIRKOVANE message box"
  send_key Return "$(($(find_box)))"
  expect_exit main 1
  [ -f "$WORK/game/error.txt" ] || fail "no error.txt"
  [ "$(wc -l <"$WORK/game/error.txt")" = 1 ] || fail "error.txt should have one line"
  grep -q $' @StartUp\r$' "$WORK/game/error.txt" || fail "error.txt line does not end in \" @StartUp\""
  grep -q '^Key="KESTROVAN"$' "$WORK/game/kest.ini" || fail "settings not saved on the error exit"
}

# client_origin: "X Y" of the game window's client area on the screen.
client_origin() {
  xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    END { print x, y }'
}

# Each press of W or Q is one zoom step, however soon it follows the last one; the window keeps
# its place.
case_zoom_keys() {
  start_x
  make_game_folder "$WORK/game"
  start_game "$WORK/game" main
  wait_game_window
  local origin step
  origin="$(client_origin)"
  [ "$(client_size "$WINDOW")" = "120 160" ] || fail "start size $(client_size "$WINDOW")"
  for step in "w|$CAPTION (x1.5)|180|240" "w|$CAPTION (x2.0)|240|320" "w|$CAPTION (x3.0)|360|480" \
    "w|$CAPTION (x4.0)|480|640" "q|$CAPTION (x3.0)|360|480" "q|$CAPTION (x2.0)|240|320" \
    "q|$CAPTION (x1.5)|180|240" "q|$CAPTION|120|160"; do
    IFS='|' read -r key caption width height <<<"$step"
    zoom_step "$key" "$caption" "$width" "$height"
    [ "$(client_origin)" = "$origin" ] || fail "after $key the window moved to $(client_origin)"
  done
  close_window
  expect_exit main 0
}

# ---- menus ----------------------------------------------------------------------------------

GRAB="${KEST_E2E_GRAB:-}"
IMAGES="$(readlink -f "$BUILD_DIR/image")"

frame_hash() { "$GRAB" "$WINDOW"; }

# shows SHEET X Y W H: the window's top-left W x H pixels are that rectangle of the sheet.
shows() { "$GRAB" "$WINDOW" "$IMAGES/$1" "$2" "$3" "$4" "$5"; }
shows_title() { shows title.bmp 1 1 120 120; }  # the picture above the menu labels
# The top rows of song picture p, above every text line of the select screen and the viewer.
shows_song() { shows select.bmp $((121 * ($1 % 8) + 1)) $((223 * ($1 / 8) + 1)) 120 4; }

# settle CHECK...: waits until the check holds and the picture stands still (the same in three
# looks over a second, so a game slowed down by a busy machine is not caught mid-move); sets
# FRAME to it.
settle() {
  settled() {
    "$@" || return 1
    local first look
    first="$(frame_hash)" || return 1
    for look in 1 2; do
      sleep 0.5
      FRAME="$(frame_hash)" && [ "$FRAME" = "$first" ] || return 1
    done
    "$@"
  }
  kest_wait_for "$STEP_DEADLINE" settled "$@"
}

# press KEY CHECK...: one key tap, then waits for a new, settled picture that passes the check.
press() {
  local key="$1" before="$FRAME"
  shift
  send_key "$key"
  changed() { [ "$(frame_hash)" != "$before" ]; }
  kest_wait_for "$STEP_DEADLINE" changed || fail "the picture did not change after $key"
  settle "$@" || fail "after $key the window does not show: $*"
}

case_menus() {
  [ -x "$GRAB" ] || fail "KEST_E2E_GRAB does not name the window grabber"
  start_x
  make_game_folder "$WORK/game"
  start_game "$WORK/game" main
  wait_game_window
  settle shows_title || fail "the title picture is not shown"
  local title="$FRAME"

  press space shows_song 0 # title START -> song select, first song
  local select="$FRAME"
  press Down shows_song 1
  press Escape shows_title # back to the title, cursor on START again
  [ "$FRAME" = "$title" ] || fail "the title came back different"
  press Down shows_title   # cursor to HISCORE
  press space shows_song 0 # the viewer, first song
  [ "$FRAME" != "$select" ] || fail "the viewer looks like the song select"
  press Escape shows_title

  "$GRAB" "$WINDOW" colours >"$WORK/colours-x1" || fail "could not read the window"
  press w true
  [ "$(xdotool getwindowname "$WINDOW")" = "$CAPTION (x1.5)" ] || fail "W did not zoom"
  [ "$(client_size "$WINDOW")" = "180 240" ] || fail "client not 180 x 240 at x1.5"
  # Nearest-neighbour stretching shows only colours of the frame itself; any filter mixes new ones.
  "$GRAB" "$WINDOW" colours >"$WORK/colours-x1.5" || fail "could not read the window"
  [ -z "$(comm -13 "$WORK/colours-x1" "$WORK/colours-x1.5")" ] ||
    fail "the x1.5 picture shows colours the frame does not have"
  press q shows_title
  [ "$(client_size "$WINDOW")" = "120 160" ] || fail "client not 120 x 160 at x1"

  press Escape shows_title # the cursor jumps to QUIT
  send_key Escape # and a second Escape leaves
  expect_exit main 0
  expect_saved_files "$WORK/game"
}

case_no_display() {
  # Without any display the game cannot start; the report still goes to error.txt and the
  # message that no box can show goes to standard error.
  make_game_folder "$WORK/game"
  unset DISPLAY WAYLAND_DISPLAY
  # Only the X11 driver: no other video driver may take over a console instead.
  export SDL_VIDEODRIVER=x11
  start_game "$WORK/game" main
  expect_exit main 1
  grep -q '^MIRKOVANE$' "$WORK/run-main/stderr" || fail "no message title on standard error"
  grep -q '^StartUpでエラーが発生したので強制終了しました。$' "$WORK/run-main/stderr" ||
    fail "first message line missing on standard error"
  grep -q '^エラーの詳細はerror.txtを参照してください。$' "$WORK/run-main/stderr" ||
    fail "second message line missing on standard error"
  grep -q $' @StartUp\r$' "$WORK/game/error.txt" || fail "error.txt line does not end in \" @StartUp\""
  [ ! -e "$WORK/run-main/error.txt" ] || fail "error.txt written into the current folder"
}

"case_$CASE"
echo "PASS ($CASE)"
