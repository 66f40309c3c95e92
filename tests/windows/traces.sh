#!/usr/bin/env bash
# traces.sh: the Linux and the Windows replay tools (the latter under Wine) print byte-identical
# traces (tests/trace_compare.sh says which).
#   traces.sh LINUX_REPLAY WINDOWS_REPLAY.exe
set -uo pipefail

LINUX_TOOL="$1"
WINDOWS_TOOL="$2"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../../scripts/wine.sh
source "$REPO/scripts/wine.sh"

kest_wine_prefix || { echo "FAIL: no Wine prefix" >&2; exit 1; }
run_windows() { kest_wine wine "$WINDOWS_TOOL" "$@"; }

# diagnose_windows NAME: what Wine knows of a failed case: the prefix's log, whether its
# server still runs, and the case run once more with Wine's error and module-loading channels on
# (its status, whether its trace matched the Linux one this time, the tail of Wine's messages).
diagnose_windows() {
  local name="$1" args=() status
  echo "  Wine prefix: $WINEPREFIX"
  show_file "Wine prefix log ($WINEPREFIX.log)" "$WINEPREFIX.log" 15
  if pgrep -x wineserver >/dev/null 2>&1; then echo "  a wineserver runs on this machine"; else echo "  no wineserver runs on this machine"; fi
  # The case's arguments were kept by same() for this.
  mapfile -t args <"$WORK/$name.args"
  program_folder "$WORK/$name.again-app" "$OTHER_CONTENT"
  WINEDEBUG=err+all,warn+module kest_wine wine "$WINDOWS_TOOL" "${args[@]}" --appdir "$WORK/$name.again-app" \
    >"$WORK/$name.again" 2>"$WORK/$name.again.err"
  status=$?
  if cmp -s "$WORK/$name.linux" "$WORK/$name.again"; then
    echo "  run again with WINEDEBUG=err+all,warn+module: exit status $status, the trace matched"
  else
    echo "  run again with WINEDEBUG=err+all,warn+module: exit status $status, the trace differed"
  fi
  show_file "Wine's messages in that run" "$WORK/$name.again.err" 30
}
OTHER_RUN=run_windows
OTHER_NAME=Windows
# The Windows build's own image/ and sound/, where the tool finds them beside itself.
OTHER_CONTENT="$(cd "$(dirname "$WINDOWS_TOOL")/../.." && pwd)"
OTHER_DIAG=diagnose_windows
# shellcheck source=../trace_compare.sh
source "$REPO/tests/trace_compare.sh"
