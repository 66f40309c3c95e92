#!/usr/bin/env bash
# deb_e2e.sh: the Debian package, installed and played by an ordinary user. The package is built
# (scripts/package-deb.sh) and checked with lintian, installed with dpkg -i, started as
# /usr/games/kestrovan by a fresh user (tests run as root, which ignores permissions) and closed:
# the user's files are in ~/.local/share/kestrovan; a record put into that "score.ini" is kept
# after the next run; with no folder that takes files the game still runs and says so once;
# dpkg -r leaves the player's files where they are.
#   deb_e2e.sh GAME_BINARY BUILD_DIR deb
# Needs root; skipped (77) otherwise, and when a kestrovan package is installed already. The
# package is the machine's, not the run's: two runs of this test on one machine take turns (a
# lock of their own), and dpkg waits while another program holds its own lock (an unattended
# upgrade, say).

# dpkg with ARGS, tried again for up to two minutes while another program holds dpkg's lock.
dpkg_waiting() {
  local tries=0
  until dpkg "$@" >"$WORK/dpkg.log" 2>&1; do
    grep -q "lock" "$WORK/dpkg.log" && [ "$tries" -lt 60 ] || return 1
    tries=$((tries + 1))
    sleep 2
  done
}

case_deb() {
  [ "$(id -u)" = 0 ] || { echo "SKIP: needs root"; exit 77; }
  exec 9>/run/lock/kestrovan-deb-e2e.lock
  flock -w 1200 9 || fail "another run of this test held its lock for 20 minutes"
  if dpkg-query -W -f='${Status}' kestrovan 2>/dev/null | grep -q "install ok installed"; then
    echo "SKIP: a kestrovan package is installed on this machine"
    exit 77
  fi
  # The test's user must reach its run folders; the package and the user go, whatever happens.
  chmod 0755 "$WORK"
  trap 'remove_package_and_user; cleanup' EXIT
  local repo deb user home
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  "$repo/scripts/package-deb.sh" >"$WORK/package.log" 2>&1 || {
    tail -n 20 "$WORK/package.log" >&2
    fail "scripts/package-deb.sh failed"
  }
  deb="$(ls "$repo"/build/deb/kestrovan_*_amd64.deb)"
  lintian "$deb" >"$WORK/lintian.log" 2>&1
  ! grep -q '^E:' "$WORK/lintian.log" || { cat "$WORK/lintian.log" >&2; fail "lintian reports errors"; }

  user="kestplayer$$"
  useradd --create-home --shell /bin/bash "$user" || fail "could not create the user $user"
  home="$(getent passwd "$user" | cut -d: -f6)"
  CLEANUP_USER="$user"
  PACKAGE_INSTALLED=1
  dpkg_waiting -i "$deb" || { cat "$WORK/dpkg.log" >&2; fail "dpkg -i failed"; }
  [ -f /usr/share/applications/kestrovan.desktop ] || fail "no desktop entry"
  [ -f /usr/share/icons/hicolor/32x32/apps/kestrovan.png ] || fail "no icon in the hicolor theme"

  start_x
  local data="$home/.local/share/kestrovan"
  run_as_user first "HOME=$home"
  wait_game_window
  close_window
  expect_exit first 0
  expect_saved_files "$data"
  [ "$(stat -c %U "$data/score.ini")" = "$user" ] || fail "score.ini does not belong to the player"
  [ ! -e /usr/lib/games/kestrovan/kest.ini ] || fail "the game wrote into the installed folder"

  # A record in the first slot: score 123456 (little-endian), kept through the next run.
  printf '\x40\xe2\x01\x00' | dd of="$data/score.ini" conv=notrunc status=none
  cp "$data/score.ini" "$WORK/score.before"
  run_as_user second "HOME=$home"
  wait_game_window
  close_window
  expect_exit second 0
  cmp -s "$data/score.ini" "$WORK/score.before" || fail "the record was not kept"

  # Neither the installed folder nor the data folder takes files: the game runs, says so once.
  run_as_user nowhere "HOME=/nonexistent/home" "XDG_DATA_HOME=/proc/kestrovan"
  wait_game_window
  close_window
  expect_exit nowhere 0
  [ "$(grep -c 'will not be saved' "$WORK/run-nowhere/stderr")" = 1 ] ||
    fail "no single word on standard error that nothing is saved"

  dpkg_waiting -r kestrovan || { cat "$WORK/dpkg.log" >&2; fail "dpkg -r failed"; }
  PACKAGE_INSTALLED=""
  [ ! -e /usr/games/kestrovan ] || fail "dpkg -r left the command"
  cmp -s "$data/score.ini" "$WORK/score.before" || fail "the player's scores went with the package"
  [ -f "$data/kest.ini" ] || fail "the player's settings went with the package"
}

# run_as_user NAME VAR=VALUE...: starts /usr/games/kestrovan as the test's user with only the
# given environment (and the display) as run NAME.
run_as_user() {
  local name="$1"
  shift
  start_run "$name" runuser -u "$CLEANUP_USER" -- env -i "$@" DISPLAY="$DISPLAY" \
    SDL_AUDIODRIVER=dummy PATH=/usr/games:/usr/bin:/bin kestrovan
}

CLEANUP_USER=""
PACKAGE_INSTALLED=""
remove_package_and_user() {
  [ -n "$PACKAGE_INSTALLED" ] && dpkg_waiting -r kestrovan
  [ -n "$CLEANUP_USER" ] && userdel --remove "$CLEANUP_USER" >/dev/null 2>&1
  true
}

source "$(dirname "${BASH_SOURCE[0]}")/kestrovan_e2e.sh" "$@"
