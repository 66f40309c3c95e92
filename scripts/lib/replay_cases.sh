# shellcheck shell=bash
# replay_cases.sh: what the comparisons of two replay tools share (sourced by
# scripts/compare-builds.sh and tests/trace_compare.sh): where a tool's content lies, and the
# cases both play with their input scripts.

# content_of TOOL: the nearest folder from the tool's own upward holding image/ and sound/ (where
# the tool itself looks for them).
content_of() {
  local dir
  dir="$(cd "$(dirname "$1")" && pwd)"
  while [ ! -d "$dir/image" ] || [ ! -d "$dir/sound" ]; do
    [ "$dir" = / ] && return 1
    dir="$(dirname "$dir")"
  done
  echo "$dir"
}

# case_script NAME: a whole-game input script, one change a line.
#   menus   walk the menus from the title, zoom, quit
#   play    play a song and abandon it
#   viewer  the viewer, its jumps and its way out
#   start   start a song from the title and let it play
#   songs   a player's songs folder: the jumps in its list, then start a song
case_script() {
  case "$1" in
    menus)
      printf '%s\n' "10 key 208 down" "12 key 208 up" "20 key 200 down" "22 key 200 up" \
        "30 key 57 down" "32 key 57 up" "60 key 208 down" "62 key 208 up" "70 key 17 down" \
        "72 key 17 up" "80 key 16 down" "82 key 16 up" "100 key 1 down" "102 key 1 up"
      ;;
    play)
      printf '%s\n' "10 key 57 down" "12 key 57 up" "40 key 208 down" "42 key 208 up" \
        "60 key 28 down" "62 key 28 up" "400 key 44 down" "404 key 44 up" "420 key 45 down" \
        "424 key 45 up" "600 key 1 down" "603 key 1 up"
      ;;
    viewer)
      printf '%s\n' "5 key 208 down" "7 key 208 up" "20 key 57 down" "22 key 57 up" \
        "50 key 205 down" "52 key 205 up" "60 key 54 down" "80 key 54 up" "100 key 1 down" \
        "102 key 1 up" "130 key 1 down" "132 key 1 up"
      ;;
    start) printf '%s\n' "10 key 57 down" "12 key 57 up" "60 key 28 down" "62 key 28 up" ;;
    songs)
      printf '%s\n' "10 key 57 down" "12 key 57 up" "60 key 207 down" "62 key 207 up" \
        "70 key 201 down" "72 key 201 up" "80 key 209 down" "82 key 209 up" "150 key 28 down" \
        "152 key 28 up" "400 key 44 down" "404 key 44 up" "600 key 1 down" "603 key 1 up"
      ;;
    *) return 1 ;;
  esac
}

# random_script SEED: random presses of the four lane keys over 6000 frames, the same for the
# same seed (bash's RANDOM), so a failure can be repeated. Not sorted: a release may come after
# the next press.
random_script() {
  RANDOM="$1"
  local frame=1 code
  while [ "$frame" -lt 6000 ]; do
    frame=$((frame + 1 + RANDOM % 12))
    case $((RANDOM % 4)) in 0) code=42 ;; 1) code=57 ;; 2) code=44 ;; *) code=45 ;; esac
    echo "$frame key $code down"
    echo "$((frame + 1 + RANDOM % 4)) key $code up"
  done
}

# The cases both comparisons play. Each runs through the caller's `same NAME ARG...` (which runs
# both tools with the arguments and compares what they did) and keeps its files in $WORK.

# autoplay_cases TOOL: every built-in chart TOOL accepts, played under autoplay; CHARTS counts
# them.
autoplay_cases() {
  local id
  CHARTS=0
  for id in $(seq 0 31); do
    "$1" --builtin "$id" --max-frames 1 >/dev/null 2>&1 || continue
    CHARTS=$((CHARTS + 1))
    same "autoplay-$id" --builtin "$id" --autoplay
  done
}

# title_cases: whole-game scripts from the title: walk the menus and zoom, play a song and
# abandon it, the viewer.
title_cases() {
  case_script menus >"$WORK/menus.txt"
  same from-title-menus --from-title --input "$WORK/menus.txt" --max-frames 400
  case_script play >"$WORK/play.txt"
  same from-title-play --from-title --input "$WORK/play.txt" --max-frames 900
  case_script viewer >"$WORK/viewer.txt"
  same from-title-viewer --from-title --input "$WORK/viewer.txt" --max-frames 300
}

# random_cases SEED:CHART...: random presses on each built-in chart, from each fixed seed.
random_cases() {
  local seed_chart seed id
  for seed_chart in "$@"; do
    seed="${seed_chart%%:*}" id="${seed_chart##*:}"
    random_script "$seed" | sort -n -s -k1,1 >"$WORK/random-$seed.txt"
    same "random-$seed-chart-$id" --builtin "$id" --input "$WORK/random-$seed.txt"
  done
}

# song_cases FOLDER: a player's song folder played to its end with each of its charts; then the
# same folder, with a bad one beside it, in the songs folder of each run's program folder (the
# caller copies PROGRAM_SONGS there), found, listed, reached by the jump keys and started from
# the title.
# shellcheck disable=SC2034 # PROGRAM_SONGS is read by the caller's program folders
song_cases() {
  same song-autoplay --song "$1" --autoplay
  same song-alt-autoplay --song "$1" --alt --autoplay
  mkdir -p "$WORK/songs/broken" && cp -r "$1" "$WORK/songs/"
  printf '[Song]\nTitle=No chart\n' >"$WORK/songs/broken/song.ini"
  case_script songs >"$WORK/songs.txt"
  PROGRAM_SONGS="$WORK/songs"
  same from-title-songs --from-title --input "$WORK/songs.txt" --max-frames 700
  PROGRAM_SONGS=
}
