# shellcheck shell=bash
# stage.sh: sourced by make_zip.sh and windows/make_setup.sh.
# kest_stage_windows FOLDER PROGRAM.exe CONTENT_DIR README DLL...: makes FOLDER (which must not
# exist) the game as a player gets it: the program, the DLLs it needs, the pictures and sounds
# (the bytes themselves, never links) and readme.txt with Windows line ends.
kest_stage_windows() {
  local top="$1" program="$2" content="$3" readme="$4"
  shift 4
  mkdir -p "$top"
  cp "$program" "$@" "$top/"
  cp -RL "$content/image" "$content/sound" "$top/"
  sed 's/$/\r/' "$readme" >"$top/readme.txt"
}
