// midi_synth.h: the importer's synthesizer, FluidSynth (libfluidsynth) with a General MIDI
// SoundFont, run offline: no audio device, as fast as the machine renders. It renders each
// keysound (a note or a chord with its release tail, the trailing silence trimmed) and, for
// comparison, a whole MIDI file. Output is mono 44100 Hz 16-bit, as the chart tool mixes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi_import.h"
#include "platform/common/formats.h"

namespace midisynth {

constexpr int kRate = 44100;

// The SoundFonts looked for when none is given, in order: the first that exists is used.
const std::vector<std::string>& DefaultSoundFonts();
// The first of DefaultSoundFonts that exists, or "".
std::string FindSoundFont();

class Synth {
 public:
  Synth();
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Loads the SoundFont; false with a message when it is missing or not a SoundFont.
  bool Open(const std::string& soundfont, std::string& error);
  // One keysound from silence: every part starts at once and is released after its length;
  // rendered on until the voices and the reverb have died, then trimmed of trailing silence.
  formats::Pcm Render(const midiimport::Sound& sound);
  // A whole Standard MIDI File as FluidSynth's own player plays it, with its tail.
  formats::Pcm RenderFile(const std::vector<uint8_t>& midiBytes);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Cuts a sound after its last sample at least this far from zero (16-bit).
void TrimSilence(formats::Pcm& pcm, int threshold = 8);

}  // namespace midisynth
