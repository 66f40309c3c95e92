#!/usr/bin/env bash
# soak.sh REPLAY: plays all 20 built-in charts back to back through the replay tool, once with
# seeded random presses and once with autoplay, and checks that counters, score and gauge stay
# within their ranges on every frame and that every run ends cleanly. Under the sanitizer build
# a leak or an invalid access fails the run.
set -euo pipefail
replay="$1"
work="$(mktemp -d /tmp/kest-soak-XXXXXX)"
trap 'rm -rf "$work"' EXIT
charts="0 2 4 5 6 8 10 12 14 15 16 17 18 19 20 21 22 24 25 26"
fail=0
check() {  # check NAME TRACE: every frame line within range, one END line
  awk -v name="$1" '
    /^F=/ {
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      if (v["great"] < 0 || v["good"] < 0 || v["bad"] < 0 || v["poor"] < 0 || v["combo"] < 0 ||
          v["score"] < 0 || v["score"] > 100000.001 || v["gauge"] < 0 || v["gauge"] > 100) {
        print name ": out of range: " $0; bad = 1; exit 1
      }
      frames++
    }
    /^END / { ended++ }
    /^ERROR / { print name ": " $0; bad = 1 }
    END { if (!bad && ended != 1) { print name ": no END line"; exit 1 } if (bad) exit 1 }
  ' "$2"
}
for id in $charts; do
  # Seeded random presses on the four lane controls (no Escape), a change every few frames.
  awk -v seed="$id" 'BEGIN {
    srand(seed + 7); split("44 45 42 57", keys, " ")
    for (f = 1; f <= 9000; f += 1 + int(rand() * 4)) {
      k = keys[1 + int(rand() * 4)]; print f, "key", k, (rand() < 0.5 ? "down" : "up")
    }
  }' >"$work/random-$id.txt"
  "$replay" --builtin "$id" --input "$work/random-$id.txt" --max-frames 12000 >"$work/random-$id.log" \
    || { echo "chart $id random: exit $?"; fail=1; }
  check "chart $id random" "$work/random-$id.log" || fail=1
  "$replay" --builtin "$id" --autoplay --max-frames 12000 >"$work/auto-$id.log" \
    || { echo "chart $id autoplay: exit $?"; fail=1; }
  check "chart $id autoplay" "$work/auto-$id.log" || fail=1
  grep -q "^END .*by=chart lamp=4 best=100000" "$work/auto-$id.log" || { echo "chart $id autoplay not perfect"; fail=1; }
  echo "chart $id: $(grep -c '^F=' "$work/random-$id.log") + $(grep -c '^F=' "$work/auto-$id.log") frames"
done
[ "$fail" -eq 0 ] && echo "soak: all 20 charts clean"
exit "$fail"
