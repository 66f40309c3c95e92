#!/usr/bin/env bash
# make_zip.sh: packs the Windows build into one archive with a single top folder "kestrovan/"
# (the game as stage.sh lays it out).
#   make_zip.sh OUT.zip PROGRAM.exe CONTENT_DIR README DLL...
set -euo pipefail
source "$(dirname "$0")/stage.sh"
out="$1"
shift
stage="$(mktemp -d "${TMPDIR:-/tmp}/kest-zip.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
kest_stage_windows "$stage/kestrovan" "$@"
rm -f "$out.tmp"
(cd "$stage" && zip -q -r -X -9 "$out.tmp" kestrovan)
mv "$out.tmp" "$out"
