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
for target in chart_reader settings_reader score_reader sound_loader; do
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
