#!/usr/bin/env bash
# check-layers.sh [SRC]: the rooms of src/ include only rooms below them. The layers, bottom up:
#
#   base -> layout -> platform -> chart -> records -> flow -> input -> play -> menus -> scenes
#        -> render -> app
#
# A room may include its own headers and any room to its left; an include of a room to its
# right climbs, and fails the check, naming the file and the line. Plain bash and awk: it runs on
# a machine with nothing else installed.
set -euo pipefail
SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
LAYERS="base layout platform chart records flow input play menus scenes render app"

found="$(
  cd "$SRC"
  for dir in */; do
    case " $LAYERS " in *" ${dir%/} "*) ;; *) echo "unknown-room ${dir%/}" ;; esac
  done
  for room in $LAYERS; do
    [ -d "$room" ] || { echo "missing-room $room"; continue; }
    { grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$room" --include='*.h' \
      --include='*.cpp' || true; } | sed -E 's/#[[:space:]]*include[[:space:]]+"([a-z_]+)\/$/\1/; s/:[[:space:]]+/:/'
  done
)"
echo "$found" | awk -v layers="$LAYERS" '
  BEGIN {
    n = split(layers, order, " ")
    for (i = 1; i <= n; i++) rank[order[i]] = i
    bad = 0
  }
  $1 == "missing-room" { print "layers: no room " $2 " under src/"; bad = 1; next }
  $1 == "unknown-room" { print "layers: src/" $2 "/ is in no layer: add it to LAYERS"; bad = 1; next }
  {
    # FILE:LINE:ROOM, where FILE starts with the including room.
    split($0, part, ":")
    file = part[1]; line = part[2]; to = part[3]
    split(file, path, "/"); from = path[1]
    if (!(to in rank) || from == to) next
    if (rank[to] > rank[from]) {
      print "layers: " file ":" line " includes " to "/ from " from "/, which lies below it"
      bad = 1
    }
  }
  END {
    if (!bad) print "ok: every room of src/ includes only rooms below it"
    exit bad
  }'
