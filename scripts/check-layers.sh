#!/usr/bin/env bash
# check-layers.sh [SRC]: the rooms of src/ include only rooms below them. The layers, bottom up:
#
#   base -> platform -> chart -> records -> input -> play -> flow -> render -> app
#
# A room may include its own headers and any room to its left; an include of a room to its
# right climbs, and fails the check, naming the file and the line. CLIMBS lists the climbs the
# code still has, each to be removed; the check also fails when one of them is gone, so the list
# only ever shrinks. Plain bash and awk: it runs on a machine with nothing else installed.
set -euo pipefail
SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
LAYERS="base platform chart records input play flow render app"
# Still to be removed: the menus live in input (they start transitions, rewind the play clock and
# place their taps by the screens' layout), and play starts the transition out of a chart.
CLIMBS="input>flow input>play input>render play>flow"

found="$(
  cd "$SRC"
  for room in $LAYERS; do
    [ -d "$room" ] || { echo "missing-room $room"; continue; }
    { grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$room" --include='*.h' \
      --include='*.cpp' || true; } | sed -E 's/#[[:space:]]*include[[:space:]]+"([a-z_]+)\/$/\1/; s/:[[:space:]]+/:/'
  done
)"
echo "$found" | awk -v layers="$LAYERS" -v climbs="$CLIMBS" '
  BEGIN {
    n = split(layers, order, " ")
    for (i = 1; i <= n; i++) rank[order[i]] = i
    m = split(climbs, allowed, " ")
    for (i = 1; i <= m; i++) known[allowed[i]] = 0
    bad = 0
  }
  $1 == "missing-room" { print "layers: no room " $2 " under src/"; bad = 1; next }
  {
    # FILE:LINE:ROOM, where FILE starts with the including room.
    split($0, part, ":")
    file = part[1]; line = part[2]; to = part[3]
    split(file, path, "/"); from = path[1]
    if (!(to in rank) || from == to) next
    if (rank[to] > rank[from]) {
      pair = from ">" to
      if (pair in known) { known[pair]++; next }
      print "layers: " file ":" line " includes " to "/ from " from "/, which lies below it"
      bad = 1
    }
  }
  END {
    for (pair in known) if (known[pair] == 0) {
      print "layers: " pair " no longer climbs: take it off CLIMBS in check-layers.sh"
      bad = 1
    }
    if (!bad) print "ok: every room of src/ includes only rooms below it (" m " known climbs left)"
    exit bad
  }'
