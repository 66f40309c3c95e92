#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR]: renders the README's screenshots with the replay tool (the game's
# real code on the headless backend) and writes them as PNG, enlarged x3, under docs/.
# BUILD_DIR defaults to build/release (./run or ./test make it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
replay="$build/tools/replay/kestrovan-replay"
docs="$build/tools/docs/kestrovan-docs"
cmake --build "$build" --target kestrovan-replay kestrovan-docs >/dev/null
work="$(mktemp -d /tmp/kest-shots-XXXXXX)"
trap 'rm -rf "$work"' EXIT
ln -s "$build/image" "$work/image"
ln -s "$build/sound" "$work/sound"

# Some records first, so the list shows stars and scores: perfect plays of three charts and a
# failed one.
for id in 6 8 14; do "$replay" --appdir "$work" --builtin "$id" --autoplay >/dev/null; done
"$replay" --appdir "$work" --builtin 10 --max-frames 100000 >/dev/null

cat >"$work/walk.txt" <<'SCRIPT'
# FRAME key CODE down|up (57 Space, 208 Down, 1 Escape): to the list, down to row 3, back to
# the title, down to HISCORE, into the viewer, down to row 3.
30 key 57 down
32 key 57 up
80 key 208 down
82 key 208 up
100 key 208 down
102 key 208 up
120 key 208 down
122 key 208 up
180 key 1 down
182 key 1 up
235 key 208 down
237 key 208 up
260 key 57 down
262 key 57 up
310 key 208 down
312 key 208 up
330 key 208 down
332 key 208 up
350 key 208 down
352 key 208 up
SCRIPT
"$replay" --appdir "$work" --from-title --input "$work/walk.txt" --max-frames 420 \
  --shot 25:"$work/title.bmp" --shot 175:"$work/select.bmp" --shot 415:"$work/hiscore.bmp" >/dev/null
"$replay" --appdir "$work" --builtin 26 --autoplay --max-frames 2400 \
  --shot 2390:"$work/play.bmp" >/dev/null

for shot in title select play hiscore; do
  "$docs" --crop "$work/$shot.bmp" 0 0 120 160 3 "$root/docs/shot-$shot.png"
done
echo "wrote docs/shot-{title,select,play,hiscore}.png"
