#!/usr/bin/env bash
# setup_e2e.sh: the installer under Wine, in the test run's prefix. A silent install puts the
# game into Program Files\Kestrovan with its Start menu shortcut and the Uninstall key; the
# installed game starts, shows its window with the game's icon and ends on a close; installing
# again (with the desktop shortcut) replaces the program and keeps the records; the silent
# uninstall removes program, shortcuts and key and keeps %APPDATA%\Kestrovan. The setup_shared
# case installs into a folder shared with a player's own files and another program's
# uninstall.exe, which all stay, and reads the permissions the installer sets from its calls of
# icacls.
#   setup_e2e.sh GAME_EXE BUILD_DIR setup|setup_shared ascii
# The case runs on the helpers of wine_e2e.sh (private Xvfb, runs, deadlines, clean-up).

INSTALL_DEADLINE=180
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrovan'

# reg_values: the Uninstall key's values as "NAME|TYPE|DATA" lines; fails when there is no key.
# reg prints in the console's code page, 437 in the prefix's English locale.
reg_values() {
  kest_wine wine reg query "$UNINSTALL_KEY" 2>/dev/null | iconv -f CP437 -t UTF-8 | tr -d '\r' |
    sed -n 's/^    \([^ ].*[^ ]\)    \(REG_[A-Z_]*\)    \(.*\)$/\1|\2|\3/p' | grep .
}

# names DIR: the names in DIR, sorted, one a line (nothing when DIR is missing).
names() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort; }

# unix_path WINDOWS_PATH
unix_path() { kest_wine wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# listed DIR: the installed list DIR/kestrovan-files.txt as UTF-8 lines with Linux separators
# (folders end in "/").
listed() { iconv -f UTF-16LE -t UTF-8 "$1/kestrovan-files.txt" | tr -d '\r' | sed 's|\\|/|g'; }

# wait_uninstalled DIR: runs the uninstaller the key names (silently) and waits for it to end. It
# runs from a copy of itself in the temporary folder, so its first process ends at once: the
# wait is for what it removes.
wait_uninstalled() {
  local instdir="$1" quiet program
  quiet="$(reg_values | sed -n 's/^QuietUninstallString|REG_SZ|//p')"
  program="${quiet#\"}"
  program="${program%%\"*}"
  [ "$quiet" = "\"$program\" /S" ] || fail "QuietUninstallString is not \"PROGRAM\" /S: $quiet"
  kest_wine timeout 60 wine "$program" /S || fail "the silent uninstall did not start"
  # shellcheck disable=SC2317 # called by kest_wait_for
  gone() {
    ! reg_values >/dev/null && [ ! -e "$instdir/kestrovan-uninstall.exe" ] &&
      [ ! -e "$programs/Kestrovan.lnk" ] && [ ! -e "$desktop/Kestrovan.lnk" ]
  }
  if ! kest_wait_for "$INSTALL_DEADLINE" gone; then
    reg_values >/dev/null && fail "the uninstall left the Uninstall key"
    [ -e "$instdir/kestrovan-uninstall.exe" ] && fail "the uninstall left kestrovan-uninstall.exe"
    fail "the uninstall left a shortcut: $(find "$programs" "$desktop" -name 'Kestrovan.lnk' | tr '\n' ' ')"
  fi
}

# start_case: the shortcut folders (programs, desktop) and a prefix without what an earlier run
# of these cases left behind.
start_case() {
  programs="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  desktop="$WINEPREFIX/drive_c/users/Public/Desktop"
  kest_wine wine reg delete "$UNINSTALL_KEY" /f >/dev/null 2>&1
  rm -f "$programs/Kestrovan.lnk" "$desktop/Kestrovan.lnk"
}

case_setup() {
  local setup="$BUILD_DIR/kestrovan-setup.exe"
  [ -f "$setup" ] || fail "no installer $setup"
  local version
  version="$(sed -n 's/^project(Kestrovan VERSION \([0-9.]*\).*/\1/p' "$REPO/CMakeLists.txt")"
  local instdir="$WINEPREFIX/drive_c/Program Files/Kestrovan"
  local appdata
  appdata="$(unix_path "$(kest_wine wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")/Kestrovan"
  [ "$appdata" != /Kestrovan ] || fail "no %APPDATA% folder"

  # What an earlier run of this test left behind in the prefix goes first.
  start_case
  rm -rf "$instdir" "$appdata"

  # A player's records and songs from before: the installer and the uninstaller leave them alone.
  mkdir -p "$appdata/songs/Mein Lied"
  printf '[Main]\r\nKey="KESTROVAN"\r\n' >"$appdata/kest.ini"
  head -c 960 /dev/urandom >"$appdata/score.ini"
  printf '[Song]\r\nTitle=Mein Lied\r\n' >"$appdata/songs/Mein Lied/song.ini"
  head -c 700 /dev/urandom >"$appdata/songs/Mein Lied/kick.wav"
  local records
  records="$(cd "$appdata" && md5sum kest.ini score.ini songs/*/*)"

  kest_wine timeout "$INSTALL_DEADLINE" wine "$setup" /S || fail "the silent install failed"
  cmp -s "$instdir/kestrovan.exe" "$GAME_EXE" || fail "kestrovan.exe is not the built game"
  local file
  for file in SDL2.dll SDL2_mixer.dll readme.txt kestrovan-uninstall.exe kestrovan-files.txt; do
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
QuietUninstallString|REG_SZ|"C:\\Program Files\\Kestrovan\\kestrovan-uninstall.exe" /S
UninstallString|REG_SZ|"C:\\Program Files\\Kestrovan\\kestrovan-uninstall.exe"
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
  # are replaced (a picture the list of an older version names goes), the records stay.
  echo stale >"$instdir/image/old-version.bmp"
  { printf 'image\\old-version.bmp\r\n' | iconv -f UTF-8 -t UTF-16LE
    cat "$instdir/kestrovan-files.txt"; } >"$WORK/list" && cp "$WORK/list" "$instdir/kestrovan-files.txt"
  kest_wine wine reg delete "$UNINSTALL_KEY" /v DisplayVersion /f >/dev/null 2>&1
  # The files the game wrote beside itself (Wine lets it write to Program Files).
  names "$instdir" | grep -v -x -e image -e sound -e SDL2.dll -e SDL2_mixer.dll -e readme.txt \
    -e kestrovan.exe -e kestrovan-uninstall.exe -e kestrovan-files.txt >"$WORK/game-files"
  kest_wine timeout "$INSTALL_DEADLINE" wine "$setup" /S /DESKTOP || fail "installing again failed"
  [ ! -e "$instdir/image/old-version.bmp" ] || fail "installing again kept an old picture"
  cmp -s "$instdir/kestrovan.exe" "$GAME_EXE" || fail "installing again did not put the game in place"
  reg_values | grep -qxF "DisplayVersion|REG_SZ|$version" || fail "installing again did not write the key"
  [ -f "$desktop/Kestrovan.lnk" ] || fail "no desktop shortcut with /DESKTOP"
  while IFS= read -r file; do
    [ -f "$instdir/$file" ] || fail "installing again removed $file, which the game wrote"
  done <"$WORK/game-files"
  [ "$(cd "$appdata" && md5sum kest.ini score.ini songs/*/*)" = "$records" ] ||
    fail "installing changed the records or the songs"

  # The silent uninstall the key names.
  wait_uninstalled "$instdir"
  for file in kestrovan.exe SDL2.dll SDL2_mixer.dll readme.txt kestrovan-files.txt image sound; do
    [ ! -e "$instdir/$file" ] || fail "the uninstall left $file"
  done
  # What the game wrote beside itself stays, but for its lock, which holds nothing.
  [ "$(names "$instdir")" = "$(grep -v -x .kestrovan.lock "$WORK/game-files")" ] ||
    fail "the program folder holds \"$(names "$instdir" | tr '\n' ' ')\" after the uninstall"
  [ "$(cd "$appdata" && md5sum kest.ini score.ini songs/*/*)" = "$records" ] ||
    fail "the uninstall changed or removed the records in %APPDATA%\\Kestrovan"
}

# A folder shared with a player's own files: "image" with a picture of theirs and another
# program's uninstall.exe, in a folder outside Program Files whose name has spaces and non-ASCII
# letters. Install, install again (into the folder the key names) and uninstall leave those
# byte for byte; the uninstall removes every installed file and folder. The system's icacls is
# replaced by a probe that logs its command line (Wine's icacls is a stub that neither sets nor
# shows permissions), so the case reads the permissions asked for and makes icacls fail.
case_setup_shared() {
  local setup="$BUILD_DIR/kestrovan-setup.exe"
  [ -f "$setup" ] || fail "no installer $setup"
  [ -f "${KEST_ICACLS_PROBE:-}" ] || fail "no icacls probe (KEST_ICACLS_PROBE)"
  local winshared='C:\Spiele für Jürgen'
  local shared="$WINEPREFIX/drive_c/Spiele für Jürgen"
  # The prefix's icacls, put back at the end (a global: the trap runs outside this function).
  ICACLS="$WINEPREFIX/drive_c/windows/system32/icacls.exe"
  start_case
  rm -rf "$shared"
  mkdir -p "$shared/image"
  head -c 700 /dev/urandom >"$shared/image/own.bmp"
  head -c 3000 /dev/urandom >"$shared/uninstall.exe"
  local theirs
  theirs="$(cd "$shared" && md5sum uninstall.exe image/own.bmp)"
  # shellcheck disable=SC2317 # called by the checks below
  theirs_kept() {
    [ "$(cd "$shared" && md5sum uninstall.exe image/own.bmp 2>/dev/null)" = "$theirs" ] ||
      fail "$1 changed or removed the player's image/own.bmp or the other uninstall.exe"
    [ "$(cd "$shared" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./image ./image/own.bmp ./uninstall.exe " ] ||
      fail "after $1 the folder holds \"$(cd "$shared" && find . -mindepth 1 | sort | tr '\n' ' ')\""
  }

  cp "$ICACLS" "$WORK/icacls.exe" || fail "no icacls.exe in the prefix"
  trap 'cp "$WORK/icacls.exe" "$ICACLS"; cleanup' EXIT
  cp "$KEST_ICACLS_PROBE" "$ICACLS"
  # run_setup EXIT_CODE_OF_ICACLS [FOLDER]: runs the silent installer (into FOLDER) with the
  # probe as icacls. The installer reads /D= unquoted, to the end of its command line, as an
  # administrator types it; wine joins its arguments with spaces and quotes only those that hold
  # one, so the option goes as one argument per word.
  run_setup() {
    local code="$1"
    local -a into=()
    [ -n "${2:-}" ] && read -r -a into <<<"/D=$2"
    kest_wine env KEST_ICACLS_LOG="$(kest_wine_winpath "$WORK/icacls.log")" KEST_ICACLS_EXIT="$code" \
      WINEDLLOVERRIDES="$WINEDLLOVERRIDES;icacls.exe=n" timeout "$INSTALL_DEADLINE" wine "$setup" /S \
      "${into[@]}"
  }
  # The permissions of Program Files, on the folder itself, before any file is written.
  local icacls
  icacls="$(printf '"C:\\windows\\system32\\icacls.exe" "%s" %s\n' \
    "$winshared" '/setowner *S-1-5-32-544' \
    "$winshared" '/inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX')"

  # Install, then install again into the folder the key names (no /D).
  local run file into
  for run in install again; do
    into="$winshared"
    [ "$run" = again ] && into=""
    rm -f "$WORK/icacls.log"
    run_setup 0 "$into" || fail "the $run into a shared folder failed"
    [ "$(tr -d '\r' 2>/dev/null <"$WORK/icacls.log")" = "$icacls" ] ||
      fail "the $run ran icacls as \"$(cat "$WORK/icacls.log" 2>/dev/null)\", not as \"$icacls\""
    reg_values | grep -qxF "InstallLocation|REG_SZ|$winshared" ||
      fail "the $run did not register $winshared"
    listed "$shared" >"$WORK/listed" || fail "the $run left no list of its files"
    while IFS= read -r file; do
      [ -e "$shared/$file" ] || fail "the $run did not install $file, which its list names"
    done <"$WORK/listed"
    cmp -s "$shared/kestrovan.exe" "$GAME_EXE" || fail "the $run did not put the game in place"
    [ "$(cd "$shared" && md5sum uninstall.exe image/own.bmp)" = "$theirs" ] ||
      fail "the $run changed or removed the player's image/own.bmp or the other uninstall.exe"
  done
  for file in image/ kestrovan-uninstall.exe; do
    grep -qxF "$file" "$WORK/listed" || fail "the list lacks $file"
  done

  # The uninstall: every listed file and folder goes but the player's image folder (their
  # picture is in it), and nothing else.
  wait_uninstalled "$shared"
  theirs_kept "the uninstall"

  # When icacls fails nothing is installed and the folder is as before: the shared folder with
  # the player's files; a new folder, which goes again.
  local row winfolder folder
  while IFS='|' read -r row winfolder; do
    folder="$(unix_path "$winfolder")"
    [ -n "$folder" ] || fail "no Linux path for $winfolder"
    [ "$row" = "icacls fails, new" ] && rm -rf "$(dirname "$folder")"
    rm -f "$WORK/icacls.log"
    run_setup 5 "$winfolder"
    [ $? = 2 ] || fail "$row: the installer did not end with 2"
    ! reg_values >/dev/null || fail "$row: the installer wrote the Uninstall key"
    [ ! -e "$programs/Kestrovan.lnk" ] || fail "$row: the installer made the shortcut"
    [ ! -e "$folder/kestrovan.exe" ] || fail "$row: the game was installed"
    [ -s "$WORK/icacls.log" ] || fail "$row: icacls was not run"
    case "$row" in
      "icacls fails, shared") theirs_kept "$row" ;;
      "icacls fails, new") [ ! -e "$folder" ] || fail "$row: the folder it made was left" ;;
    esac
  done <<EOF
icacls fails, shared|$winshared
icacls fails, new|C:\\Neu für Jürgen\\Kestrovan
EOF
}

source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh" "$@"
