# runs.sh: runs of a program in the background for the end-to-end tests, sourced by their
# scripts (which set WORK, EXIT_DEADLINE and a function fail). Each run's pid, exit status and
# output land in $WORK/run-NAME; GAME_PIDS lists every run for the clean-up.
GAME_PIDS=()

# wait_until SECONDS COMMAND...: runs the command every 0.1 s until it succeeds; false on timeout.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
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
  wait_until 5 test -s "$run/pid" || fail "run $name did not start"
  GAME_PIDS+=("$(cat "$run/pid")")
}

# expect_exit NAME STATUS: waits for the run to end and checks its exit status.
expect_exit() {
  wait_until "$EXIT_DEADLINE" test -s "$WORK/run-$1/status" || fail "run $1 did not end"
  local status
  status="$(cat "$WORK/run-$1/status")"
  [ "$status" = "$2" ] || fail "run $1 ended with status $status, expected $2"
}
