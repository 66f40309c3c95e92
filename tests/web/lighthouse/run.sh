#!/usr/bin/env bash
# run.sh: Lighthouse's mobile audit of the browser build (audit.mjs), with Lighthouse installed from
# this folder's lock file (npm ci; it downloads no browser: Debian's Chromium runs the audit).
#   tests/web/lighthouse/run.sh [WEB_BUILD] [RUNS]   (default build/web, 3 runs; medians printed)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/../../.." && pwd)"
WEB="$(cd "${1:-$REPO/build/web}" && pwd)"
if ! cmp -s "$HERE/package-lock.json" "$HERE/node_modules/.package-lock.json.installed" 2>/dev/null; then
  (cd "$HERE" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$HERE/package-lock.json" "$HERE/node_modules/.package-lock.json.installed"
fi
cd "$HERE"
CHROME_PATH="${KEST_CHROMIUM:-/usr/bin/chromium}" node audit.mjs "$WEB" "${2:-3}"
