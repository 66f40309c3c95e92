# runs.sh: what the end-to-end tests share, Linux and Windows (under Wine) alike, sourced by
# their scripts (which set WORK, CAPTION and FAIL_LABEL, and trap cleanup on EXIT): the failure
# report and the clean-up, the private X server, runs of a program in the
# background, and the waits for what a test checks: a window the window manager has taken on,
# its focus, a caption or size, a file, an exit. A test never sleeps for a fixed time and then
# hopes; it polls for the thing itself until a deadline that only a broken run reaches.
#
# Each run's pid, exit status and output land in $WORK/run-NAME; GAME_PIDS lists every run for
# the clean-up.
GAME_PIDS=()

# Deadlines in seconds. They are generous: a sanitizer build on a machine busy with other work
# starts and reacts many times slower than usual, and a passing test never waits them out.
WINDOW_DEADLINE=120 # the game's window (or message box) appears and is taken on
EXIT_DEADLINE=60    # a run ends after it was asked to
STEP_DEADLINE=60    # what one key press or focus change brings about

# The private X server and the one wait helper (kest_xvfb_start, kest_xvfb_stop, kest_wait_for).
# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# fail MESSAGE: the case fails: the message with FAIL_LABEL (the case, and what else tells the
# run apart), then what explains it: each run's state (its exit status, or its process's state
# and the processor time it had, which tells a starved run from a stuck one) with the end of its
# error output, and the windows on the display.
fail() {
  echo "FAIL ($FAIL_LABEL): $*" >&2
  {
    local run pid id
    for run in "$WORK"/run-*; do
      [ -d "$run" ] || continue
      pid="$(cat "$run/pid" 2>/dev/null)"
      if [ -s "$run/status" ]; then
        echo "--- run ${run##*/run-}: ended with status $(cat "$run/status")"
      elif [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        echo "--- run ${run##*/run-}: still running: $(ps -o stat=,etime=,time= -p "$pid" |
          awk '{ print "state " $1 ", for " $2 ", processor time " $3 }')"
      else
        echo "--- run ${run##*/run-}: not started"
      fi
      [ -s "$run/stderr" ] && tail -n 40 "$run/stderr"
    done
    if [ -n "${DISPLAY:-}" ]; then
      echo "--- the window manager's windows on $DISPLAY:"
      wmctrl -l 2>&1 | head -n 20
      echo "--- every named window on $DISPLAY:"
      for id in $(xdotool search --name . 2>/dev/null | head -n 30); do
        echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
      done
    fi
    echo "--- load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  } >&2
  exit 1
}

# cleanup: whatever the case started goes, by its pid: every run, the X server and its window
# manager; then the case's folder.
cleanup() {
  local pid
  for pid in "${GAME_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  kest_xvfb_stop
  wait 2>/dev/null
  rm -rf "$WORK"
}

# expect_default_files DIR EOL: DIR holds what a normal exit of a game that started without
# files leaves there: "kest.ini" with the default bindings, each line ending in EOL ($'\n' on
# Linux, $'\r\n' on Windows), and a "score.ini" of 960 zero bytes.
expect_default_files() {
  local dir="$1" eol="$2" line expected=""
  for line in '[Main]' 'Key="KESTROVAN"' '[KeyConfig]' 0=44 1=45 2=42 3=57 4=1 5=2; do
    expected+="$line$eol"
  done
  [ -f "$dir/kest.ini" ] || fail "kest.ini was not written"
  [ "$(cat "$dir/kest.ini"; echo x)" = "${expected}x" ] || {
    od -c "$dir/kest.ini" >&2
    fail "kest.ini is not the default settings, lines ending in $(printf '%q' "$eol")"
  }
  head -c 960 /dev/zero >"$WORK/zeros"
  cmp -s "$dir/score.ini" "$WORK/zeros" || fail "score.ini is not 960 zero bytes"
}

# start_run NAME COMMAND...: starts the command in the background, from $WORK/run-NAME as its
# current folder (writable by anyone, so a test's other user can run there too).
start_run() {
  local name="$1" run="$WORK/run-$1"
  shift
  mkdir -p "$run"
  chmod 0777 "$run"
  (
    cd "$run" || exit 1
    "$@" >"$run/stdout" 2>"$run/stderr" &
    echo $! >"$run/pid"
    wait $!
    echo $? >"$run/status.tmp"
    mv "$run/status.tmp" "$run/status"
  ) &
  kest_wait_for "$EXIT_DEADLINE" test -s "$run/pid" || fail "run $name did not start"
  GAME_PIDS+=("$(cat "$run/pid")")
}

# expect_exit NAME STATUS: waits for the run to end and checks its exit status.
expect_exit() {
  kest_wait_for "$EXIT_DEADLINE" test -s "$WORK/run-$1/status" || fail "run $1 did not end"
  local status
  status="$(cat "$WORK/run-$1/status")"
  [ "$status" = "$2" ] || fail "run $1 ended with status $status, expected $2"
}

# ---- windows --------------------------------------------------------------------------------

# window_managed ID: the window manager has taken the window on (it is in the manager's client
# list). Before that, a close or a focus request through the manager does not reach it.
window_managed() {
  wmctrl -l 2>/dev/null | awk -v id="$(printf '0x%08x' "$1")" 'tolower($1) == id { found = 1 }
    END { exit !found }'
}

# find_window TITLE: prints the id of a shown window titled exactly TITLE that the window
# manager has taken on.
find_window() {
  local pattern id
  # xdotool matches names with an extended regular expression: quote TITLE's special signs.
  # shellcheck disable=SC2016 # the $ is a sign to quote, not an expansion
  pattern="$(printf '%s' "$1" | sed 's/[][\\.*^$(){}?+|]/\\&/g')"
  for id in $(xdotool search --onlyvisible --name "^${pattern}\$" 2>/dev/null); do
    window_managed "$id" && { echo "$id"; return 0; }
  done
  return 1
}

# wait_game_window: waits for the game's window ($CAPTION) and sets WINDOW to its id.
wait_game_window() {
  kest_wait_for "$WINDOW_DEADLINE" find_window "$CAPTION" ||
    fail "no window named \"$CAPTION\" taken on by the window manager"
  WINDOW="$(find_window "$CAPTION")"
}

# has_focus ID: the window has X's keyboard focus, so a key typed now goes to it.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# focus_window ID: gives the window the focus through the window manager and waits until X
# has it there. Asking again is harmless, so the request is repeated while it has not arrived.
focus_window() {
  take_focus() {
    has_focus "$1" && return 0
    xdotool windowactivate "$1" >/dev/null 2>&1
    has_focus "$1"
  }
  kest_wait_for "$STEP_DEADLINE" take_focus "$1" || fail "window $1 did not get the focus"
}

# send_key KEY [ID]: one press and release of KEY, typed into the window (default: the game's)
# once the window manager has it and it has the focus, through X's test extension as a real
# keyboard would. Sent once and never again: a repeat could be a second press.
send_key() {
  local window="${2:-$WINDOW}"
  window_managed "$window" || fail "window $window is not taken on by the window manager"
  focus_window "$window"
  xdotool key --window "$window" "$1" || fail "xdotool could not press $1"
}

# close_window: asks the window manager to close the game window, as its close button does;
# once, and only when the manager has the window.
close_window() {
  window_managed "$WINDOW" || fail "the window is not taken on by the window manager"
  wmctrl -i -c "$(printf '0x%08x' "$WINDOW")" || fail "wmctrl could not close the window"
}

# client_size ID: the client area of the window as "WIDTH HEIGHT".
client_size() {
  xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
    END { print w, h }'
}

# shows_step CAPTION WIDTH HEIGHT: the game window has that caption and client size.
shows_step() {
  [ "$(xdotool getwindowname "$WINDOW" 2>/dev/null)" = "$1" ] &&
    [ "$(client_size "$WINDOW")" = "$2 $3" ]
}

# zoom_step KEY CAPTION WIDTH HEIGHT: presses KEY once, then waits for the caption and client
# size of the zoom step it leads to.
zoom_step() {
  send_key "$1"
  kest_wait_for "$STEP_DEADLINE" shows_step "$2" "$3" "$4" ||
    fail "after $1: \"$(xdotool getwindowname "$WINDOW")\" $(client_size "$WINDOW"), expected \"$2\" $3 $4"
}
