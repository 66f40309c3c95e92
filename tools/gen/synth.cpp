// synth.cpp: oscillators, filters, envelopes and the two renderers (tonal notes and drums).
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Renders single sounds into float buffers, either a pitched note from a Patch or a hit from a
// Drum. For a note, each sample runs from pitch to oscillator, added sub and fifth, then filter,
// drive and envelope, while ToneState carries phases and filter memory from one sample to the
// next. Echo and Finish then work on the whole buffer, and ToPcm16 is a separate last step. One
// Rng per render feeds the random parts in turn, so adding or reordering draws changes the sound a
// seed gives.
constexpr double kPi = 3.14159265358979323846;

// Smooths the jump of a saw or pulse edge so high notes do not alias into hiss.
double PolyBlep(double t, double dt) {
  // Just after the wrap the correction climbs from -1 to 0, and just before it from 0 to 1. A saw
  // at t = 0 is thus -1 - (-1) = 0, and close to t = 1 it also nears 0, so the two sides of the
  // jump meet.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A state-variable filter (trapezoidal form): stable when its cutoff moves every sample.
struct Svf {
  double ic1 = 0, ic2 = 0;
  double lp = 0, bp = 0, hp = 0;
  void Run(double in, double cutoff, double res) {
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
    // 0.45 of the rate, 19845 Hz.
    cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
    double g = std::tan(kPi * cutoff / kRate);
    // k is the damping: 2 at no resonance, 0.06 at the 0.97 limit. It stays above zero so that the
    // ringing dies away.
    double k = 2.0 - 2.0 * std::clamp(res, 0.0, 0.97);
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = in - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = in - k * v1 - v2;
  }
};

double Envelope(const Patch& p, double t) {
  // Level while the note is held: a linear rise, then an exponential fall towards sustain. With
  // attack 0 the first test fails at u = 0, so nothing is divided by zero.
  auto held = [&](double u) {
    if (u < p.attack) return u / p.attack;
    double x = (u - p.attack) / std::max(p.decay, 1e-4);
    return p.sustain + (1.0 - p.sustain) * std::exp(-x * p.curve);
  };
  if (t < p.gate) return held(t);
  // The release starts from the level reached at the gate, so a gate shorter than the attack fades
  // from there without a jump.
  return held(p.gate) * std::exp(-(t - p.gate) / std::max(p.release, 1e-4));
}

// One sample of a band-limited oscillator at phase t (0..1) advancing dt per sample.
double Wave(Osc osc, double t, double dt, double pw) {
  switch (osc) {
    case Osc::Sine: return std::sin(2 * kPi * t);
    case Osc::Saw: return 2.0 * t - 1.0 - PolyBlep(t, dt);
    case Osc::Square:
    case Osc::Pulse: {
      double v = t < pw ? 1.0 : -1.0;
      v += PolyBlep(t, dt);
      // Shifting the phase by 1 - pw puts the falling edge at 0, where PolyBlep expects a jump.
      // With pw 0.25, t = 0.25 becomes 0.
      v -= PolyBlep(std::fmod(t + 1.0 - pw, 1.0), dt);
      return v;
    }
    case Osc::Triangle: return 4.0 * std::fabs(t - 0.5) - 1.0;
    case Osc::Chip: return t < pw ? 0.8 : -0.8;
    default: return 0.0;
  }
}

// A plucked string: a delay line of one period fed by a noise burst, averaged every pass.
Buf PluckString(const Patch& p, double hz, size_t n, Rng& rng) {
  Buf out(n);
  double delay = std::max(2.0, kRate / hz - 0.5);
  size_t size = static_cast<size_t>(delay) + 4;
  std::vector<double> line(size, 0.0);
  double lp = 0;
  for (size_t i = 0; i < size; ++i) {
    double x = rng.Sym();
    lp += (x - lp) * (0.15 + 0.85 * p.pluckBright);
    line[i] = lp;
  }
  size_t w = 0;
  double prev = 0;
  for (size_t i = 0; i < n; ++i) {
    // Reads `delay` samples behind the write position, blending two neighbouring slots because the
    // delay is fractional. Adding size keeps r positive before the modulo.
    double r = static_cast<double>(w) + static_cast<double>(size) - delay;
    size_t i0 = static_cast<size_t>(r) % size;
    double frac = r - std::floor(r);
    double y = line[i0] * (1 - frac) + line[(i0 + 1) % size] * frac;
    double avg = 0.5 * (y + prev);
    prev = y;
    // Averaging neighbours dulls the high frequencies on each pass and pluckDamp lowers the whole
    // level. High notes make more passes per second, so they die sooner.
    line[w] = avg * p.pluckDamp;
    w = (w + 1) % size;
    out[i] = static_cast<float>(y);
  }
  return out;
}

void Echo(Buf& b, double time, double feedback, double level) {
  size_t d = static_cast<size_t>(time * kRate);
  // A zero delay would make wet read the slot it is writing, and a delay as long as the buffer
  // would leave no repeat to hear.
  if (d == 0 || d >= b.size()) return;
  std::vector<float> wet(b.size(), 0.0f);
  for (size_t i = d; i < b.size(); ++i)
    wet[i] = b[i - d] + static_cast<float>(feedback) * wet[i - d];
  // Repeats come at level, level * feedback, and so on: 0.4, 0.2, 0.1 for level 0.4 and feedback
  // 0.5. The buffer is not lengthened, so repeats past its end are lost.
  for (size_t i = 0; i < b.size(); ++i) b[i] += static_cast<float>(level) * wet[i];
}

// The running state of one tone: its oscillators' phases, its filters and the bit crusher's
// held sample.
struct ToneState {
  int voices = 1;
  std::vector<double> phase, ratio;  // the unison voices
  double subPhase = 0, fifthPhase = 0, modPhase = 0;
  std::vector<double> partPhase;  // the organ's partials
  Svf filter, noiseFilter;
  double hpState = 0, hpPrev = 0;
  int sh = 0;
  double shValue = 0;
};

// The unison voices spread evenly over the detune, each from its own random phase.
ToneState StartTone(const Patch& p, Rng& rng) {
  ToneState st;
  st.voices = std::max(1, p.unison);
  st.phase.resize(static_cast<size_t>(st.voices));
  st.ratio.resize(static_cast<size_t>(st.voices));
  for (int v = 0; v < st.voices; ++v) {
    st.phase[v] = st.voices > 1 ? rng.Unit() : 0.0;
    // Spread runs from -1 to 1, so three voices at 12 cents get ratios of about 0.993, 1 and
    // 1.007. A lone voice skips the division by voices - 1 and stays in tune.
    double spread = st.voices > 1 ? (2.0 * v / (st.voices - 1) - 1.0) : 0.0;
    st.ratio[v] = std::pow(2.0, spread * p.detuneCents / 1200.0);
  }
  st.partPhase.assign(p.partials.size(), 0.0);
  return st;
}

// The tone's frequency at time t: the pitch drop of its start and the vibrato that sets in
// after its delay.
double PitchAt(const Patch& p, double hz, double t) {
  double cents = p.pitchDropCents * std::exp(-t / std::max(p.pitchDropTime, 1e-4));
  if (p.vibratoCents > 0 && t > p.vibratoDelay) {
    // Vibrato fades in over 0.2 s, so the pitch does not jump when the delay ends.
    double ramp = std::min(1.0, (t - p.vibratoDelay) / 0.2);
    cents += ramp * p.vibratoCents * std::sin(2 * kPi * p.vibratoRate * t);
  }
  return hz * std::pow(2.0, cents / 1200.0);
}

// One sample of the patch's oscillator at frequency f (dt: f per sample).
double Oscillate(const Patch& p, ToneState& st, const Buf& string, size_t i, double t, double f,
                 double dt, Rng& rng) {
  double s = 0;
  switch (p.osc) {
    case Osc::Fm: {
      double index = p.fmIndexEnd + (p.fmIndex - p.fmIndexEnd) * std::exp(-t / p.fmIndexDecay);
      // Phases are accumulated rather than computed from t, so a moving pitch bends the wave
      // without breaking it.
      st.modPhase += dt * p.fmRatio;
      st.modPhase -= std::floor(st.modPhase);
      for (int v = 0; v < st.voices; ++v) {
        st.phase[v] += dt * st.ratio[v];
        st.phase[v] -= std::floor(st.phase[v]);
        s += std::sin(2 * kPi * st.phase[v] + index * std::sin(2 * kPi * st.modPhase));
      }
      s /= st.voices;
      break;
    }
    // The string was rendered beforehand at a fixed pitch, so vibrato and pitch drop do not reach
    // it.
    case Osc::Pluck: s = string[i] * 2.0; break;
    case Osc::Organ: {
      for (size_t k = 0; k < p.partials.size(); ++k) {
        // When partialRatios is not empty it needs at least as many entries as partials.
        double r = p.partialRatios.empty() ? static_cast<double>(k + 1) : p.partialRatios[k];
        st.partPhase[k] += dt * r;
        st.partPhase[k] -= std::floor(st.partPhase[k]);
        double amp = p.partials[k];
        if (p.partialDecay > 0) amp *= std::exp(-t * p.partialDecay * static_cast<double>(k));
        // Partials at or above 19845 Hz are left out because they would alias, but their phases
        // keep running.
        if (f * r < kRate * 0.45) s += amp * std::sin(2 * kPi * st.partPhase[k]);
      }
      break;
    }
    case Osc::Noise: s = rng.Sym(); break;
    default:
      for (int v = 0; v < st.voices; ++v) {
        double d = dt * st.ratio[v];
        st.phase[v] += d;
        st.phase[v] -= std::floor(st.phase[v]);
        s += Wave(p.osc, st.phase[v], d, p.pulseWidth);
      }
      // Voices with scattered phases add up roughly as the square root of their number, so four
      // are divided by 2. This keeps their balance with the sub, noise and drive steady.
      s /= std::sqrt(static_cast<double>(st.voices));
      break;
  }
  return s;
}

// The oscillator with the octave below (a sine) and the fifth above added.
double AddSubAndFifth(const Patch& p, ToneState& st, double s, double dt) {
  if (p.subLevel > 0) {
    st.subPhase += dt * 0.5;
    st.subPhase -= std::floor(st.subPhase);
    s += p.subLevel * std::sin(2 * kPi * st.subPhase);
  }
  if (p.fifthLevel > 0) {
    // 1.4983 is seven equal-tempered semitones, 2^(7/12).
    st.fifthPhase += dt * 1.4983;
    st.fifthPhase -= std::floor(st.fifthPhase);
    s += p.fifthLevel * Wave(p.osc == Osc::Fm || p.osc == Osc::Pluck ? Osc::Saw : p.osc,
                             st.fifthPhase, dt * 1.4983, p.pulseWidth);
  }
  return s;
}

// The sample with the breath noise added, through the swept filter and the drive, under the
// envelope, then through the high-pass and the bit crusher.
double Shape(const Patch& p, ToneState& st, double s, double t, double cutBase, double hpCoef,
             Rng& rng) {
  double env = Envelope(p, t);
  if (p.noiseLevel > 0) {
    st.noiseFilter.Run(rng.Sym(), p.noiseCutoff, 0.3);
    s += p.noiseLevel * st.noiseFilter.bp * 2.0;
  }
  double cut = cutBase + p.cutoffEnv * std::exp(-t / std::max(p.cutoffDecay, 1e-4));
  // The exponent swings from minus to plus half the depth, starting at the bottom: a depth of 2
  // moves the cutoff between half and double.
  if (p.wobbleDepth > 0)
    cut *= std::pow(2.0, p.wobbleDepth * (0.5 - 0.5 * std::cos(2 * kPi * p.wobbleRate * t)) -
                             p.wobbleDepth * 0.5);
  // An almost open filter with little resonance is skipped; the default 18000 Hz and 0.1 take this
  // path.
  if (cut < 17000 || p.resonance > 0.15) {
    st.filter.Run(s, cut, p.resonance);
    s = st.filter.lp;
  }
  // Dividing by tanh(1 + drive) maps an input of 1 to 1. Drive comes before the envelope, so the
  // amount of distortion does not fade with the note.
  if (p.drive > 0) s = std::tanh(s * (1.0 + p.drive)) / std::tanh(1.0 + p.drive);
  s *= env;
  if (hpCoef > 0) {
    double y = hpCoef * (st.hpState + s - st.hpPrev);
    st.hpPrev = s;
    st.hpState = y;
    s = y;
  }
  if (p.bitCrush > 0) {
    // Hold every other sample and quantise the level: the grain of an old sound chip.
    if (st.sh++ % 2 == 0) st.shValue = std::round(s * p.bitCrush) / p.bitCrush;
    s = st.shValue;
  }
  return s;
}

}  // namespace

double MidiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

Buf RenderTone(const Patch& p, double midi, uint64_t seed) {
  Rng rng(seed);
  // After three releases about 5% of the level remains; the fade in Finish takes it to zero.
  double length = p.length > 0 ? p.length : p.gate + p.release * 3;
  size_t n = static_cast<size_t>(length * kRate);
  double hz = MidiHz(midi);
  Buf out(n, 0.0f);

  Buf string;
  if (p.osc == Osc::Pluck) string = PluckString(p, hz, n, rng);
  ToneState st = StartTone(p, rng);
  // 261.6 Hz is middle C, where key tracking changes nothing. With keyTrack 1, an octave higher
  // doubles the cutoff.
  double cutBase = p.cutoff * std::pow(hz / 261.6, p.keyTrack);
  double hpCoef = p.highPass > 0 ? std::exp(-2 * kPi * p.highPass / kRate) : 0;

  for (size_t i = 0; i < n; ++i) {
    double t = i / kRate;
    double f = PitchAt(p, hz, t);
    double dt = f / kRate;
    double s = Oscillate(p, st, string, i, t, f, dt, rng);
    s = AddSubAndFifth(p, st, s, dt);
    out[i] = static_cast<float>(Shape(p, st, s, t, cutBase, hpCoef, rng));
  }
  if (p.echoLevel > 0) Echo(out, p.echoTime, p.echoFeedback, p.echoLevel);
  Finish(out, p.gain);
  return out;
}

Buf RenderDrum(const Drum& d, uint64_t seed) {
  Rng rng(seed);
  size_t n = static_cast<size_t>(d.length * kRate);
  Buf out(n, 0.0f);
  double phase = 0, modPhase = 0;
  static const double kMetal[] = {1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523};
  double metalPhase[6] = {0, 0, 0, 0, 0, 0};
  Svf noiseHp, noiseLp, metalHp;
  double chipNoise = 0;
  int chipCount = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = i / kRate;
    double s = 0;
    if (d.toneLevel > 0 && d.toneHz > 0) {
      // The pitch falls exponentially: from 150 to 50 Hz with pitchDecay 0.04, it is near 87 Hz
      // after 0.04 s.
      double f = d.toneEndHz + (d.toneHz - d.toneEndHz) * std::exp(-t / d.pitchDecay);
      modPhase += f * d.toneFmRatio / kRate;
      modPhase -= std::floor(modPhase);
      phase += f / kRate;
      phase -= std::floor(phase);
      double body = std::sin(2 * kPi * phase + d.toneFm * std::sin(2 * kPi * modPhase));
      if (d.chip) body = body >= 0 ? 0.8 : -0.8;
      s += d.toneLevel * body * std::exp(-t / d.toneDecay);
    }
    if (d.noiseLevel > 0) {
      double x;
      if (d.chip) {
        // Chip noise draws a new value on each third sample and holds it in between, which gives
        // it a coarser grain.
        if (chipCount++ % 3 == 0) chipNoise = rng.Sym();
        x = chipNoise;
      } else {
        x = rng.Sym();
      }
      noiseHp.Run(x, d.noiseLow, 0.1);
      noiseLp.Run(noiseHp.hp, d.noiseHigh, 0.1);
      double env;
      // Three bursts 0.011 s apart start at 0, 0.011 and 0.022 s. The first two use a quick 4 ms
      // decay, and only the last takes noiseAttack and noiseDecay. With one burst this is 0 and
      // the first branch is not entered.
      double lastBurst = (d.bursts - 1) * d.burstGap;
      if (t < lastBurst) {
        double u = std::fmod(t, d.burstGap);
        env = std::exp(-u / 0.004);
      } else {
        double u = t - lastBurst;
        env = d.noiseAttack > 0 && u < d.noiseAttack ? u / d.noiseAttack : 1.0;
        env *= std::exp(-u / d.noiseDecay);
      }
      s += d.noiseLevel * noiseLp.lp * env * 2.0;
    }
    if (d.metalLevel > 0) {
      double m = 0;
      for (int k = 0; k < 6; ++k) {
        metalPhase[k] += d.metalBase * kMetal[k] / kRate;
        metalPhase[k] -= std::floor(metalPhase[k]);
        // Six square waves at unrelated ratios give a clang without a clear pitch; the high-pass
        // then keeps mostly the part above 6 kHz.
        m += metalPhase[k] < 0.5 ? 1.0 : -1.0;
      }
      metalHp.Run(m / 6.0, 6000, 0.2);
      s += d.metalLevel * metalHp.hp * std::exp(-t / d.metalDecay);
    }
    if (d.clickLevel > 0 && t < 0.003) s += d.clickLevel * (1.0 - t / 0.003) * rng.Sym();
    if (d.drive > 0) s = std::tanh(s * (1.0 + d.drive)) / std::tanh(1.0 + d.drive);
    if (d.chip) s = std::round(s * 12.0) / 12.0;
    out[i] = static_cast<float>(s);
  }
  Finish(out, d.gain);
  return out;
}

void Finish(Buf& b, double peak) {
  float max = 0;
  for (float v : b) max = std::max(max, std::fabs(v));
  // A silent or empty buffer is returned untouched, which also avoids dividing by zero below.
  if (max <= 0) return;
  // Trim the tail that would be inaudible after scaling (below about -80 dB).
  float floor = max * 1e-4f;
  size_t end = b.size();
  while (end > 0 && std::fabs(b[end - 1]) < floor) --end;
  b.resize(end);
  float scale = static_cast<float>(peak) / max;
  for (float& v : b) v *= scale;
  size_t fade = std::min<size_t>(b.size(), static_cast<size_t>(0.015 * kRate));
  // Runs backwards from the last sample, which becomes exactly 0, over at most 661 samples. It
  // follows the scaling, so a peak inside this stretch ends up below `peak`.
  for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / fade;
}

std::vector<int16_t> ToPcm16(const Buf& b) {
  std::vector<int16_t> out(b.size());
  // Clamping first keeps the rounded value within -32767 to 32767, so the cast cannot overflow;
  // 0.5 becomes 16384.
  for (size_t i = 0; i < b.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

}  // namespace synth
