#!/usr/bin/env bash
# any_display.sh: the SDL backend's tests give the same verdict whoever runs them: with DISPLAY
# naming a live X server (a desktop terminal, ssh -X), naming one that is gone (a terminal left
# over from a closed session), and unset. Under the sanitizers a leak fails the run, so a system
# library that the caller's display sets off would show here.
#   any_display.sh SDL_TEST_PROGRAM
# Skipped (77) without Xvfb.
set -uo pipefail

PROGRAM="$1"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
WORK="$(mktemp -d /tmp/kest-any-display.XXXXXX)"
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# A live server: it picks a free display itself and writes the number once it takes clients.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 300); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
live=":$(head -n1 "$WORK/display")"
# A dead one: a display number with no server and no socket.
dead=""
for n in $(seq 400 499); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { dead=":$n"; break; }
done

FAILED=0
for display in "$live" "$dead" unset; do
  if [ "$display" = unset ]; then
    env -u DISPLAY "$PROGRAM" >"$WORK/out" 2>&1
  else
    DISPLAY="$display" "$PROGRAM" >"$WORK/out" 2>&1
  fi
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: with DISPLAY $display the tests ended with status $status:" >&2
    grep -E 'FAILED|leak of|SUMMARY' "$WORK/out" | head -n 20 >&2
    FAILED=1
  else
    echo "DISPLAY $display: $(grep -m1 -E '^\[  PASSED  \]' "$WORK/out")"
  fi
done
exit "$FAILED"
