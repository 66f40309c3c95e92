#!/usr/bin/env bash
# trace_compare.sh: the same game on two systems. Sourced by the comparisons of the Windows tool
# (under Wine) and the node tool (the browser build) with the Linux one: both replay tools must
# print byte-identical traces for every built-in chart under autoplay, for a few whole-game input
# scripts from the title, for a few plays of random presses and for a player's song folder.
#   LINUX_TOOL  the Linux replay tool
#   OTHER_RUN   a command (function) that runs the other tool with the arguments it is given
#   OTHER_NAME  the other system's name in the messages
#   OTHER_CONTENT  optional: the folder holding the other tool's image/ and sound/ (default:
#               the Linux tool's)
#   OTHER_DIAG  optional: a command (function) that prints what the other system knows of a
#               failed run (the Wine prefix's log, say); given the case's name, it finds the
#               case's arguments one a line in $WORK/NAME.args
# Each run of each tool has a program folder of its own (--appdir: links to the content, and
# the files the game writes), so no case reads another's files or another test's.
# Ends the calling script with status 0 when every trace matched, 1 otherwise. A failure prints
# why: both exit statuses with what they mean, both tools' standard error, the tail of both
# traces and the other system's own diagnostics.
set -uo pipefail

[ -x "$LINUX_TOOL" ] || { echo "FAIL: no Linux replay tool at $LINUX_TOOL" >&2; exit 1; }
WORK="$(mktemp -d /tmp/kest-traces.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
FAILED=0

# shellcheck source=../scripts/lib/replay_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/replay_cases.sh"
LINUX_CONTENT="$(content_of "$LINUX_TOOL")" ||
  { echo "FAIL: no image/ and sound/ beside $LINUX_TOOL" >&2; exit 1; }
OTHER_CONTENT="${OTHER_CONTENT:-$LINUX_CONTENT}"

# program_folder FOLDER CONTENT: a fresh program folder linking the content's image/ and sound/.
program_folder() {
  mkdir -p "$1" && ln -s "$2/image" "$1/image" && ln -s "$2/sound" "$1/sound" &&
    { [ -z "${PROGRAM_SONGS:-}" ] || cp -r "$PROGRAM_SONGS" "$1/songs"; }
}

# status_meaning STATUS TRACE: what an exit status of a replay tool says, in words.
status_meaning() {
  local last
  case "$1" in
    0) echo "a normal end" ;;
    1)
      last="$(tail -n 1 "$2" 2>/dev/null)"
      case "$last" in
        ERROR\ *) echo "the game's error exit ($last)" ;;
        *) echo "status 1 without the tool's ERROR line (the system failed to run the tool?)" ;;
      esac
      ;;
    2) echo "the tool refused its arguments or could not read or write a file" ;;
    5) echo "an access violation under Windows (a crash)" ;;
    124) echo "timed out" ;;
    *)
      if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then
        echo "killed by signal $(($1 - 128)) ($(kill -l "$(($1 - 128))" 2>/dev/null || echo '?'))"
      else
        echo "an unexpected status (a crash's exception code under Windows?)"
      fi
      ;;
  esac
}

# show_file LABEL FILE LINES: the last LINES lines of FILE, indented, or that it was empty.
show_file() {
  if [ -s "$2" ]; then
    echo "  $1 (the last $3 of $(wc -l <"$2" | tr -d ' ') lines):"
    tail -n "$3" "$2" | cut -c1-300 | sed 's/^/    /'
  else
    echo "  $1: (empty)"
  fi
}

# explain NAME LINUX_STATUS OTHER_STATUS: everything both runs left behind, on standard error.
explain() {
  local name="$1"
  {
    echo "  Linux: exit status $2, $(status_meaning "$2" "$WORK/$name.linux")"
    echo "  $OTHER_NAME: exit status $3, $(status_meaning "$3" "$WORK/$name.other")"
    show_file "Linux standard error" "$WORK/$name.linux.err" 20
    show_file "$OTHER_NAME standard error" "$WORK/$name.other.err" 20
    show_file "Linux trace" "$WORK/$name.linux" 3
    show_file "$OTHER_NAME trace" "$WORK/$name.other" 3
    # The game's own report of an error exit carries the error's description.
    [ -f "$WORK/$name.linux-app/error.txt" ] && show_file "Linux error.txt" "$WORK/$name.linux-app/error.txt" 3
    [ -f "$WORK/$name.other-app/error.txt" ] && show_file "$OTHER_NAME error.txt" "$WORK/$name.other-app/error.txt" 3
    [ -n "${OTHER_DIAG:-}" ] && "$OTHER_DIAG" "$name"
  } >&2
}

# same NAME ARG...: runs both tools with the arguments and compares status and output bytes.
same() {
  local name="$1"
  shift
  printf '%s\n' "$@" >"$WORK/$name.args"
  program_folder "$WORK/$name.linux-app" "$LINUX_CONTENT"
  program_folder "$WORK/$name.other-app" "$OTHER_CONTENT"
  "$LINUX_TOOL" "$@" --appdir "$WORK/$name.linux-app" >"$WORK/$name.linux" 2>"$WORK/$name.linux.err"
  local linux=$?
  "$OTHER_RUN" "$@" --appdir "$WORK/$name.other-app" >"$WORK/$name.other" 2>"$WORK/$name.other.err"
  local other=$?
  if [ "$linux" != "$other" ]; then
    echo "FAIL $name: exit status $linux on Linux, $other on $OTHER_NAME" >&2
    explain "$name" "$linux" "$other"
    FAILED=1
  elif ! cmp -s "$WORK/$name.linux" "$WORK/$name.other"; then
    echo "FAIL $name: the traces differ" >&2
    diff <(head -c 200000 "$WORK/$name.linux") <(head -c 200000 "$WORK/$name.other") | head -n 6 >&2
    explain "$name" "$linux" "$other"
    FAILED=1
  elif [ ! -s "$WORK/$name.linux" ]; then
    echo "FAIL $name: no trace at all" >&2
    explain "$name" "$linux" "$other"
    FAILED=1
  fi
}

# Every built-in chart: the ids the Linux tool accepts.
autoplay_cases "$LINUX_TOOL"
[ "$CHARTS" = 20 ] || { echo "FAIL: $CHARTS built-in charts found, expected 20" >&2; FAILED=1; }
title_cases
# Random presses on three charts, from fixed seeds so a failure can be repeated.
random_cases 11:0 22:15 33:19

# A player's song: the example folder the generator writes (a name in another script, a
# byte-order mark, CR LF).
EXAMPLE="$(find "$LINUX_CONTENT/example-songs" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
if [ -z "$EXAMPLE" ] || [ ! -f "$EXAMPLE/song.ini" ]; then
  echo "FAIL: no example song folder under $LINUX_CONTENT/example-songs" >&2
  FAILED=1
else
  song_cases "$EXAMPLE"
fi

[ "$FAILED" = 0 ] && echo "ok: the traces are byte-identical"
exit "$FAILED"
