#!/usr/bin/env bash
# make_zip.sh: packs the Windows build into one archive with a single top folder "kestrovan/":
# the program, the DLLs it needs, the pictures and sounds (the bytes themselves, never links)
# and readme.txt with Windows line ends.
#   make_zip.sh OUT.zip PROGRAM.exe CONTENT_DIR README DLL...
set -euo pipefail
out="$1" program="$2" content="$3" readme="$4"
shift 4
stage="$(mktemp -d "${TMPDIR:-/tmp}/kest-zip.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
top="$stage/kestrovan"
mkdir -p "$top"
cp "$program" "$@" "$top/"
cp -RL "$content/image" "$content/sound" "$top/"
sed 's/$/\r/' "$readme" >"$top/readme.txt"
rm -f "$out.tmp"
(cd "$stage" && zip -q -r -X -9 "$out.tmp" kestrovan)
mv "$out.tmp" "$out"
