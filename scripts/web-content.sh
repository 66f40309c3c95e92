#!/usr/bin/env bash
# web-content.sh: the browser's copy of the game's content, made from the Linux build's:
#   web-content.sh SOURCE_DIR OUT_DIR
# makes
#   OUT_DIR/package/image/...   the pictures, byte for byte: all the page needs for the title
#   OUT_DIR/songs/SONG.pack     each song's folder under "sound" in one file (its charts byte for
#                               byte and its sounds), fetched after the start
# Every WAV sound is encoded as Ogg Vorbis (oggenc, quality 2: about a seventh of the bytes, the
# sound's own rate and channels) under its own name, so the game finds each sound where its chart
# says, and SDL_mixer, which tells the formats apart by their first bytes, decodes it into the
# same 16-bit samples as a WAV file. The desktop builds keep their WAV files.
#
# A pack: the line "KPACK1", the number of files on a line, one line "SIZE NAME" per file, then
# the files' bytes one after the other in that order. Names are plain file names.
set -euo pipefail
src="$(cd "$1" && pwd)"
out="$2"
command -v oggenc >/dev/null || { echo "web-content: oggenc is missing (Debian: vorbis-tools)" >&2; exit 1; }
rm -rf "$out.tmp"
mkdir -p "$out.tmp/package" "$out.tmp/songs" "$out.tmp/folders"
cp -RL "$src/image" "$out.tmp/package/image"
# Encoded on every core; -Q keeps oggenc quiet, a failure of any file fails the whole.
(cd "$src/sound" && find -L . -mindepth 1 -maxdepth 1 -type d -printf '%f\n') |
  while IFS= read -r song; do mkdir -p "$out.tmp/folders/$song"; done
(cd "$src/sound" && find -L . -mindepth 2 -maxdepth 2 -type f -name '*.wav' -printf '%P\0') |
  xargs -0 -r -P "$(nproc 2>/dev/null || echo 2)" -I{} \
    oggenc -Q -q 2 -o "$out.tmp/folders/{}" "$src/sound/{}"
for dir in "$src"/sound/*/; do
  song="$(basename "$dir")"
  find -L "$dir" -maxdepth 1 -type f ! -name '*.wav' -exec cp -L {} "$out.tmp/folders/$song/" \;
  names=()
  while IFS= read -r name; do
    [[ "$name" =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "web-content: unusable file name $song/$name" >&2; exit 1; }
    names+=("$name")
  done < <(cd "$out.tmp/folders/$song" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)
  {
    printf 'KPACK1\n%d\n' "${#names[@]}"
    for name in "${names[@]}"; do printf '%d %s\n' "$(stat -c %s "$out.tmp/folders/$song/$name")" "$name"; done
    for name in "${names[@]}"; do cat "$out.tmp/folders/$song/$name"; done
  } >"$out.tmp/songs/$song.pack"
done
rm -rf "$out.tmp/folders" "$out"
mv "$out.tmp" "$out"
