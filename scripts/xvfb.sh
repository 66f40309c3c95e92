# xvfb.sh: what every script that needs a display of its own shares, sourced by scripts/wine.sh
# and the end-to-end tests (tests/e2e/runs.sh): a private Xvfb with openbox on a free display,
# its stop, and the one wait helper, which polls for a thing until a deadline instead of sleeping
# for a fixed time and hoping.

# kest_wait_for SECONDS COMMAND [ARG...]: runs COMMAND every 0.1 s (its output discarded) until
# it succeeds; returns 1 when SECONDS pass first.
kest_wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# kest_xvfb_start [SCREEN]: starts a private Xvfb (SCREEN as WIDTHxHEIGHTxDEPTH, default
# 1280x1024x24) on a free display and openbox on it, waits (at most 60 s each, as a busy machine
# is slow) until the display answers and the window manager runs, and exports DISPLAY. Sets
# KEST_XVFB_PID, KEST_OPENBOX_PID and KEST_XVFB_DIR (logs). Stop with kest_xvfb_stop.
kest_xvfb_start() {
  local screen="${1:-1280x1024x24}"
  KEST_XVFB_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kest-xvfb.XXXXXX")" || return 1
  KEST_XVFB_OLD_DISPLAY="${DISPLAY-}"
  # Xvfb picks a free display number itself and writes it to the file once it listens.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$KEST_XVFB_DIR/display" >"$KEST_XVFB_DIR/xvfb.log" 2>&1 &
  KEST_XVFB_PID=$!
  if ! kest_wait_for 60 test -s "$KEST_XVFB_DIR/display"; then
    echo "xvfb.sh: Xvfb did not start (log: $KEST_XVFB_DIR/xvfb.log)" >&2
    kest_xvfb_stop; return 1
  fi
  DISPLAY=":$(tr -d '[:space:]' <"$KEST_XVFB_DIR/display")"
  export DISPLAY
  mkdir -p "$KEST_XVFB_DIR/home"
  HOME="$KEST_XVFB_DIR/home" XDG_CONFIG_HOME='' XDG_CACHE_HOME='' XDG_DATA_HOME='' \
    openbox --sm-disable >"$KEST_XVFB_DIR/openbox.log" 2>&1 &
  KEST_OPENBOX_PID=$!
  if ! kest_wait_for 60 eval 'wmctrl -m >/dev/null 2>&1'; then
    echo "xvfb.sh: openbox did not start (log: $KEST_XVFB_DIR/openbox.log)" >&2
    kest_xvfb_stop; return 1
  fi
}

# _kest_end_pid PID: asks PID to end, waits at most 5 s, then kills it.
_kest_end_pid() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  kest_wait_for 5 eval "! kill -0 $1 2>/dev/null" || kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

# kest_xvfb_stop: stops the openbox and Xvfb that kest_xvfb_start started, removes their
# folder and puts DISPLAY back as it was.
kest_xvfb_stop() {
  _kest_end_pid "${KEST_OPENBOX_PID:-}"
  _kest_end_pid "${KEST_XVFB_PID:-}"
  [ -n "${KEST_XVFB_DIR:-}" ] && rm -rf "$KEST_XVFB_DIR"
  if [ -n "${KEST_XVFB_OLD_DISPLAY:-}" ]; then export DISPLAY="$KEST_XVFB_OLD_DISPLAY"; else unset DISPLAY; fi
  KEST_OPENBOX_PID="" KEST_XVFB_PID="" KEST_XVFB_DIR="" KEST_XVFB_OLD_DISPLAY=""
}
