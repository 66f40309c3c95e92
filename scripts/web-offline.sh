#!/usr/bin/env bash
# web-offline.sh: the page's service worker for one build:
#   web-offline.sh WEB_DIR SW_TEMPLATE
# writes WEB_DIR/sw.js from the template with the build's version (the first 16 hex digits of a
# SHA-256 over the names and bytes of every file the page serves) and the lists of those files:
# the page and the game (precached when the worker installs), the game unpacked (kept only when
# the page fetches it: a browser that cannot unpack gzip asks for these) and the songs' packs
# (kept as the page fetches them), with each file's SHA-256, by which the worker knows this
# build's bytes in the browser's HTTP cache. Any change of any of them makes a new version, and
# with it a new cache.
set -euo pipefail
web="$(cd "$1" && pwd)"
template="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
cd "$web"
# The page's own files (web.cmake's list, which it writes to page-files.txt), then the game's and
# the icons.
mapfile -t page < page-files.txt
core=("${page[@]}" kestrovan.js kestrovan.wasm.gz kestrovan.data.gz kestrovan.data.js icon-192.png
      icon-512.png)
unpacked=(kestrovan.wasm kestrovan.data)
present=()
for name in "${core[@]}"; do [ -f "$name" ] && present+=("$name"); done
others=()
for name in "${unpacked[@]}"; do [ -f "$name" ] && others+=("$name"); done
mapfile -t songs < <(find content/songs -maxdepth 1 -type f -name '*.pack' | LC_ALL=C sort)
version="$(for name in "${present[@]}" "${others[@]}" "${songs[@]}"; do
  printf '%s\n' "$name"
  sha256sum <"$name"
done | sha256sum | cut -c1-16)"
json() {
  local first=1
  printf '['
  for name in "$@"; do
    [ "$first" = 1 ] || printf ', '
    printf "'%s'" "$name"
    first=0
  done
  printf ']'
}
# Each file's SHA-256; a gzipped file's also that of the file it unpacks to, which is what a
# server that labels it "Content-Encoding: gzip" hands over.
hashes() {
  local first=1 name sums
  printf '{'
  for name in "$@"; do
    sums="'$(sha256sum <"$name" | cut -d' ' -f1)'"
    if [[ "$name" == *.gz ]] && [ -f "${name%.gz}" ]; then
      sums="$sums, '$(sha256sum <"${name%.gz}" | cut -d' ' -f1)'"
    fi
    [ "$first" = 1 ] || printf ',\n  '
    printf "'%s': [%s]" "$name" "$sums"
    first=0
  done
  printf '}'
}
core_json="$(json "${present[@]}")"
others_json="$(json "${others[@]}")"
songs_json="$(json "${songs[@]}")"
hashes_json="$(hashes "${present[@]}" "${others[@]}" "${songs[@]}")"
# The lists go in through a file: sed would take the hashes' line breaks for its own.
{
  while IFS= read -r line; do
    case "$line" in
      *@HASHES@*) printf '%s\n' "${line%%@HASHES@*}$hashes_json${line#*@HASHES@}" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < <(sed -e "s|@VERSION@|$version|" -e "s|@CORE@|$core_json|" \
             -e "s|@UNPACKED@|$others_json|" -e "s|@SONGS@|$songs_json|" "$template")
} >sw.js.tmp
mv sw.js.tmp sw.js
echo "Service worker: version $version, ${#present[@]} page files, ${#songs[@]} songs"
