// midi_reader.cpp: the importer's MIDI reader (our framing pass, then libsmf) on arbitrary
// bytes: a song or a message, never a crash, a hang or a huge allocation.
#include <cstdint>
#include <string>
#include <vector>

#include "midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  midi::Song song;
  std::string error;
  if (!midi::ReadSong(bytes, song, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const midi::Note& n : song.notes)
    if (n.length < 1 || n.track < 0 || static_cast<size_t>(n.track) >= song.tracks.size())
      __builtin_trap();
  if (song.tempos.empty() || song.signatures.empty() || song.division <= 0) __builtin_trap();
  return 0;
}
