#!/usr/bin/env bash
# install_e2e.sh: the installed game is a portable folder. `cmake --install` makes "kestrovan"
# under a fresh prefix with the program, its own copies of image/ and sound/, the desktop entry
# and the icon; the folder is moved elsewhere, started there, closed like a player closes it, and
# its settings and scores are found in the moved folder.
#   install_e2e.sh GAME_BINARY BUILD_DIR install
# The case runs on the helpers of kestrovan_e2e.sh (private Xvfb, runs, deadlines, clean-up).

case_install() {
  local prefix="$WORK/prefix"
  cmake --install "$BUILD_DIR" --prefix "$prefix" >"$WORK/install.log" 2>&1 || {
    cat "$WORK/install.log" >&2
    fail "cmake --install failed"
  }
  local installed="$prefix/kestrovan" part
  [ -f "$installed/kestrovan" ] && [ -x "$installed/kestrovan" ] || fail "no program in $installed"
  for part in image sound; do
    # Links to the build's content would break once the build folder is gone.
    [ -d "$installed/$part" ] && [ ! -L "$installed/$part" ] ||
      fail "$part/ is not a folder of its own"
    [ -z "$(find "$installed/$part" -type l)" ] || fail "$part/ holds links"
    diff -r "$BUILD_DIR/$part/" "$installed/$part" >"$WORK/diff.log" 2>&1 || {
      head -n 20 "$WORK/diff.log" >&2
      fail "$part/ is not the built content"
    }
  done
  grep -q '^\[Desktop Entry\]' "$installed/kestrovan.desktop" || fail "no desktop entry"
  head -n1 "$installed/kestrovan.xpm" | grep -q 'XPM' || fail "no icon"

  start_x
  # Moved the way a player moves a folder, into a path with a blank in it.
  local moved="$WORK/elsewhere/My Games/kestrovan"
  mkdir -p "$(dirname "$moved")"
  mv "$installed" "$moved" || fail "could not move the installed folder"
  start_game "$moved" main
  wait_game_window
  close_window
  expect_exit main 0
  expect_saved_files "$moved"
  [ -z "$(ls -A "$prefix")" ] || fail "the game wrote into the folder it was installed in"
}

source "$(dirname "${BASH_SOURCE[0]}")/kestrovan_e2e.sh" "$@"
