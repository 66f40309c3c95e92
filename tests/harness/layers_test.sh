#!/usr/bin/env bash
# The layering check: the game's own rooms pass; a small tree with one climbing include fails
# naming the file and the line; a known climb that is gone fails too, so the list shrinks.
set -uo pipefail
CHECK="$1" SRC="$2"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CHECK" "$SRC" || fail "the game's rooms climb"

# A tree with every room, each file including only what the real rooms keep climbing.
for room in base platform chart records input play flow render app; do mkdir -p "$T/src/$room"; done
printf '#include "flow/flow.h"\n#include "play/play.h"\n#include "render/layout.h"\n' >"$T/src/input/input.cpp"
printf '#include "flow/flow.h"\n#include "chart/chart.h"\n' >"$T/src/play/play.cpp"
"$CHECK" "$T/src" >"$T/out" 2>&1 || { cat "$T/out"; fail "a tree with only the known climbs fails"; }

printf '#include <string>\n\n#include "app/app.h"\n' >"$T/src/chart/chart_file.cpp"
if "$CHECK" "$T/src" >"$T/out" 2>&1; then fail "a chart file including app passed"; fi
grep -q 'chart/chart_file.cpp:3 includes app/ from chart/' "$T/out" || { cat "$T/out"; fail "the climb is not named"; }

rm "$T/src/chart/chart_file.cpp" "$T/src/play/play.cpp"
if "$CHECK" "$T/src" >"$T/out" 2>&1; then fail "a known climb that is gone passed"; fi
grep -q 'play>flow no longer climbs' "$T/out" || { cat "$T/out"; fail "the gone climb is not named"; }
echo "ok: the layering check"
