// music_kit.h: ready-made drum voices the songs start from, and the wrappers that make a drum
// or a tonal patch an instrument of a song's kit.
#pragma once

#include <algorithm>
#include <optional>

#include "music.h"

namespace music::kit {

// Builds drum voices for the synthesiser from a few musical numbers, such as pitch and decay, and
// fills in the rest of each recipe. A song takes a voice, may pass it through With to replace
// single fields by a DrumChange, and last wraps it with D, or a tonal patch with T, to get the
// Instrument its kit holds. With works on a finished drum, so the length a recipe worked out from
// its decay stays unless the change sets a length as well.
inline Instrument D(const synth::Drum& d) { return {.drum = true, .hit = d}; }
inline Instrument T(const synth::Patch& p) { return {.patch = p}; }

inline synth::Drum Kick(double from, double to, double decay, double click, double drive = 0,
                        double gain = 0.75) {
  return {.toneHz = from,
          .toneEndHz = to,
          .pitchDecay = 0.035,
          .toneDecay = decay,
          .clickLevel = click,
          .drive = drive,
          .length = decay * 4,
          .gain = gain * 0.7};  // a kick's low end carries far more energy than it sounds
}

inline synth::Drum Snare(double tone, double noiseDecay, double low, double high,
                         double toneLevel = 0.5, double gain = 0.55) {
  // The pitch starts at 1.6 times the tone and falls to it: 200 starts at 320 Hz. The gain is
  // raised by 1.4 and held at 0.95, so a gain above about 0.68 makes the snare no louder.
  return {.toneHz = tone * 1.6,
          .toneEndHz = tone,
          .pitchDecay = 0.02,
          .toneDecay = 0.06,
          .toneLevel = toneLevel,
          .noiseLevel = 1.0,
          .noiseDecay = noiseDecay,
          .noiseLow = low,
          .noiseHigh = high,
          .length = noiseDecay * 5 + 0.05,
          .gain = std::min(0.95, gain * 1.4)};
}

inline synth::Drum Hat(double decay, double gain = 0.22, double base = 420) {
  return {.toneLevel = 0,
          .noiseLevel = 0.5,
          .noiseDecay = decay,
          .noiseLow = 7000,
          .noiseHigh = 16000,
          .metalLevel = 1.0,
          .metalBase = base,
          .metalDecay = decay,
          .length = decay * 4 + 0.01,
          .gain = gain};
}

inline synth::Drum Clap(double decay = 0.12, double gain = 0.45) {
  return {.toneLevel = 0,
          .noiseLevel = 1,
          .noiseDecay = decay,
          .noiseLow = 900,
          .noiseHigh = 5000,
          .bursts = 3,
          .length = decay * 5 + 0.04,
          .gain = gain};
}

inline synth::Drum Crash(double decay = 0.9, double gain = 0.28, double base = 360) {
  // The length is capped at 1.5 s: the default decay of 0.9 would ask for 1.98 s, while 0.6 gives
  // 1.32 s.
  return {.toneLevel = 0,
          .noiseLevel = 0.9,
          .noiseDecay = decay,
          .noiseLow = 3000,
          .noiseHigh = 14000,
          .metalLevel = 0.8,
          .metalBase = base,
          .metalDecay = decay,
          .length = std::min(1.5, decay * 2.2),
          .gain = gain};
}

inline synth::Drum Tom(double hz, double decay = 0.25, double gain = 0.55) {
  return {.toneHz = hz * 1.5,
          .toneEndHz = hz,
          .pitchDecay = 0.05,
          .toneDecay = decay,
          .noiseLevel = 0.15,
          .noiseDecay = 0.03,
          .noiseLow = 300,
          .noiseHigh = 5000,
          .length = decay * 4,
          .gain = gain};
}

// The noise swells in over its first 15 ms.
inline synth::Drum Shaker(double decay = 0.05, double gain = 0.18) {
  // The 15 ms swell is added to the length, so the slow start takes nothing from the decay: 0.05
  // gives 0.225 s.
  return {.toneLevel = 0,
          .noiseLevel = 1,
          .noiseDecay = decay,
          .noiseLow = 5000,
          .noiseHigh = 13000,
          .noiseAttack = 0.015,
          .length = decay * 4 + 0.015 + 0.01,
          .gain = gain};
}

inline synth::Drum Woody(double hz, double decay, double fm, double gain = 0.4) {
  return {.toneHz = hz * 1.1,
          .toneEndHz = hz,
          .pitchDecay = 0.01,
          .toneDecay = decay,
          .toneFm = fm,
          .toneFmRatio = 2.3,
          .clickLevel = 0.3,
          .length = decay * 4 + 0.01,
          .gain = gain};
}

// What a song changes in a ready-made drum: the fields set here replace the drum's own.
struct DrumChange {
  // Optional, so that zero is a real value: a change can set noiseAttack to 0, which differs from
  // leaving it out.
  std::optional<double> toneFmRatio{}, noiseLevel{}, noiseDecay{}, noiseLow{}, noiseHigh{},
      noiseAttack{}, metalLevel{}, metalBase{}, metalDecay{}, drive{};
  // With joins this to the drum's own flag by or, so a change can switch it on but not off.
  bool chip = false;  // stepped noise and quantised levels
  std::optional<double> length{};
};

inline synth::Drum With(synth::Drum d, const DrumChange& c) {
  Take(d.toneFmRatio, c.toneFmRatio);
  Take(d.noiseLevel, c.noiseLevel);
  Take(d.noiseDecay, c.noiseDecay);
  Take(d.noiseLow, c.noiseLow);
  Take(d.noiseHigh, c.noiseHigh);
  Take(d.noiseAttack, c.noiseAttack);
  Take(d.metalLevel, c.metalLevel);
  Take(d.metalBase, c.metalBase);
  Take(d.metalDecay, c.metalDecay);
  Take(d.drive, c.drive);
  d.chip = d.chip || c.chip;
  Take(d.length, c.length);
  return d;
}

}  // namespace music::kit
