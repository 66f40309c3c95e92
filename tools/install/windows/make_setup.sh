#!/usr/bin/env bash
# make_setup.sh: the Windows installer (setup.nsi, built with makensis) of the game as stage.sh
# lays it out.
#   make_setup.sh OUT.exe ICON.ico VERSION COPYRIGHT PROGRAM.exe CONTENT_DIR README DLL...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../stage.sh"
out="$1" icon="$2" version="$3" copyright="$4"
shift 4
command -v makensis >/dev/null || { echo "make_setup: makensis is not installed (nsis)" >&2; exit 1; }
stage="$(mktemp -d "${TMPDIR:-/tmp}/kest-setup.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
game="$stage/kestrovan"
kest_stage_windows "$game" "$@"

# The installer installs and the uninstaller removes the same list: every file and folder at
# the top of the staged game.
files="$stage/files.nsh"
{
  echo '!macro KEST_INSTALL_FILES'
  for path in "$game"/*; do
    if [ -d "$path" ]; then echo "  File /r \"$path\""; else echo "  File \"$path\""; fi
  done
  echo '!macroend'
  echo '!macro KEST_UNINSTALL_FILES'
  for path in "$game"/*; do
    name="$(basename "$path")"
    if [ -d "$path" ]; then echo "  RMDir /r \"\$INSTDIR\\$name\""; else echo "  Delete \"\$INSTDIR\\$name\""; fi
  done
  echo '!macroend'
} >"$files"

rm -f "$out.tmp"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DCOPYRIGHT="$copyright" -DICON="$icon" \
  -DFILES="$files" -DOUTFILE="$out.tmp" "$here/setup.nsi"
mv "$out.tmp" "$out"
