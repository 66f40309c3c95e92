#!/usr/bin/env bash
# run.sh: the browser build's tests, after scripts/build-web.sh:
#   1. the node replay tool against the Linux one, byte for byte (traces.sh)
#   2. the page end to end in headless Chromium (e2e.test.mjs, node's own test runner), with
#      puppeteer-core installed from the lock file (npm ci; it never downloads a browser)
#   3. the content on the wire: pictures first, the songs after the title (content.test.mjs)
#   4. the page on a phone, by fingers alone (touch.test.mjs)
#   5. the sound: voices of the browser's audio engine, press to heard, stalls, the mix against
#      the desktop's (kestrovan-desktop-mix, built here in the Linux build), memory, faults
#      (sound.test.mjs)
#   6. a player's songs: zips added through the page, played by keys and by touch, refused zips,
#      removal (songs.test.mjs)
#   7. the page's state machine on its own, under node (state.test.mjs)
#   run.sh [WEB_BUILD] [LINUX_RELEASE_BUILD]   (default build/web and build/release)
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/../.." && pwd)"
WEB="$(cd "${1:-$REPO/build/web}" && pwd)"
LINUX="$(cd "${2:-$REPO/build/release}" && pwd)"
FAILED=0

echo "web: traces of the node replay tool against the Linux one"
bash "$HERE/traces.sh" "$LINUX/tools/replay/kestrovan-replay" "$WEB/kestrovan-replay.js" || FAILED=1

# Installed again only when the lock file changed since the last install.
if ! cmp -s "$HERE/package-lock.json" "$HERE/node_modules/.package-lock.json.installed" 2>/dev/null; then
  echo "web: npm ci (puppeteer-core, no browser download)"
  (cd "$HERE" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) ||
    { echo "FAIL: npm ci in $HERE" >&2; exit 1; }
  cp "$HERE/package-lock.json" "$HERE/node_modules/.package-lock.json.installed"
fi

echo "web: the desktop's mix for the sound's comparison (kestrovan-desktop-mix)"
cmake --build "$LINUX" --target kestrovan-desktop-mix >/dev/null || FAILED=1

echo "web: the page in headless Chromium"
KEST_WEB_DIR="$WEB" KEST_REPLAY="$LINUX/tools/replay/kestrovan-replay" \
  KEST_CONTENT_DIR="$LINUX" KEST_DESKTOP_MIX="$LINUX/tests/web/kestrovan-desktop-mix" \
  PUPPETEER_SKIP_DOWNLOAD=1 \
  node --test --test-concurrency=1 --test-reporter=tap "$HERE/e2e.test.mjs" \
    "$HERE/content.test.mjs" "$HERE/touch.test.mjs" "$HERE/sound.test.mjs" "$HERE/songs.test.mjs" \
    "$HERE/state.test.mjs" || FAILED=1

[ "$FAILED" = 0 ] && echo "web: all tests passed"
exit "$FAILED"
