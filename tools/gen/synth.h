// synth.h: the small synthesisers behind every song's sounds: tonal voices (oscillators, FM,
// plucked strings, additive partials, filters, envelopes) and drums (pitched bodies, noise,
// metal). Everything is deterministic: the same patch, pitch and seed give the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr double kRate = 44100.0;
using Buf = std::vector<float>;

// A small deterministic generator (xorshift), so every noise burst can be reproduced.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (s == 0) s = 1;
  }
  uint64_t Bits() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  double Unit() { return (Bits() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Sym() { return Unit() * 2.0 - 1.0; }                            // [-1, 1)
  int Below(int n) { return static_cast<int>(Bits() % static_cast<uint64_t>(n)); }
};

double MidiHz(double midi);

enum class Osc { Sine, Saw, Square, Triangle, Pulse, Fm, Pluck, Organ, Noise, Chip };

// A tonal voice. Times are in seconds, levels 0..1, filter frequencies in Hz. Written as one
// designated initialiser: the fields left out keep these defaults.
struct Patch {
  Osc osc = Osc::Saw;
  double pulseWidth = 0.5;  // Pulse and Chip
  int unison = 1;           // detuned copies of the oscillator
  double detuneCents = 0;
  double subLevel = 0;    // a sine an octave below
  double fifthLevel = 0;  // a copy a fifth above (power chords)
  // FM: a sine modulator at ratio x pitch; the index falls from fmIndex to fmIndexEnd.
  double fmRatio = 1, fmIndex = 0, fmIndexEnd = 0, fmIndexDecay = 0.3;
  // Organ: levels of the first harmonics (drawbars), or bell partials with inharmonic ratios.
  std::vector<double> partials{};
  std::vector<double> partialRatios{};  // empty: harmonic 1, 2, 3, ...
  double partialDecay = 0;              // higher partials die faster by this factor per partial
  // Pluck (a plucked string): brightness of the pick 0..1 and decay of the string.
  double pluckBright = 0.6, pluckDamp = 0.996;
  // Amplitude envelope; the note sustains for `gate` seconds, then releases.
  double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.15, gate = 0.3;
  double curve = 1.0;  // >1 makes the decay fall faster at first
  // A two-pole low-pass with its own decaying envelope: cutoff + cutoffEnv at the start.
  double cutoff = 18000, cutoffEnv = 0, cutoffDecay = 0.2, resonance = 0.1;
  double keyTrack = 0;  // cutoff follows pitch: cutoff *= (hz / 261.6)^keyTrack
  double highPass = 0;  // a gentle one-pole high-pass (Hz), 0 = none
  // Wobble: an LFO on the cutoff (cycles per second, octaves of depth).
  double wobbleRate = 0, wobbleDepth = 0;
  double drive = 0;  // tanh saturation amount
  double vibratoRate = 5.5, vibratoCents = 0, vibratoDelay = 0.15;
  double pitchDropCents = 0, pitchDropTime = 0.03;  // pitch starts this much high
  double noiseLevel = 0, noiseCutoff = 4000;        // breath or scrape noise, follows the envelope
  double bitCrush = 0;                              // >0: levels quantised to this many steps
  double echoTime = 0, echoFeedback = 0, echoLevel = 0;  // a short echo baked into the sound
  double length = 0;  // total length of the sound; 0: the gate and three releases
  double gain = 0.3;  // peak level after rendering
};

// A drum voice: a pitched body, a noise burst and a metallic cluster, mixed.
struct Drum {
  double toneHz = 0, toneEndHz = 0, pitchDecay = 0.04, toneDecay = 0.3, toneLevel = 1;
  double toneFm = 0;  // FM index on the body, for metallic or woody hits
  double toneFmRatio = 1.5;
  double noiseLevel = 0, noiseDecay = 0.1, noiseLow = 200, noiseHigh = 12000;
  double noiseAttack = 0.0;
  double metalLevel = 0, metalBase = 400, metalDecay = 0.1;  // square cluster (hats, cymbals)
  int bursts = 1;                                            // claps: several noise bursts
  double burstGap = 0.011;
  double clickLevel = 0;  // a short click on the attack
  double drive = 0;
  bool chip = false;  // stepped noise and quantised levels, for chip kits
  double length = 0.4;
  double gain = 0.5;
};

// Renders one note of a patch at a MIDI pitch (fractional allowed).
Buf RenderTone(const Patch& p, double midi, uint64_t seed);
// Renders one drum hit.
Buf RenderDrum(const Drum& d, uint64_t seed);

// Scales so the peak is `peak`, fades the last few milliseconds, and trims trailing silence.
void Finish(Buf& b, double peak);
// Converts to 16-bit samples.
std::vector<int16_t> ToPcm16(const Buf& b);

}  // namespace synth
