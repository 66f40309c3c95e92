#!/usr/bin/env bash
# The layering check: the game's own rooms pass; a small tree with one climbing include fails
# naming the file and the line, and so does a room that is in no layer.
set -uo pipefail
CHECK="$1" SRC="$2"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CHECK" "$SRC" || fail "the game's rooms climb"

# A tree with every room, each file including only rooms below it.
for room in base layout platform chart records flow input play menus scenes render app; do
  mkdir -p "$T/src/$room"
done
printf '#include "flow/flow.h"\n#include "layout/layout.h"\n' >"$T/src/input/input.cpp"
printf '#include "flow/flow.h"\n#include "chart/chart.h"\n' >"$T/src/play/play.cpp"
"$CHECK" "$T/src" >"$T/out" 2>&1 || { cat "$T/out"; fail "a tree that calls down fails"; }

# Two rooms that include each other: the lower one's include climbs.
printf '#include "menus/menus.h"\n' >"$T/src/play/play.h"
if "$CHECK" "$T/src" >"$T/out" 2>&1; then fail "play including menus passed"; fi
grep -q 'play/play.h:1 includes menus/ from play/' "$T/out" || { cat "$T/out"; fail "the climb is not named"; }
rm "$T/src/play/play.h"

printf '#include <string>\n\n#include "app/app.h"\n' >"$T/src/chart/chart_file.cpp"
if "$CHECK" "$T/src" >"$T/out" 2>&1; then fail "a chart file including app passed"; fi
grep -q 'chart/chart_file.cpp:3 includes app/ from chart/' "$T/out" || { cat "$T/out"; fail "the climb is not named"; }
rm "$T/src/chart/chart_file.cpp"

mkdir "$T/src/extras"
if "$CHECK" "$T/src" >"$T/out" 2>&1; then fail "a room in no layer passed"; fi
grep -q 'src/extras/ is in no layer' "$T/out" || { cat "$T/out"; fail "the unknown room is not named"; }
echo "ok: the layering check"
