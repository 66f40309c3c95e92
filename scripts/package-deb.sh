#!/usr/bin/env bash
# package-deb.sh: the Debian package of the game, build/deb/kestrovan_<version>_amd64.deb, from
# the release build (brought up to date first):
#   /usr/lib/games/kestrovan/   the program with its pictures and sounds
#   /usr/games/kestrovan        the command that starts it
#   /usr/share/applications/    the desktop entry; the icon in the hicolor theme
#   /usr/share/doc/kestrovan/   copyright and changelog
# Installed there the program folder is read-only for players: the game keeps their settings
# and scores in ~/.local/share/kestrovan (or $XDG_DATA_HOME/kestrovan).
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ensure_packages "${BASE_PACKAGES[@]}" dpkg-dev
build_release -DKEST_TESTS=OFF
cmake --build "$KEST_ROOT/build/release" -j"$KEST_JOBS" --target kestrovan kestrovan-icon >/dev/null

VERSION="$(sed -n 's/^project(Kestrovan VERSION \([0-9.]*\).*/\1/p' "$KEST_ROOT/CMakeLists.txt")"
[ -n "$VERSION" ] || { echo "package-deb: no version in CMakeLists.txt" >&2; exit 1; }
RELEASE="$KEST_ROOT/build/release"
OUT="$KEST_ROOT/build/deb"
ROOT="$OUT/root"
rm -rf "$ROOT"
mkdir -p "$ROOT/DEBIAN" "$ROOT/usr/lib/games/kestrovan" "$ROOT/usr/games" \
  "$ROOT/usr/share/applications" "$ROOT/usr/share/icons/hicolor/32x32/apps" \
  "$ROOT/usr/share/doc/kestrovan" "$ROOT/usr/share/man/man6"

# The program, stripped as Debian ships programs, and its content (the bytes, not links).
install -m 0755 "$RELEASE/kestrovan" "$ROOT/usr/lib/games/kestrovan/kestrovan"
strip --remove-section=.comment --remove-section=.note --strip-unneeded \
  "$ROOT/usr/lib/games/kestrovan/kestrovan"
cp -RL "$RELEASE/image" "$RELEASE/sound" "$ROOT/usr/lib/games/kestrovan/"
# The command is a link: the game finds its folder from the real path of its program.
ln -s ../lib/games/kestrovan/kestrovan "$ROOT/usr/games/kestrovan"

cat >"$ROOT/usr/share/applications/kestrovan.desktop" <<'DESKTOP'
[Desktop Entry]
Type=Application
Name=Kestrovan
Comment=A small keysound rhythm game
Exec=/usr/games/kestrovan
Icon=kestrovan
Terminal=false
Categories=Game;ArcadeGame;
DESKTOP
"$RELEASE/tools/install/kestrovan-icon" "$KEST_ROOT/tools/install/kestrovan.xpm" \
  "$ROOT/usr/share/icons/hicolor/32x32/apps/kestrovan.png"

cat >"$ROOT/usr/share/doc/kestrovan/copyright" <<'COPYRIGHT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kestrovan

Files: *
Copyright: 2026 The Kestrovan developers
License: Expat
 Permission is hereby granted, free of charge, to any person obtaining a copy of this software
 and associated documentation files (the "Software"), to deal in the Software without
 restriction, including without limitation the rights to use, copy, modify, merge, publish,
 distribute, sublicense, and/or sell copies of the Software, and to permit persons to whom the
 Software is furnished to do so, subject to the following conditions:
 .
 The above copyright notice and this permission notice shall be included in all copies or
 substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING
 BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
 NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM,
 DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
 OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
COPYRIGHT
DATE="$(date -u -R -d @"${SOURCE_DATE_EPOCH:-$(git -C "$KEST_ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}")"
cat <<CHANGELOG | gzip -9n >"$ROOT/usr/share/doc/kestrovan/changelog.gz"
kestrovan ($VERSION) unstable; urgency=medium

  * Built from the Kestrovan source tree.

 -- Kestrovan developers <kestrovan@example.org>  $DATE
CHANGELOG
cat <<'MAN' | gzip -9n >"$ROOT/usr/share/man/man6/kestrovan.6.gz"
.TH KESTROVAN 6 "" "Kestrovan" "Games"
.SH NAME
kestrovan \- a small keysound rhythm game
.SH SYNOPSIS
.B kestrovan
.SH DESCRIPTION
Pick a song; notes fall down three lanes toward the judgement line, and every strike is judged
by its timing and plays the note's own sound. Left Shift or Space, Z and X play the lanes; the
arrows, Space or Return and Escape work the menus; Q and W zoom the window.
.SH FILES
.TP
.I ~/.local/share/kestrovan/
the key bindings (kest.ini), the high scores (score.ini) and the error report (error.txt), or
the same under $XDG_DATA_HOME/kestrovan
.TP
.I /usr/lib/games/kestrovan/
the program with its pictures and sounds
MAN

# Dependencies of the program's shared libraries, as Debian's own packages declare them.
SHLIBS="$OUT/shlibs"
rm -rf "$SHLIBS"
mkdir -p "$SHLIBS/debian"
printf 'Source: kestrovan\n\nPackage: kestrovan\nArchitecture: amd64\n' >"$SHLIBS/debian/control"
DEPENDS="$(cd "$SHLIBS" && dpkg-shlibdeps -O "$ROOT/usr/lib/games/kestrovan/kestrovan" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ -n "$DEPENDS" ] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

SIZE="$(du -k -s --exclude=DEBIAN "$ROOT" | cut -f1)"
cat >"$ROOT/DEBIAN/control" <<CONTROL
Package: kestrovan
Version: $VERSION
Architecture: amd64
Maintainer: Kestrovan developers <kestrovan@example.org>
Installed-Size: $SIZE
Depends: $DEPENDS
Section: games
Priority: optional
Homepage: https://example.org/kestrovan
Description: small keysound rhythm game with three lanes
 Pick a song from fourteen, with twenty charts; notes fall down three lanes
 toward the judgement line, and every strike is judged by its timing and
 plays the note's own key sound. Scores, clear lamps and key bindings are
 kept for each player.
CONTROL
(cd "$ROOT" && find usr -type f -printf '%P\0' | sort -z | sed -z 's|^|usr/|' |
  xargs -0 md5sum >DEBIAN/md5sums)
find "$ROOT" -type d -exec chmod 0755 {} +
find "$ROOT/usr" -type f -exec chmod 0644 {} +
chmod 0755 "$ROOT/usr/lib/games/kestrovan/kestrovan"
chmod 0644 "$ROOT/DEBIAN/control" "$ROOT/DEBIAN/md5sums"

DEB="$OUT/kestrovan_${VERSION}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$ROOT" "$DEB" >/dev/null
echo "Debian package: $DEB ($(($(stat -c %s "$DEB") / 1024)) KB)"
