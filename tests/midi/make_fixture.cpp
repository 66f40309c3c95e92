// make_fixture.cpp: writes the importer's test song as a MIDI file (for the docs and by hand).
#include <cstdio>

#include "smf_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kest_midi_fixture OUT.mid\n");
    return 2;
  }
  std::vector<uint8_t> bytes = smftest::FixtureSong();
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
  return std::fclose(f) == 0 ? 0 : 1;
}
