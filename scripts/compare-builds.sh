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
# shellcheck source=lib/replay_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/replay_cases.sh"

# run WHICH TOOL NAME ARG...: one run in a program folder of its own, with shots of frames.
run() {
  local which="$1" tool="$2" name="$3" content
  shift 3
  content="$(content_of "$tool")"
  local app="$WORK/$name.$which"
  mkdir -p "$app/shots" && ln -s "$content/image" "$app/image" && ln -s "$content/sound" "$app/sound"
  [ -n "${PROGRAM_SONGS:-}" ] && cp -a "$PROGRAM_SONGS" "$app/songs"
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

autoplay_cases "$BEFORE"
title_cases
# A play to its end from the title, so the result screen and the record are written.
case_script start >"$WORK/start.txt"
same from-title-whole-play --from-title --input "$WORK/start.txt" --max-frames 12000
random_cases 11:0 22:15 33:19 44:8
EXAMPLE="$(find "$(content_of "$BEFORE")/example-songs" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
[ -n "$EXAMPLE" ] && song_cases "$EXAMPLE"

[ "$FAILED" = 0 ] && echo "ok: $CASES cases alike (traces, pictures, written files)"
exit "$FAILED"
