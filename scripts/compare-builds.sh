#!/usr/bin/env bash
# compare-builds.sh BEFORE AFTER: two builds of the replay tool must play the game byte for byte
# alike. A change that only moves code (a refactoring) keeps everything a player or a stored
# file could see, and this says whether it did. Both tools run the same cases: every built-in
# chart under autoplay, whole-game scripts from the title, random presses, the example song
# folder; each case compares the trace, the pictures of a few frames (--shot) and every file the
# game wrote into its program folder (score.ini, kest.ini, song-records.txt, bad-songs.txt, ...).
# Each tool reads the content beside it (image/, sound/, example-songs/). Ends 0 when all match.
set -uo pipefail
BEFORE="$(realpath "$1")" AFTER="$(realpath "$2")"
WORK="$(mktemp -d /tmp/kest-compare.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
FAILED=0 CASES=0

content_of() {
  local dir
  dir="$(cd "$(dirname "$1")" && pwd)"
  while [ ! -d "$dir/image" ] || [ ! -d "$dir/sound" ]; do
    [ "$dir" = / ] && return 1
    dir="$(dirname "$dir")"
  done
  echo "$dir"
}

# run WHICH TOOL NAME ARG...: one run in a program folder of its own, with shots of frames.
run() {
  local which="$1" tool="$2" name="$3" content
  shift 3
  content="$(content_of "$tool")"
  local app="$WORK/$name.$which"
  mkdir -p "$app/shots" && ln -s "$content/image" "$app/image" && ln -s "$content/sound" "$app/sound"
  [ -n "${SONGS:-}" ] && cp -a "$SONGS" "$app/songs"
  local shots=() f
  for f in 1 30 90 200 400 700; do shots+=(--shot "$f:$app/shots/$f.bmp"); done
  "$tool" "$@" --appdir "$app" "${shots[@]}" >"$app.trace" 2>"$app.err"
  echo $? >"$app.status"
  rm -f "$app/image" "$app/sound"
}

same() {
  local name="$1"
  shift
  CASES=$((CASES + 1))
  run before "$BEFORE" "$name" "$@"
  run after "$AFTER" "$name" "$@"
  local problem=""
  cmp -s "$WORK/$name.before.status" "$WORK/$name.after.status" ||
    problem="exit status $(cat "$WORK/$name.before.status") before, $(cat "$WORK/$name.after.status") after"
  [ -z "$problem" ] && ! cmp -s "$WORK/$name.before.trace" "$WORK/$name.after.trace" && problem="the traces differ"
  [ -z "$problem" ] && [ ! -s "$WORK/$name.before.trace" ] && problem="no trace at all"
  [ -z "$problem" ] && ! diff -r "$WORK/$name.before" "$WORK/$name.after" >"$WORK/$name.diff" 2>&1 &&
    problem="the pictures or the written files differ: $(head -n 3 "$WORK/$name.diff" | tr '\n' ' ')"
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem" >&2
    FAILED=1
  fi
}

for id in $(seq 0 31); do
  "$BEFORE" --builtin "$id" --max-frames 1 >/dev/null 2>&1 || continue
  same "autoplay-$id" --builtin "$id" --autoplay
done

# Whole-game scripts: menus and zoom, a play abandoned, the viewer, the jumps in a songs folder.
printf '%s\n' "10 key 208 down" "12 key 208 up" "20 key 200 down" "22 key 200 up" "30 key 57 down" \
  "32 key 57 up" "60 key 208 down" "62 key 208 up" "70 key 17 down" "72 key 17 up" "80 key 16 down" \
  "82 key 16 up" "100 key 1 down" "102 key 1 up" >"$WORK/menus.txt"
same from-title-menus --from-title --input "$WORK/menus.txt" --max-frames 400
printf '%s\n' "10 key 57 down" "12 key 57 up" "40 key 208 down" "42 key 208 up" "60 key 28 down" \
  "62 key 28 up" "400 key 44 down" "404 key 44 up" "420 key 45 down" "424 key 45 up" \
  "600 key 1 down" "603 key 1 up" >"$WORK/play.txt"
same from-title-play --from-title --input "$WORK/play.txt" --max-frames 900
printf '%s\n' "5 key 208 down" "7 key 208 up" "20 key 57 down" "22 key 57 up" "50 key 205 down" \
  "52 key 205 up" "60 key 54 down" "80 key 54 up" "100 key 1 down" "102 key 1 up" "130 key 1 down" \
  "132 key 1 up" >"$WORK/viewer.txt"
same from-title-viewer --from-title --input "$WORK/viewer.txt" --max-frames 300
# A play to its end from the title, so the result screen and the record are written.
printf '%s\n' "10 key 57 down" "12 key 57 up" "60 key 28 down" "62 key 28 up" >"$WORK/start.txt"
same from-title-whole-play --from-title --input "$WORK/start.txt" --max-frames 12000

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
for seed_chart in 11:0 22:15 33:19 44:8; do
  seed="${seed_chart%%:*}" id="${seed_chart##*:}"
  random_script "$seed" | sort -n -s -k1,1 >"$WORK/random-$seed.txt"
  same "random-$seed-chart-$id" --builtin "$id" --input "$WORK/random-$seed.txt"
done

EXAMPLE="$(find "$(content_of "$BEFORE")/example-songs" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
if [ -n "$EXAMPLE" ]; then
  same song-autoplay --song "$EXAMPLE" --autoplay
  same song-alt-autoplay --song "$EXAMPLE" --alt --autoplay
  mkdir -p "$WORK/songs/broken" && cp -r "$EXAMPLE" "$WORK/songs/"
  printf '[Song]\nTitle=No chart\n' >"$WORK/songs/broken/song.ini"
  printf '%s\n' "10 key 57 down" "12 key 57 up" "60 key 207 down" "62 key 207 up" "70 key 201 down" \
    "72 key 201 up" "80 key 209 down" "82 key 209 up" "150 key 28 down" "152 key 28 up" \
    "400 key 44 down" "404 key 44 up" "600 key 1 down" "603 key 1 up" >"$WORK/songs.txt"
  SONGS="$WORK/songs" same from-title-songs --from-title --input "$WORK/songs.txt" --max-frames 700
fi

[ "$FAILED" = 0 ] && echo "ok: $CASES cases alike (traces, pictures, written files)"
exit "$FAILED"
