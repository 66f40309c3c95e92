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
OTHER_RUN=run_windows
OTHER_NAME=Windows
# shellcheck source=../trace_compare.sh
source "$REPO/tests/trace_compare.sh"
