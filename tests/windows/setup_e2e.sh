#!/usr/bin/env bash
# setup_e2e.sh: the installer under Wine, in the test run's prefix. A silent install puts the
# game into Program Files\Kestrovan with its Start menu shortcut and the Uninstall key; the
# installed game starts, shows its window with the game's icon and ends on a close; installing
# again (with the desktop shortcut) replaces the program and keeps the records; the silent
# uninstall removes program, shortcuts and key and keeps %APPDATA%\Kestrovan.
#   setup_e2e.sh GAME_EXE BUILD_DIR setup ascii
# The case runs on the helpers of wine_e2e.sh (private Xvfb, runs, deadlines, clean-up).

INSTALL_DEADLINE=180
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrovan'

# reg_values: the Uninstall key's values as "NAME|TYPE|DATA" lines; fails when there is no key.
reg_values() {
  kest_wine wine reg query "$UNINSTALL_KEY" 2>/dev/null | tr -d '\r' |
    sed -n 's/^    \([^ ].*[^ ]\)    \(REG_[A-Z_]*\)    \(.*\)$/\1|\2|\3/p' | grep .
}

# names DIR: the names in DIR, sorted, one a line (nothing when DIR is missing).
names() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort; }

# unix_path WINDOWS_PATH
unix_path() { kest_wine wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }

case_setup() {
  local setup="$BUILD_DIR/kestrovan-setup.exe"
  [ -f "$setup" ] || fail "no installer $setup"
  local version
  version="$(sed -n 's/^project(Kestrovan VERSION \([0-9.]*\).*/\1/p' "$REPO/CMakeLists.txt")"
  local instdir="$WINEPREFIX/drive_c/Program Files/Kestrovan"
  local programs="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  local desktop="$WINEPREFIX/drive_c/users/Public/Desktop"
  local appdata
  appdata="$(unix_path "$(kest_wine wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")/Kestrovan"
  [ "$appdata" != /Kestrovan ] || fail "no %APPDATA% folder"

  # What an earlier run of this test left behind in the prefix goes first.
  kest_wine wine reg delete "$UNINSTALL_KEY" /f >/dev/null 2>&1
  rm -rf "$instdir" "$programs/Kestrovan.lnk" "$desktop/Kestrovan.lnk" "$appdata"

  # A player's records from before: the installer and the uninstaller leave them alone.
  mkdir -p "$appdata"
  printf '[Main]\r\nKey="KESTROVAN"\r\n' >"$appdata/kest.ini"
  head -c 960 /dev/urandom >"$appdata/score.ini"
  local records
  records="$(cd "$appdata" && md5sum kest.ini score.ini)"

  kest_wine timeout "$INSTALL_DEADLINE" wine "$setup" /S || fail "the silent install failed"
  cmp -s "$instdir/kestrovan.exe" "$GAME_EXE" || fail "kestrovan.exe is not the built game"
  local file
  for file in SDL2.dll SDL2_mixer.dll readme.txt uninstall.exe; do
    [ -f "$instdir/$file" ] || fail "$file was not installed"
  done
  for file in image sound; do
    diff -r "$BUILD_DIR/$file/" "$instdir/$file" >/dev/null || fail "$file/ is not the built content"
  done
  [ -f "$programs/Kestrovan.lnk" ] || fail "no Start menu shortcut"
  strings -a -el "$programs/Kestrovan.lnk" | grep -qiF 'C:\Program Files\Kestrovan\kestrovan.exe' ||
    fail "the Start menu shortcut does not lead to the installed game"
  [ ! -e "$desktop/Kestrovan.lnk" ] || fail "a desktop shortcut without asking for one"

  # The key, value by value (the size is checked apart).
  reg_values >"$WORK/key" || fail "no Uninstall key"
  local expected line
  expected="$(cat <<EOF
DisplayIcon|REG_SZ|C:\\Program Files\\Kestrovan\\kestrovan.exe,0
DisplayName|REG_SZ|Kestrovan
DisplayVersion|REG_SZ|$version
InstallLocation|REG_SZ|C:\\Program Files\\Kestrovan
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
Publisher|REG_SZ|The Kestrovan developers
QuietUninstallString|REG_SZ|"C:\\Program Files\\Kestrovan\\uninstall.exe" /S
UninstallString|REG_SZ|"C:\\Program Files\\Kestrovan\\uninstall.exe"
EOF
)"
  while IFS= read -r line; do
    grep -qxF -- "$line" "$WORK/key" || { cat "$WORK/key" >&2; fail "the Uninstall key lacks $line"; }
  done <<<"$expected"
  local size kb
  size="$(sed -n 's/^EstimatedSize|REG_DWORD|//p' "$WORK/key")"
  kb="$(du -s -k --apparent-size "$instdir" | cut -f1)"
  if [ -z "$size" ] || [ $((size)) -le $((kb * 9 / 10)) ] || [ $((size)) -gt $((kb + 64)) ]; then
    fail "EstimatedSize is \"$size\" KB for $kb KB installed"
  fi

  # The installed game, started from elsewhere, finding its DLLs beside itself.
  # shellcheck disable=SC2034 # the folder start_game starts the game from
  GAME="$instdir"
  start_game main
  wait_game_window
  xprop -id "$WINDOW" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' ||
    fail "the window has no icon"
  close_window
  expect_exit main 0

  # Installing again, over the same version, with the desktop shortcut: the program's files
  # are replaced (a stale picture of an older version goes), the records stay.
  echo stale >"$instdir/image/old-version.bmp"
  kest_wine wine reg delete "$UNINSTALL_KEY" /v DisplayVersion /f >/dev/null 2>&1
  # The files the game wrote beside itself (Wine lets it write to Program Files).
  names "$instdir" | grep -v -x -e image -e sound -e SDL2.dll -e SDL2_mixer.dll -e readme.txt \
    -e kestrovan.exe -e uninstall.exe >"$WORK/game-files"
  kest_wine timeout "$INSTALL_DEADLINE" wine "$setup" /S /DESKTOP || fail "installing again failed"
  [ ! -e "$instdir/image/old-version.bmp" ] || fail "installing again kept an old picture"
  cmp -s "$instdir/kestrovan.exe" "$GAME_EXE" || fail "installing again did not put the game in place"
  reg_values | grep -qxF "DisplayVersion|REG_SZ|$version" || fail "installing again did not write the key"
  [ -f "$desktop/Kestrovan.lnk" ] || fail "no desktop shortcut with /DESKTOP"
  while IFS= read -r file; do
    [ -f "$instdir/$file" ] || fail "installing again removed $file, which the game wrote"
  done <"$WORK/game-files"
  [ "$(cd "$appdata" && md5sum kest.ini score.ini)" = "$records" ] || fail "installing changed the records"

  # The silent uninstall the key names. The uninstaller runs from a copy of itself in the
  # temporary folder, so its first process ends at once: wait for what it removes.
  local quiet program
  quiet="$(sed -n 's/^QuietUninstallString|REG_SZ|//p' "$WORK/key")"
  program="${quiet#\"}"
  program="${program%%\"*}"
  [ "$quiet" = "\"$program\" /S" ] || fail "QuietUninstallString is not \"PROGRAM\" /S: $quiet"
  kest_wine timeout 60 wine "$program" /S || fail "the silent uninstall did not start"
  # shellcheck disable=SC2317 # called by kest_wait_for
  gone() {
    ! reg_values >/dev/null && [ ! -e "$instdir/uninstall.exe" ] && [ ! -e "$programs/Kestrovan.lnk" ] &&
      [ ! -e "$desktop/Kestrovan.lnk" ]
  }
  if ! kest_wait_for "$INSTALL_DEADLINE" gone; then
    reg_values >/dev/null && fail "the uninstall left the Uninstall key"
    [ -e "$instdir/uninstall.exe" ] && fail "the uninstall left uninstall.exe"
    fail "the uninstall left a shortcut: $(find "$programs" "$desktop" -name 'Kestrovan.lnk' | tr '\n' ' ')"
  fi
  for file in kestrovan.exe SDL2.dll SDL2_mixer.dll readme.txt image sound; do
    [ ! -e "$instdir/$file" ] || fail "the uninstall left $file"
  done
  # What the game wrote beside itself stays, but for its lock, which holds nothing.
  [ "$(names "$instdir")" = "$(grep -v -x .kestrovan.lock "$WORK/game-files")" ] ||
    fail "the program folder holds \"$(names "$instdir" | tr '\n' ' ')\" after the uninstall"
  [ "$(cd "$appdata" && md5sum kest.ini score.ini)" = "$records" ] ||
    fail "the uninstall changed or removed the records in %APPDATA%\\Kestrovan"
}

source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh" "$@"
