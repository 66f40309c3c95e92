#!/usr/bin/env bash
# build_release_test.sh: the scripts that package the game's content for another platform (the
# browser page, the Windows build, the Debian package) bring the Linux release build up to date
# first, also when it was built before, so they never ship the content of an older checkout; and
# two scripts that build it at the same time take turns instead of building one folder at once.
#   build_release_test.sh SCRIPTS_DIR
# The scripts run from a copy in a folder of the test's own, with cmake, dpkg-query and the
# dependency builds stubbed: nothing is built or installed, the project's build folder untouched.
set -uo pipefail

SCRIPTS="$1"
WORK="$(mktemp -d /tmp/kest-build-release.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() {
  echo "FAIL: $*" >&2
  FAILED=1
}

mkdir -p "$WORK/bin" "$WORK/scripts" "$WORK/build/release"
cp "$SCRIPTS"/setup.sh "$SCRIPTS"/build-web.sh "$SCRIPTS"/build-windows.sh \
  "$SCRIPTS"/package-deb.sh "$WORK/scripts/"
# The dependency builds of the browser and Windows are not what this test is about.
printf 'kest_web_deps() { :; }\nkest_web_toolchain() { echo none; }\n' >"$WORK/scripts/web-deps.sh"
printf 'kest_windows_deps() { :; }\n' >"$WORK/scripts/windows-deps.sh"
# Every package is installed.
printf '#!/usr/bin/env bash\necho "install ok installed"\n' >"$WORK/bin/dpkg-query"
# cmake: logs "begin ARGS" and "end ARGS" around a short pause, so overlapping builds show.
cat >"$WORK/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "begin $*" >>"$KEST_TEST_WORK/cmake.log"
sleep 0.3
echo "end $*" >>"$KEST_TEST_WORK/cmake.log"
STUB
chmod +x "$WORK/bin/"*
export PATH="$WORK/bin:$PATH" KEST_TEST_WORK="$WORK"

# A release build made earlier, content included.
touch "$WORK/build/release/content.stamp"

# script: the first build of each is the whole release build (not only a target of it).
for script in build-web.sh build-windows.sh package-deb.sh; do
  rm -f "$WORK/cmake.log"
  # The script goes on to what the stubs do not make (archives, packages) and may fail there.
  bash "$WORK/scripts/$script" >"$WORK/$script.out" 2>&1
  first_build="$(grep -m1 '^begin --build' "$WORK/cmake.log" 2>/dev/null)"
  case "$first_build" in
    "begin --build $WORK/build/release -j"*[0-9]) ;;
    *) fail "$script did not bring the release build up to date first (first build: ${first_build:-none})" ;;
  esac
done

# Two at once: the second waits for the first.
rm -f "$WORK/cmake.log"
(source "$WORK/scripts/setup.sh" && build_release -DKEST_TESTS=OFF) &
(source "$WORK/scripts/setup.sh" && build_release -DKEST_TESTS=OFF) &
wait
depth=0 deepest=0
while read -r what _; do
  if [ "$what" = begin ]; then depth=$((depth + 1)); else depth=$((depth - 1)); fi
  [ "$depth" -gt "$deepest" ] && deepest=$depth
done <"$WORK/cmake.log"
[ "$(grep -c '^begin' "$WORK/cmake.log")" = 4 ] || fail "two release builds made $(grep -c '^begin' "$WORK/cmake.log") cmake calls, not 4"
[ "$deepest" = 1 ] || { cat "$WORK/cmake.log" >&2; fail "two release builds ran at the same time"; }

[ "$FAILED" = 0 ] && echo "build_release: all cases passed"
exit "$FAILED"
