#!/usr/bin/env bash
# traces.sh: the Linux replay tool and the browser build's replay tool under node print
# byte-identical traces (tests/trace_compare.sh says which).
#   traces.sh LINUX_REPLAY kestrovan-replay.js
set -uo pipefail

LINUX_TOOL="$1"
NODE_TOOL="$2"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

[ -f "$NODE_TOOL" ] || { echo "FAIL: no node replay tool at $NODE_TOOL" >&2; exit 1; }
run_node() { node "$NODE_TOOL" "$@"; }
OTHER_RUN=run_node
OTHER_NAME=node
# The browser build's own image/ and sound/, beside the tool.
OTHER_CONTENT="$(cd "$(dirname "$NODE_TOOL")" && pwd)"
# shellcheck source=../trace_compare.sh
source "$REPO/tests/trace_compare.sh"
