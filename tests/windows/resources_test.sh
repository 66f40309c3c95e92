#!/usr/bin/env bash
# resources_test.sh: the resources of the Windows programs, read from the built files with
# wrestool (icoutils): the version block carries the project's version, name, publisher and
# copyright; the manifest asks for the player's rights, per-monitor DPI awareness, Windows 10
# and 11 and long paths; the game's first icon holds the picture at 16, 32, 48 and 256 pixels.
#   resources_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$2"
WORK="$(mktemp -d /tmp/kest-resources.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in wrestool icotool iconv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
VERSION="$(sed -n 's/^project(Kestrovan VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")"
COPYRIGHT="$(sed -n 's/^Copyright: //p' "$SOURCE_DIR/scripts/package-deb.sh")"
if [ -z "$VERSION" ] || [ -z "$COPYRIGHT" ]; then echo "FAIL: no version or copyright found" >&2; exit 1; fi

# version_value KEY: the string KEY of the version block in $WORK/version. The block is UTF-16
# text; each key is preceded by its length words and followed by its value, NUL-separated.
version_value() {
  iconv -c -f UTF-16LE -t UTF-8 "$WORK/version" | tr '\0' '\n' |
    awk -v key="$1" 'found && $0 != "" { print; exit } substr($0, length($0) - length(key) + 1) == key { found = 1 }'
}

# check_version FILE DESCRIPTION
check_version() {
  local file="$1" name key expected actual
  name="$(basename "$file")"
  wrestool -x --raw -t 16 "$file" >"$WORK/version" 2>/dev/null
  [ "$(wrestool -l -t 16 "$file" | wc -l)" = 1 ] || fail "$name: not exactly one version block"
  while IFS='|' read -r key expected; do
    actual="$(version_value "$key")"
    [ "$actual" = "$expected" ] || fail "$name: $key is \"$actual\", expected \"$expected\""
  done <<EOF2
FileVersion|$VERSION
ProductVersion|$VERSION
ProductName|Kestrovan
FileDescription|$2
CompanyName|The Kestrovan developers
LegalCopyright|Copyright $COPYRIGHT
EOF2
}

check_manifest() {
  local file="$1" name pattern manifest="$WORK/manifest.xml"
  name="$(basename "$file")"
  wrestool -x --raw -t 24 -n 1 "$file" >"$manifest" 2>/dev/null
  [ -s "$manifest" ] || { fail "$name: no manifest"; return; }
  for pattern in \
    '<requestedExecutionLevel level="asInvoker"' \
    '<dpiAware [^>]*>true/pm</dpiAware>' \
    '<dpiAwareness [^>]*>PerMonitorV2, PerMonitor</dpiAwareness>' \
    '<longPathAware [^>]*>true</longPathAware>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
    grep -q -- "$pattern" "$manifest" || fail "$name: the manifest lacks $pattern"
  done
  [ "$(wrestool -l -t 24 "$file" | wc -l)" = 1 ] || fail "$name: more than one manifest"
}

check_icon() {
  local file="$1" name sizes first
  name="$(basename "$file")"
  # The first icon group is the one Explorer shows and SDL gives the window.
  first="$(wrestool -l -t 14 "$file" | head -n 1 | sed -n 's/.*--name=\([^ ]*\).*/\1/p')"
  [ -n "$first" ] || { fail "$name: no icon"; return; }
  wrestool -x -t 14 -n "$first" "$file" >"$WORK/icon.ico" 2>/dev/null
  sizes="$(icotool -l "$WORK/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32.*/\1x\2/p' | sort -n | tr '\n' ' ')"
  [ "$sizes" = "16x16 32x32 48x48 256x256 " ] ||
    fail "$name: the icon holds \"$sizes\", expected 32-bit pictures of 16, 32, 48 and 256 pixels"
  # The 32-pixel picture is the Linux icon's, pixel for pixel: a bitmap with rows from the
  # bottom up, each pixel as blue, green, red, alpha (transparent pixels all zero).
  [ "$(icon_pixels "$WORK/icon.ico" 32)" = "$(xpm_pixels "$SOURCE_DIR/tools/install/kestrovan.xpm")" ] ||
    fail "$name: the 32-pixel icon is not the picture of kestrovan.xpm"
}

# icon_pixels ICO SIZE: the colour bytes of the icon's SIZE x SIZE bitmap, as decimal numbers
# one a line, in the order stored.
icon_pixels() {
  od -An -tu1 -v "$1" | tr -s ' ' '\n' | grep . | awk -v size="$2" '
    { b[NR - 1] = $1 }
    function le32(at) { return b[at] + 256 * (b[at + 1] + 256 * (b[at + 2] + 256 * b[at + 3])) }
    END {
      count = b[4] + 256 * b[5]
      for (i = 0; i < count; ++i) {
        entry = 6 + 16 * i
        if (b[entry] != size) continue
        start = le32(entry + 12) + le32(le32(entry + 12))  # past the bitmap header
        for (j = 0; j < size * size * 4; ++j) print b[start + j]
      }
    }'
}

# xpm_pixels XPM: what icon_pixels should print for the XPM picture.
xpm_pixels() {
  grep -o '"[^"]*"' "$1" | tr -d '"' | awk '
    NR == 1 { split($0, h, " "); width = h[1]; height = h[2]; colours = h[3]; next }
    NR <= 1 + colours {
      key = substr($0, 1, 1); value = substr($0, 5)
      if (value == "None") pixel[key] = "0 0 0 0"
      else pixel[key] = sprintf("%d %d %d 255", hex(substr(value, 6, 2)), hex(substr(value, 4, 2)), hex(substr(value, 2, 2)))
      next
    }
    { row[NR - 1 - colours] = $0 }
    function hex(text,   n, i) {
      n = 0
      for (i = 1; i <= 2; ++i) n = n * 16 + index("0123456789ABCDEF", toupper(substr(text, i, 1))) - 1
      return n
    }
    END {
      for (y = height; y >= 1; --y)
        for (x = 1; x <= width; ++x) {
          split(pixel[substr(row[y], x, 1)], p, " ")
          for (k = 1; k <= 4; ++k) print p[k]
        }
    }'
}

# The programs, what Explorer names them, and whether they carry the game's icon.
while IFS='|' read -r file description icon; do
  [ -f "$BUILD_DIR/$file" ] || { fail "no $file"; continue; }
  check_version "$BUILD_DIR/$file" "$description"
  case "$file" in *setup.exe) ;; *) check_manifest "$BUILD_DIR/$file" ;; esac
  [ "$icon" = icon ] && check_icon "$BUILD_DIR/$file"
done <<EOF
kestrovan.exe|Kestrovan, a keysound rhythm game|icon
tools/replay/kestrovan-replay.exe|Kestrovan replay tool|
tools/chart/kestrovan-chart.exe|Kestrovan chart tool|
kestrovan-setup.exe|Kestrovan setup|icon
EOF

[ "$failures" = 0 ] || exit 1
echo "ok: resources of the Windows programs"
