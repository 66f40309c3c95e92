#!/usr/bin/env bash
# kill_e2e.sh: a record is never lost to a crash. The first chart (the first row) is swapped for
# a tiny chart of about a second with one note; a player starts it from the title and lets the
# note go by, the record is written at once, the game is killed with SIGKILL, and both the killed
# run and a later normal run leave the record in "score.ini".
#   kill_e2e.sh GAME_BINARY BUILD_DIR kill
# The case runs on the helpers of kestrovan_e2e.sh (private Xvfb, runs, deadlines, clean-up) and
# needs its window grabber (KEST_E2E_GRAB) to see when the song list is up.

# le WIDTH NUMBER...: the numbers as WIDTH-byte little-endian integers, in printf's \x notation.
le() {
  local width="$1" number i
  shift
  for number in "$@"; do
    for ((i = 0; i < width; i++)); do printf '\\x%02x' $(((number >> (8 * i)) & 255)); done
  done
}

# A chart of one measure of 96 ticks: one middle-lane note at tick 48 and the measure's bar line.
write_one_note_chart() {
  printf "$(le 4 0)$(le 4 11 48 1 48 1)$(le 2 0)$(le 4 0 96)$(le 4 0 0 0 0 1)" >"$1"
  [ "$(stat -c %s "$1")" = 54 ] || fail "the fixture chart is not 54 bytes"
}

# make_swapped_game_folder DIR: a game folder whose sound/lantern/ links every built file but
# holds its own lantern.kvn; the other songs are links to the built ones.
make_swapped_game_folder() {
  make_game_folder "$1"
  local built song file
  built="$(readlink -f "$1/sound")"
  rm "$1/sound"
  mkdir -p "$1/sound/lantern"
  for song in "$built"/*; do
    [ "$(basename "$song")" = lantern ] || ln -s "$song" "$1/sound/"
  done
  for file in "$built"/lantern/*; do ln -s "$file" "$1/sound/lantern/"; done
  rm "$1/sound/lantern/lantern.kvn"
  write_one_note_chart "$1/sound/lantern/lantern.kvn"
}

# The table as it must stand after the play: all zero but the first record's lamp (byte 28) at 1;
# the note went by unhit, so the score stays 0 and no counts are stored.
expected_scores() {
  head -c 28 /dev/zero
  printf '\x01'
  head -c 931 /dev/zero
}
lamp_written() { cmp -s "$1/score.ini" "$WORK/expected-scores"; }

case_kill() {
  [ -x "$GRAB" ] || fail "KEST_E2E_GRAB does not name the window grabber"
  expected_scores >"$WORK/expected-scores"
  start_x
  make_swapped_game_folder "$WORK/game"
  start_game "$WORK/game" played
  wait_game_window
  settle shows_title || fail "the title picture is not shown"
  press space shows_song 0 # title START -> song select, on the first row
  send_key space
  # The play lasts about a second, with the transitions before and after it.
  kest_wait_for "$STEP_DEADLINE" lamp_written "$WORK/game" || {
    od -A d -t u1 "$WORK/game/score.ini" | head -n 4 >&2
    fail "the lamp of the first chart was not written while the game ran"
  }
  kill -KILL "$(game_pid played)"
  expect_exit played 137
  lamp_written "$WORK/game" || fail "score.ini lost the lamp to the kill"

  start_game "$WORK/game" again
  wait_game_window
  close_window
  expect_exit again 0
  lamp_written "$WORK/game" || fail "the lamp is gone after a normal run"
  grep -q '^Key="KESTROVAN"$' "$WORK/game/kest.ini" || fail "kest.ini not saved by the normal run"
}

source "$(dirname "${BASH_SOURCE[0]}")/kestrovan_e2e.sh" "$@"
