#!/usr/bin/env bash
# apt_locks_test.sh: ensure_packages waits while another package manager holds apt's locks
# instead of failing, says so once, and gives up after its time limit.
#   apt_locks_test.sh SETUP_SH
# The locks are files of the test's own, held by real fcntl and flock locks until the test lets
# them go; apt-get and dpkg-query are stubs that log their calls and, like apt-get update, fail
# at once on a held lock. Nothing on the machine is installed or locked. Every wait polls for
# what it waits for, so a slow machine makes the test slower, never wrong.
set -uo pipefail

SETUP="$1"
WORK="$(mktemp -d /tmp/kest-apt-locks.XXXXXX)"
DEADLINE=120
HOLDERS=()
ENSURE_PID=""
cleanup() {
  local pid
  for pid in "${HOLDERS[@]}" $ENSURE_PID; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
FAILED=0
fail() {
  echo "FAIL: $*" >&2
  FAILED=1
}

# wait_for COMMAND...: polls the command until it succeeds; false after DEADLINE seconds.
wait_for() {
  local deadline=$((SECONDS + DEADLINE))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

mkdir -p "$WORK/bin"
# dpkg-query: every package is installed but those named in $WORK/missing.
cat >"$WORK/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
grep -qx "$pkg" "$KEST_TEST_WORK/missing" && exit 1
echo "install ok installed"
STUB
# apt-get: logs its arguments, with "(locked)" when a lock was held at the call; update fails
# as apt's does when the lists' lock is held (and once more when $WORK/update-fails-once
# exists); install succeeds.
cat >"$WORK/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
locked=""
for lock in "$KEST_TEST_WORK"/lock-*; do
  if ! flock -n "$lock" true || ! perl -e 'use Fcntl; open(my $f, "+<", $ARGV[0]) or exit 0;
      my $l = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
      exit(fcntl($f, F_GETLK, $l) && unpack("s", $l) != F_UNLCK ? 1 : 0)' "$lock"; then
    locked="$lock"
  fi
done
echo "$* ${locked:+(locked)}" >>"$KEST_TEST_WORK/apt.log"
case " $* " in
  *" update "*)
    if [ "$locked" = "$KEST_TEST_WORK/lock-lists" ]; then
      echo "E: Could not get lock $locked. It is held by another process" >&2
      exit 100
    fi
    if [ -e "$KEST_TEST_WORK/update-fails-once" ]; then
      rm "$KEST_TEST_WORK/update-fails-once"
      echo "E: Could not get lock $KEST_TEST_WORK/lock-lists. It is held by another process" >&2
      exit 100
    fi ;;
esac
exit 0
STUB
chmod +x "$WORK/bin/"*
touch "$WORK/lock-frontend" "$WORK/lock-lists"

# hold_fcntl FILE / hold_flock FILE: a process that holds a lock on FILE (as apt and dpkg do
# with fcntl, or as a script may with flock) until release; returns once the lock is held.
hold_fcntl() {
  rm -f "$WORK/release"
  perl -e 'use Fcntl; open(my $f, ">>", $ARGV[0]) or die;
    my $l = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
    fcntl($f, F_SETLKW, $l) or die "lock: $!";
    open(my $r, ">", "$ARGV[0].held"); close $r;
    select(undef, undef, undef, 0.1) until -e $ARGV[1]' "$1" "$WORK/release" &
  HOLDERS+=($!)
  wait_held "$1"
}
hold_flock() {
  rm -f "$WORK/release"
  (
    exec 9>>"$1"
    flock 9 && : >"$1.held" || exit 1
    until [ -e "$WORK/release" ]; do sleep 0.1; done
  ) &
  HOLDERS+=($!)
  wait_held "$1"
}
wait_held() {
  wait_for test -e "$1.held" || { echo "FAIL: could not take the lock on $1" >&2; exit 1; }
  rm -f "$1.held"
}
# release: every holder lets its lock go and ends.
release() {
  : >"$WORK/release"
  wait "${HOLDERS[@]}" 2>/dev/null
  HOLDERS=()
}

# start_ensure TIMEOUT PKG...: ensure_packages in the background in a fresh shell with the
# stubs and the test's locks; its output goes to $WORK/out, its status to $WORK/status.
start_ensure() {
  local timeout="$1"
  shift
  # The output of the last run is emptied here, not by the background shell: a wait for words
  # in it must never find the last run's.
  : >"$WORK/apt.log"
  : >"$WORK/out"
  rm -f "$WORK/status"
  (
    (
      export PATH="$WORK/bin:$PATH" KEST_TEST_WORK="$WORK" KEST_APT_LOCK_TIMEOUT="$timeout"
      # shellcheck source=../../scripts/setup.sh
      source "$SETUP"
      KEST_APT_LOCKS=("$WORK/lock-frontend" "$WORK/lock-lists")
      ensure_packages "$@"
    ) >>"$WORK/out" 2>&1
    echo $? >"$WORK/status"
  ) &
  ENSURE_PID=$!
}
# finish_ensure: waits for ensure_packages to end.
finish_ensure() {
  wait_for test -s "$WORK/status" || { echo "FAIL: ensure_packages did not end" >&2; exit 1; }
  ENSURE_PID=""
}
status() { cat "$WORK/status"; }
said_waiting() { grep -c 'waiting for it to finish' "$WORK/out"; }

# lock_held sees both kinds of lock, and no lock where none is held.
(
  source "$SETUP"
  lock_held "$WORK/lock-lists" && echo "FAIL: lock_held without a lock" >&2 && exit 1
  hold_fcntl "$WORK/lock-lists"
  lock_held "$WORK/lock-lists" || { echo "FAIL: lock_held misses an fcntl lock" >&2; exit 1; }
  lock_held "$WORK/lock-frontend" && echo "FAIL: lock_held on the wrong file" >&2 && exit 1
  release
  hold_flock "$WORK/lock-frontend"
  lock_held "$WORK/lock-frontend" || { echo "FAIL: lock_held misses a flock lock" >&2; exit 1; }
  release
  exit 0
) || FAILED=1

# Nothing missing: no apt-get at all.
: >"$WORK/missing"
start_ensure 600 make cmake
finish_ensure
[ "$(status)" = 0 ] || fail "nothing missing, yet status $(status)"
[ ! -s "$WORK/apt.log" ] || fail "apt-get ran with nothing missing: $(cat "$WORK/apt.log")"

# A lock held by each kind of holder: the set-up says once that it waits, runs nothing while
# the lock is held, and updates and installs once it is free.
echo kest-missing >"$WORK/missing"
for holder in hold_fcntl:lock-frontend hold_flock:lock-lists; do
  "${holder%%:*}" "$WORK/${holder##*:}"
  start_ensure 600 make kest-missing
  wait_for grep -q 'waiting for it to finish' "$WORK/out" || fail "$holder: no word of waiting"
  [ -z "$(status 2>/dev/null)" ] || fail "$holder: ended while the lock was held: $(cat "$WORK/out")"
  release
  finish_ensure
  [ "$(status)" = 0 ] || fail "$holder: status $(status): $(cat "$WORK/out")"
  [ "$(said_waiting)" = 1 ] || fail "$holder: said it waits $(said_waiting) times: $(cat "$WORK/out")"
  ! grep -q '(locked)' "$WORK/apt.log" || fail "$holder: apt-get ran under the lock: $(cat "$WORK/apt.log")"
  grep -q '^update -qq $' "$WORK/apt.log" || fail "$holder: no update: $(cat "$WORK/apt.log")"
  grep -q -- '-o DPkg::Lock::Timeout=[1-9][0-9]* install -y -qq kest-missing $' "$WORK/apt.log" ||
    fail "$holder: no install with a lock timeout: $(cat "$WORK/apt.log")"
done

# Free locks: no word of waiting.
start_ensure 600 kest-missing
finish_ensure
[ "$(status)" = 0 ] && [ "$(said_waiting)" = 0 ] ||
  fail "free locks: status $(status), output: $(cat "$WORK/out")"

# Update lost the race for the lists' lock: it is run again, and the wait is said once.
touch "$WORK/update-fails-once"
start_ensure 600 kest-missing
finish_ensure
[ "$(status)" = 0 ] || fail "lost race: status $(status): $(cat "$WORK/out")"
[ "$(grep -c '^update ' "$WORK/apt.log")" = 2 ] || fail "lost race: update not run twice: $(cat "$WORK/apt.log")"
[ "$(said_waiting)" = 1 ] || fail "lost race: said it waits $(said_waiting) times"

# A lock held beyond the time limit: a clear failure once the limit has passed, no install.
hold_fcntl "$WORK/lock-lists"
start=$SECONDS
start_ensure 3 kest-missing
finish_ensure
release
[ "$(status)" = 1 ] || fail "held too long: status $(status)"
[ $((SECONDS - start)) -ge 3 ] || fail "held too long: gave up after $((SECONDS - start)) s"
grep -q 'error: could not update the package lists' "$WORK/out" ||
  fail "held too long: no clear error: $(cat "$WORK/out")"
grep -q 'Could not get lock' "$WORK/out" || fail "held too long: apt's reason not shown"
! grep -q ' install ' "$WORK/apt.log" || fail "held too long: install ran anyway"

[ "$FAILED" = 0 ] && echo "ok: ensure_packages waits for the package manager's locks"
exit "$FAILED"
