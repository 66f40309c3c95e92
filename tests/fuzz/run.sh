#!/usr/bin/env bash
# run.sh BUILD_DIR CONTENT_DIR SECONDS: runs every fuzz target for SECONDS from a seed corpus of
# real files (the generated charts, sounds and pictures, a settings file, score files) plus the
# regression cases kept beside this script. Exits non-zero when a target finds a crash.
set -euo pipefail
build="$1"
content="$2"
seconds="${3:-20}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/kest-fuzz-XXXXXX)"
trap 'rm -rf "$work"' EXIT

seed() {  # seed TARGET FILE...: copies the files into the target's seed folder
  local target="$1"; shift
  mkdir -p "$work/$target"
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$work/$target/" || true; done
}
mapfile -t charts < <(ls -S "$content"/sound/*/*.kvn 2>/dev/null | tail -n 4)
seed chart_reader "${charts[@]}"
mapfile -t wavs < <(ls -S "$content"/sound/*/*.wav 2>/dev/null | tail -n 3)
seed sound_loader "${wavs[@]}" "$content/image/font.bmp"
mkdir -p "$work/settings_reader" "$work/score_reader"
printf '[Main]\nKey="KESTROVAN"\n[KeyConfig]\n0=44\n1=45\n2=42\n3=57\n4=1\n5=2\n' \
  >"$work/settings_reader/kest.ini"
head -c 960 /dev/zero >"$work/score_reader/zero960"
head -c 45 /dev/urandom >"$work/score_reader/short45" 2>/dev/null || true
# Two small songs: format 1 (a conductor with tempo, meter and name; a lane track in running
# status with a chord, a program change and the sustain pedal) and format 0.
mkdir -p "$work/midi_reader"
printf 'MThd\0\0\0\6\0\1\0\2\0\140MTrk\0\0\0\43\0\377\3\4Song\0\377\121\3\7\241\40\0\377\130\4\3\2\30\10\201\100\377\121\3\6\32\200\0\377\57\0MTrk\0\0\0\62\0\377\3\13lane middle\0\300\5\0\260\100\177\0\220\74\144\0\100\144\140\74\0\0\100\0\0\260\100\0\0\231\44\170\30\44\0\0\377\57\0' \
  >"$work/midi_reader/format1.mid"
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\24\0\220\74\100\203\140\74\0\0\76\100\203\140\200\76\0\0\377\57\0' \
  >"$work/midi_reader/format0.mid"
targets=(chart_reader settings_reader score_reader sound_loader)
[ -x "$build/fuzz_midi_reader" ] && targets+=(midi_reader)
for target in "${targets[@]}"; do
  if [ -d "$here/regressions/$target" ]; then cp "$here/regressions/$target"/* "$work/$target/" 2>/dev/null || true; fi
  echo "== fuzz_$target for ${seconds}s"
  (cd "$work" && "$build/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
     -max_len=262144 -print_final_stats=1 "$work/$target" 2>&1 | grep -E 'stat::number_of_executed_units|Done|ERROR|SUMMARY' || true)
  if ls "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "fuzz_$target found a failing input:" >&2
    ls "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* 2>/dev/null >&2
    mkdir -p "$build/findings" && cp "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* "$build/findings/" 2>/dev/null || true
    exit 1
  fi
done
echo "fuzzing: no failures"
