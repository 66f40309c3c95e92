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

# The two files the installer adds to the staged game: the uninstaller and the list of every
# installed file and folder.
uninstaller=kestrovan-uninstall.exe
list=kestrovan-files.txt
for name in "$uninstaller" "$list"; do
  [ ! -e "$game/$name" ] || { echo "make_setup: the game already holds $name" >&2; exit 1; }
done

# Every file and folder of the staged game, relative, with Windows separators: files in name
# order, folders deepest first (so each is empty when its turn to be removed comes).
(cd "$game" && find . -mindepth 1 -type f -printf '%P\n' | LC_ALL=C sort) >"$stage/files"
(cd "$game" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r) >"$stage/folders"
# The names go into NSIS strings and into the list the next installer trusts: no quotes, no "$",
# no drive or parent parts, no backslashes of their own.
if LC_ALL=C grep -n -e '["$`\\:]' -e '\.\.' -e '[[:cntrl:]]' "$stage/files" "$stage/folders"; then
  echo "make_setup: a staged name above cannot go into the installer" >&2; exit 1
fi
win() { sed 's|/|\\|g' "$1"; }

# The list, installed as kestrovan-files.txt: UTF-16LE lines "NAME" for a file and "NAME\" for a
# folder, in the order they are removed. An installer over this install reads it to remove
# exactly what this version put there, whatever the next version ships.
{
  win "$stage/files"
  printf '%s\n' "$uninstaller" "$list"
  win "$stage/folders" | sed 's|$|\\|'
} | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE >"$stage/$list"

# KEST_INSTALL_FILES writes each file anew (a file of the same name goes first, so what is
# installed is owned by the installer and has the folder's permissions, not those of a file
# that was there); KEST_UNINSTALL_FILES removes the files, then each folder only if empty.
files="$stage/files.nsh"
{
  echo "!define KEST_UNINSTALLER \"$uninstaller\""
  echo "!define KEST_FILE_LIST \"$list\""
  echo '!macro KEST_INSTALL_FILES'
  dir=.
  while IFS= read -r path; do
    parent="$(dirname "$path")"
    if [ "$parent" != "$dir" ]; then
      if [ "$parent" = . ]; then echo '  SetOutPath "$INSTDIR"'
      else echo "  SetOutPath \"\$INSTDIR\\${parent//\//\\}\""; fi
      dir="$parent"
    fi
    echo "  Delete \"\$INSTDIR\\${path//\//\\}\""
    echo "  File \"$game/$path\""
  done <"$stage/files"
  echo '  SetOutPath "$INSTDIR"'
  echo "  Delete \"\$INSTDIR\\$list\""
  echo "  File \"$stage/$list\""
  echo '!macroend'
  echo '!macro KEST_UNINSTALL_FILES'
  win "$stage/files" | sed 's|^|  Delete "$INSTDIR\\|; s|$|"|'
  echo "  Delete \"\$INSTDIR\\$list\""
  win "$stage/folders" | sed 's|^|  RMDir "$INSTDIR\\|; s|$|"|'
  echo '!macroend'
} >"$files"

rm -f "$out.tmp"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DCOPYRIGHT="$copyright" -DICON="$icon" \
  -DFILES="$files" -DOUTFILE="$out.tmp" "$here/setup.nsi"
mv "$out.tmp" "$out"
