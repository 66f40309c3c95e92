#!/usr/bin/env bash
# import_shot.sh [BUILD_DIR]: the MIDI import's walk-through picture for docs/songs.md: the
# importer's test song written as a MIDI file, imported with the chart tool into a songs folder,
# and the song list showing it, rendered by the replay tool and enlarged x3 as
# docs/shot-imported.png. BUILD_DIR (default build/release) needs the tests and the importer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
cmake --build "$build" --target kest_midi_fixture kestrovan-chart kestrovan-replay kestrovan-docs \
  content >/dev/null
work="$(mktemp -d /tmp/kest-import-shot-XXXXXX)"
trap 'rm -rf "$work"' EXIT
ln -s "$build/image" "$work/image"
ln -s "$build/sound" "$work/sound"

"$build/tests/midi/kest_midi_fixture" "$work/lanterns.mid"
"$build/tools/chart/kestrovan-chart" import "$work/lanterns.mid" --out "$work/songs/Lantern Steps" \
  --artist "Test Band" --soundfont /usr/share/sounds/sf2/TimGM6mb.sf2

# To the list (Space), then End: the last song, the player's own after the built-in ones.
cat >"$work/walk.txt" <<'SCRIPT'
30 key 57 down
32 key 57 up
180 key 207 down
182 key 207 up
SCRIPT
"$build/tools/replay/kestrovan-replay" --appdir "$work" --from-title --input "$work/walk.txt" \
  --max-frames 300 --shot 290:"$work/list.bmp" >/dev/null
"$build/tools/docs/kestrovan-docs" --crop "$work/list.bmp" 0 0 120 160 3 "$root/docs/shot-imported.png"
echo "wrote docs/shot-imported.png"
