#!/usr/bin/env bash
# trace_compare.sh: the same game on two systems. Sourced by the comparisons of the Windows tool
# (under Wine) and the node tool (the browser build) with the Linux one: both replay tools must
# print byte-identical traces for every built-in chart under autoplay, for a few whole-game input
# scripts from the title and for a few plays of random presses.
#   LINUX_TOOL  the Linux replay tool
#   OTHER_RUN   a command (function) that runs the other tool with the arguments it is given
#   OTHER_NAME  the other system's name in the messages
# Ends the calling script with status 0 when every trace matched, 1 otherwise.
set -uo pipefail

[ -x "$LINUX_TOOL" ] || { echo "FAIL: no Linux replay tool at $LINUX_TOOL" >&2; exit 1; }
WORK="$(mktemp -d /tmp/kest-traces.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
FAILED=0

# same NAME ARG...: runs both tools with the arguments and compares status and output bytes.
same() {
  local name="$1"
  shift
  "$LINUX_TOOL" "$@" >"$WORK/$name.linux" 2>/dev/null
  local linux=$?
  "$OTHER_RUN" "$@" >"$WORK/$name.other" 2>/dev/null
  local other=$?
  if [ "$linux" != "$other" ]; then
    echo "FAIL $name: exit status $linux on Linux, $other on $OTHER_NAME" >&2
    FAILED=1
  elif ! cmp -s "$WORK/$name.linux" "$WORK/$name.other"; then
    echo "FAIL $name: the traces differ" >&2
    diff <(head -c 200000 "$WORK/$name.linux") <(head -c 200000 "$WORK/$name.other") | head -n 6 >&2
    FAILED=1
  elif [ ! -s "$WORK/$name.linux" ]; then
    echo "FAIL $name: no trace at all" >&2
    FAILED=1
  fi
}

# Every built-in chart: the ids the Linux tool accepts.
charts=0
for id in $(seq 0 31); do
  "$LINUX_TOOL" --builtin "$id" --max-frames 1 >/dev/null 2>&1 || continue
  charts=$((charts + 1))
  same "autoplay-$id" --builtin "$id" --autoplay
done
[ "$charts" = 20 ] || { echo "FAIL: $charts built-in charts found, expected 20" >&2; FAILED=1; }

# Whole-game scripts from the title: walk the menus, zoom, play a song and abandon it, quit.
cat >"$WORK/menus.txt" <<'SCRIPT'
10 key 208 down
12 key 208 up
20 key 200 down
22 key 200 up
30 key 57 down
32 key 57 up
60 key 208 down
62 key 208 up
70 key 17 down
72 key 17 up
80 key 16 down
82 key 16 up
100 key 1 down
102 key 1 up
SCRIPT
same from-title-menus --from-title --input "$WORK/menus.txt" --max-frames 400
cat >"$WORK/play.txt" <<'SCRIPT'
10 key 57 down
12 key 57 up
40 key 208 down
42 key 208 up
60 key 28 down
62 key 28 up
400 key 44 down
404 key 44 up
420 key 45 down
424 key 45 up
600 key 1 down
603 key 1 up
SCRIPT
same from-title-play --from-title --input "$WORK/play.txt" --max-frames 900
cat >"$WORK/viewer.txt" <<'SCRIPT'
5 key 208 down
7 key 208 up
20 key 57 down
22 key 57 up
50 key 205 down
52 key 205 up
60 key 54 down
80 key 54 up
100 key 1 down
102 key 1 up
130 key 1 down
132 key 1 up
SCRIPT
same from-title-viewer --from-title --input "$WORK/viewer.txt" --max-frames 300

# Random presses on three charts, from fixed seeds so a failure can be repeated.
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
for seed_chart in 11:0 22:15 33:19; do
  seed="${seed_chart%%:*}" id="${seed_chart##*:}"
  random_script "$seed" | sort -n -s -k1,1 >"$WORK/random-$seed.txt"
  same "random-$seed-chart-$id" --builtin "$id" --input "$WORK/random-$seed.txt"
done

[ "$FAILED" = 0 ] && echo "ok: the traces are byte-identical"
exit "$FAILED"
