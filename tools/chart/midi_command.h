// midi_command.h: `kestrovan-chart import SONG.mid --out FOLDER`: a MIDI file to a song folder
// (song.ini, the charts, the keysounds rendered by FluidSynth), written whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace midiimport {

struct Options {
  std::string midi, out, soundfont, title, artist;
  int level = 0;  // 0: from the normal chart's density
  bool force = false;
};

// The import's options after the command word; false with a message on bad usage.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error);

// Runs the import and prints its report; the exit status (0 written, 1 refused or failed).
int RunImport(const Options& o);

}  // namespace midiimport
