#!/usr/bin/env bash
# apt_locks_test.sh: ensure_packages waits while another package manager holds apt's locks
# instead of failing, says so once, and gives up after its time limit.
#   apt_locks_test.sh SETUP_SH
# The locks are files of the test's own, held by real fcntl and flock locks; apt-get and
# dpkg-query are stubs that log their calls and, like apt-get update, fail at once on a held
# lock. Nothing on the machine is installed or locked.
set -uo pipefail

SETUP="$1"
WORK="$(mktemp -d /tmp/kest-apt-locks.XXXXXX)"
HOLDERS=()
cleanup() {
  local pid
  for pid in "${HOLDERS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
FAILED=0
fail() {
  echo "FAIL: $*" >&2
  FAILED=1
}

mkdir -p "$WORK/bin"
# dpkg-query: every package is installed but those named in $WORK/missing.
cat >"$WORK/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
grep -qx "$pkg" "$KEST_TEST_WORK/missing" && exit 1
echo "install ok installed"
STUB
# apt-get: logs "SECONDS-SINCE-START ARGS"; update fails like apt's when a lock is held (or
# when $WORK/update-fails-once exists, the first time); install succeeds.
cat >"$WORK/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$(($(date +%s) - KEST_TEST_START)) $*" >>"$KEST_TEST_WORK/apt.log"
case " $* " in
  *" update "*)
    for lock in "$KEST_TEST_WORK"/lock-*; do
      if ! flock -n "$lock" true || ! perl -e 'use Fcntl; open(my $f, "+<", $ARGV[0]) or exit 0;
          my $l = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
          exit(fcntl($f, F_GETLK, $l) && unpack("s", $l) != F_UNLCK ? 1 : 0)' "$lock"; then
        echo "E: Could not get lock $lock. It is held by another process" >&2
        exit 100
      fi
    done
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

# hold_fcntl FILE SECONDS / hold_flock FILE SECONDS: a process that holds a lock on FILE (as
# apt and dpkg do with fcntl, or as a script may with flock) for SECONDS, in the background.
hold_fcntl() {
  perl -e 'use Fcntl; open(my $f, ">>", $ARGV[0]) or die;
    my $l = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
    fcntl($f, F_SETLKW, $l) or die "lock: $!";
    open(my $r, ">", "$ARGV[0].held"); close $r; sleep $ARGV[1]' "$1" "$2" &
  HOLDERS+=($!)
  wait_held "$1"
}
hold_flock() {
  (
    exec 9>>"$1"
    flock 9 && : >"$1.held" && exec sleep "$2"
  ) &
  HOLDERS+=($!)
  wait_held "$1"
}
# release: ends every holder.
release() {
  kill "${HOLDERS[@]}" 2>/dev/null
  wait "${HOLDERS[@]}" 2>/dev/null
  HOLDERS=()
}
wait_held() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -e "$1.held" ] && { rm -f "$1.held"; return 0; }
    sleep 0.1
  done
  echo "FAIL: could not take the lock on $1" >&2
  exit 1
}

# run_ensure TIMEOUT PKG...: ensure_packages in a fresh shell with the stubs and the test's
# locks; its output goes to $WORK/out, its status to $WORK/status.
run_ensure() {
  local timeout="$1"
  shift
  : >"$WORK/apt.log"
  (
    export PATH="$WORK/bin:$PATH" KEST_TEST_WORK="$WORK" KEST_TEST_START="$(date +%s)"
    export KEST_APT_LOCK_TIMEOUT="$timeout"
    # shellcheck source=../../scripts/setup.sh
    source "$SETUP"
    KEST_APT_LOCKS=("$WORK/lock-frontend" "$WORK/lock-lists")
    ensure_packages "$@"
  ) >"$WORK/out" 2>&1
  echo $? >"$WORK/status"
}

said_waiting() { grep -c 'waiting for it to finish' "$WORK/out"; }
update_at() { awk '/ update / { print $1; exit }' "$WORK/apt.log"; }

# lock_held sees both kinds of lock, and no lock where none is held.
(
  source "$SETUP"
  lock_held "$WORK/lock-lists" && echo "FAIL: lock_held without a lock" >&2 && exit 1
  hold_fcntl "$WORK/lock-lists" 30
  lock_held "$WORK/lock-lists" || { echo "FAIL: lock_held misses an fcntl lock" >&2; exit 1; }
  lock_held "$WORK/lock-frontend" && echo "FAIL: lock_held on the wrong file" >&2 && exit 1
  release
  hold_flock "$WORK/lock-frontend" 30
  lock_held "$WORK/lock-frontend" || { echo "FAIL: lock_held misses a flock lock" >&2; exit 1; }
  release
  exit 0
) || FAILED=1
wait 2>/dev/null

# Nothing missing: no apt-get at all.
: >"$WORK/missing"
run_ensure 600 make cmake
[ "$(cat "$WORK/status")" = 0 ] || fail "nothing missing, yet status $(cat "$WORK/status")"
[ ! -s "$WORK/apt.log" ] || fail "apt-get ran with nothing missing: $(cat "$WORK/apt.log")"

# Locks held for 3 s by each kind of holder: one wait, said once, then update and install.
echo kest-missing >"$WORK/missing"
for holder in hold_fcntl:lock-frontend hold_flock:lock-lists; do
  "${holder%%:*}" "$WORK/${holder##*:}" 3
  run_ensure 600 make kest-missing
  [ "$(cat "$WORK/status")" = 0 ] || fail "$holder: status $(cat "$WORK/status"): $(cat "$WORK/out")"
  [ "$(said_waiting)" = 1 ] || fail "$holder: said it waits $(said_waiting) times: $(cat "$WORK/out")"
  at="$(update_at)"
  [ -n "$at" ] && [ "$at" -ge 2 ] || fail "$holder: update ran at ${at:-never} s, before the lock was free"
  grep -q -- '-o DPkg::Lock::Timeout=[1-9][0-9]* install -y -qq kest-missing$' "$WORK/apt.log" ||
    fail "$holder: no install with a lock timeout: $(cat "$WORK/apt.log")"
  wait 2>/dev/null
done

# A free lock: no word of waiting.
run_ensure 600 kest-missing
[ "$(cat "$WORK/status")" = 0 ] && [ "$(said_waiting)" = 0 ] ||
  fail "free locks: status $(cat "$WORK/status"), output: $(cat "$WORK/out")"

# Update lost the race for the lists' lock: it is run again, and the wait is said once.
touch "$WORK/update-fails-once"
run_ensure 600 kest-missing
[ "$(cat "$WORK/status")" = 0 ] || fail "lost race: status $(cat "$WORK/status"): $(cat "$WORK/out")"
[ "$(grep -c ' update ' "$WORK/apt.log")" = 2 ] || fail "lost race: update not run twice: $(cat "$WORK/apt.log")"
[ "$(said_waiting)" = 1 ] || fail "lost race: said it waits $(said_waiting) times"

# A lock held beyond the time limit: a clear failure once the limit has passed.
hold_fcntl "$WORK/lock-lists" 60
start=$SECONDS
run_ensure 3 kest-missing
[ "$(cat "$WORK/status")" = 1 ] || fail "held too long: status $(cat "$WORK/status")"
[ $((SECONDS - start)) -ge 3 ] || fail "held too long: gave up after $((SECONDS - start)) s"
grep -q 'error: could not update the package lists' "$WORK/out" ||
  fail "held too long: no clear error: $(cat "$WORK/out")"
grep -q 'Could not get lock' "$WORK/out" || fail "held too long: apt's reason not shown"
! grep -q ' install ' "$WORK/apt.log" || fail "held too long: install ran anyway"

[ "$FAILED" = 0 ] && echo "ok: ensure_packages waits for the package manager's locks"
exit "$FAILED"
