// music_kit.h: ready-made drum and instrument voices the songs start from and adjust.
#pragma once

#include <algorithm>

#include "music.h"

namespace music::kit {

inline Instrument D(const synth::Drum& d) {
  Instrument i;
  i.drum = true;
  i.hit = d;
  return i;
}
inline Instrument T(const synth::Patch& p) {
  Instrument i;
  i.patch = p;
  return i;
}

inline synth::Drum Kick(double from, double to, double decay, double click, double drive = 0,
                        double gain = 0.75) {
  synth::Drum d;
  d.toneHz = from;
  d.toneEndHz = to;
  d.pitchDecay = 0.035;
  d.toneDecay = decay;
  d.clickLevel = click;
  d.drive = drive;
  d.length = decay * 4;
  d.gain = gain * 0.7;  // a kick's low end carries far more energy than it sounds
  return d;
}

inline synth::Drum Snare(double tone, double noiseDecay, double low, double high,
                         double toneLevel = 0.5, double gain = 0.55) {
  synth::Drum d;
  d.toneHz = tone * 1.6;
  d.toneEndHz = tone;
  d.pitchDecay = 0.02;
  d.toneDecay = 0.06;
  d.toneLevel = toneLevel;
  d.noiseLevel = 1.0;
  d.noiseDecay = noiseDecay;
  d.noiseLow = low;
  d.noiseHigh = high;
  d.length = noiseDecay * 5 + 0.05;
  d.gain = std::min(0.95, gain * 1.4);
  return d;
}

inline synth::Drum Hat(double decay, double gain = 0.22, double base = 420) {
  synth::Drum d;
  d.toneLevel = 0;
  d.metalLevel = 1.0;
  d.metalBase = base;
  d.metalDecay = decay;
  d.noiseLevel = 0.5;
  d.noiseDecay = decay;
  d.noiseLow = 7000;
  d.noiseHigh = 16000;
  d.length = decay * 4 + 0.01;
  d.gain = gain;
  return d;
}

inline synth::Drum Clap(double decay = 0.12, double gain = 0.45) {
  synth::Drum d;
  d.toneLevel = 0;
  d.noiseLevel = 1;
  d.noiseLow = 900;
  d.noiseHigh = 5000;
  d.noiseDecay = decay;
  d.bursts = 3;
  d.length = decay * 5 + 0.04;
  d.gain = gain;
  return d;
}

inline synth::Drum Crash(double decay = 0.9, double gain = 0.28, double base = 360) {
  synth::Drum d;
  d.toneLevel = 0;
  d.metalLevel = 0.8;
  d.metalBase = base;
  d.metalDecay = decay;
  d.noiseLevel = 0.9;
  d.noiseDecay = decay;
  d.noiseLow = 3000;
  d.noiseHigh = 14000;
  d.length = std::min(1.5, decay * 2.2);
  d.gain = gain;
  return d;
}

inline synth::Drum Tom(double hz, double decay = 0.25, double gain = 0.55) {
  synth::Drum d;
  d.toneHz = hz * 1.5;
  d.toneEndHz = hz;
  d.pitchDecay = 0.05;
  d.toneDecay = decay;
  d.noiseLevel = 0.15;
  d.noiseDecay = 0.03;
  d.noiseLow = 300;
  d.noiseHigh = 5000;
  d.length = decay * 4;
  d.gain = gain;
  return d;
}

inline synth::Drum Shaker(double decay = 0.05, double gain = 0.18) {
  synth::Drum d;
  d.toneLevel = 0;
  d.noiseLevel = 1;
  d.noiseLow = 5000;
  d.noiseHigh = 13000;
  d.noiseAttack = 0.015;
  d.noiseDecay = decay;
  d.length = decay * 4 + d.noiseAttack + 0.01;
  d.gain = gain;
  return d;
}

inline synth::Drum Woody(double hz, double decay, double fm, double gain = 0.4) {
  synth::Drum d;
  d.toneHz = hz * 1.1;
  d.toneEndHz = hz;
  d.pitchDecay = 0.01;
  d.toneDecay = decay;
  d.toneFm = fm;
  d.toneFmRatio = 2.3;
  d.clickLevel = 0.3;
  d.length = decay * 4 + 0.01;
  d.gain = gain;
  return d;
}

// Tonal voices. `beat` is the song's beat in seconds, so sounds fit the tempo.
inline synth::Patch Base(synth::Osc osc, double gate, double release, double gain) {
  synth::Patch p;
  p.osc = osc;
  p.gate = gate;
  p.release = release;
  p.length = gate + release * 3;
  p.gain = gain;
  return p;
}

}  // namespace music::kit
