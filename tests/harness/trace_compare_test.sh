#!/usr/bin/env bash
# trace_compare_test.sh: a failing comparison says why. Stand-in tools play the two systems:
# each prints a trace named after its arguments; the "other" one fails in the ways listed below,
# and the comparison's output must name the statuses, the other tool's standard error, the
# tails of both traces and the diagnostics hook's words.
#   trace_compare_test.sh tests/trace_compare.sh
set -uo pipefail
COMPARE="$1"
WORK="$(mktemp -d /tmp/kest-compare-test.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

# The Linux stand-in, beside its content folders: 20 built-in charts, a trace of a few lines for
# any arguments (--appdir and its folder left out, as they differ between the two systems).
mkdir -p "$WORK/image" "$WORK/sound" "$WORK/example-songs/Song"
touch "$WORK/example-songs/Song/song.ini"  # the example song folder the song cases play
cat >"$WORK/linux-tool" <<'TOOL'
#!/usr/bin/env bash
args="$*"
appdir="${args##* --appdir }"
[ -d "$appdir/image" ] && [ -d "$appdir/sound" ] && echo "$appdir" >>"$(dirname "$0")/appdirs"
args="${args%% --appdir *}"
set -- $args
case " $args " in *" --builtin "*) id="${args##*--builtin }"; id="${id%% *}"; [ "$id" -lt 20 ] || exit 2 ;; esac
for f in 1 2 3; do echo "F=$f args=$*"; done
TOOL
chmod +x "$WORK/linux-tool"

FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# check CASE EXPECTED...: runs the comparison with the other tool misbehaving as CASE says
# (only for chart 8's autoplay) and looks for each EXPECTED text in what it printed.
check() {
  local case="$1" out status
  shift
  out="$(
    MISBEHAVE="$case" LINUX_TOOL="$WORK/linux-tool" OTHER_NAME=Other bash -c '
      other_run() {
        local args="$*"
        if [ "${args%% --appdir *}" = "--builtin 8 --autoplay" ]; then
          case "$MISBEHAVE" in
            error-exit)
              "$LINUX_TOOL" "$@"; echo "ERROR 53 LoadBMS"; echo "cannot open x.kvn" >&2
              echo "2026-12-17    23:31:00      ErrorNo.53 Cannot read x.kvn @LoadBMS" >"${args##* --appdir }/error.txt"
              return 1 ;;
            no-start) echo "wine: could not load the program" >&2; return 1 ;;
            crash) echo "F=1 args=${args%% --appdir *}"; return 5 ;;
            differs) "$LINUX_TOOL" "$@" | sed "2s/.*/F=2 changed/" ;;
          esac
        else
          "$LINUX_TOOL" "$@"
        fi
      }
      diag() { echo "  diagnostics for $1: $(head -n 1 "$WORK/$1.args")"; }
      OTHER_RUN=other_run OTHER_DIAG=diag
      source "$1"' _ "$COMPARE" 2>&1
  )"
  status=$?
  [ "$status" = 1 ] || fail "$case: the comparison ended with $status, not 1"
  local want
  for want in "$@"; do
    grep -qF -- "$want" <<<"$out" || fail "$case: no \"$want\" in:"$'\n'"$out"
  done
}

check error-exit "FAIL autoplay-8: exit status 0 on Linux, 1 on Other" \
  "Other: exit status 1, the game's error exit (ERROR 53 LoadBMS)" "ErrorNo.53 Cannot read x.kvn" \
  "cannot open x.kvn" "F=3 args=--builtin 8 --autoplay" "diagnostics for autoplay-8: --builtin"
check no-start "status 1 without the tool's ERROR line" "wine: could not load the program" \
  "Other trace: (empty)"
check crash "Other: exit status 5, an access violation under Windows"
check differs "FAIL autoplay-8: the traces differ" "> F=2 changed" \
  "Linux: exit status 0, a normal end"

# And a clean run says so; every run of either tool had a program folder of its own with the
# content in it.
rm -f "$WORK/appdirs"
out="$(LINUX_TOOL="$WORK/linux-tool" OTHER_NAME=Other bash -c '
  same_tool() { "$LINUX_TOOL" "$@"; }
  OTHER_RUN=same_tool; source "$1"' _ "$COMPARE" 2>&1)" || fail "a clean run failed: $out"
grep -q "ok: the traces are byte-identical" <<<"$out" || fail "a clean run did not say ok: $out"
runs="$(grep -c . "$WORK/appdirs")"
[ "$runs" -gt 40 ] || fail "only $runs runs had a program folder with the content"
[ "$(sort -u "$WORK/appdirs" | wc -l)" = "$runs" ] || fail "program folders were shared between runs"

[ "$FAILURES" = 0 ] && echo "ok: the comparison's failures say why"
exit $((FAILURES > 0))
