// mix_report.cpp: the mix figures of a chart's perfect play, measured step by step: the slots'
// sounds at the mix rate, the notes' count and density, the slots nobody plays, the three mixes
// (the whole play, the notes alone, the background alone) and what each of them measures.
#include "mix_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace chartkit {

// A file stem ending in "_<note><octave>" is pitched; the rest are drums and effects.
bool IsPitchedFile(const std::string& file) {
  std::string stem = file.substr(0, file.rfind('.'));
  size_t cut = stem.rfind('_');
  if (cut == std::string::npos) return false;
  std::string tail = stem.substr(cut + 1);
  if (tail.size() < 2 || tail.size() > 3 || tail[0] < 'a' || tail[0] > 'g') return false;
  if (tail.size() == 3 && tail[1] != 's') return false;
  return tail.back() >= '0' && tail.back() <= '9';
}

// Every sound of a perfect play with its span; lengths[slot] is each slot's sound length in
// samples (0: no sound).
std::vector<SoundSpan> Spans(const chart::ChartData& c, const chart::Timeline& tl,
                             const std::vector<size_t>& lengths) {
  std::vector<SoundSpan> out;
  std::map<int32_t, size_t> playing;
  for (size_t i = 0; i < c.events.size(); ++i) {
    const chart::ChartEvent& e = c.events[i];
    if (e.Kind != chart::kBackground && !IsNote(e.Kind)) continue;
    if (e.Value < 0 || e.Value >= static_cast<int32_t>(lengths.size())) continue;
    size_t length = lengths[static_cast<size_t>(e.Value)];
    if (length == 0) continue;
    size_t at = static_cast<size_t>(std::llround(tl.At(e.Tick) * kMixRate / 1000.0));
    auto it = playing.find(e.Value);
    if (it != playing.end() && out[it->second].end > at) {
      out[it->second].end = std::max(out[it->second].start, at);
      out[it->second].cutBy = static_cast<long>(i);
    }
    playing[e.Value] = out.size();
    out.push_back({i, e.Value, IsNote(e.Kind), at, at + length});
  }
  return out;
}

// The peak of a slot's sound over the window it would still have played after offset.
double PeakAfter(const std::vector<float>& s, size_t offset, size_t window) {
  double peak = 0;
  for (size_t i = offset; i < s.size() && i < offset + window; ++i)
    peak = std::max(peak, static_cast<double>(std::fabs(s[i])));
  return peak;
}

// A fourth-order low-pass (two Butterworth sections): the part of a signal below hz.
std::vector<float> LowPass(const std::vector<float>& x, double hz) {
  std::vector<float> y = x;
  for (double q : {0.54119610, 1.30656296}) {
    double w = 2 * 3.14159265358979 * hz / kMixRate, alpha = std::sin(w) / (2 * q),
           cw = std::cos(w);
    double a0 = 1 + alpha;
    double b0 = (1 - cw) / 2 / a0, b1 = (1 - cw) / a0, b2 = b0;
    double a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& v : y) {
      double in = v, out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = in, y2 = y1, y1 = out;
      v = static_cast<float>(out);
    }
  }
  return y;
}

// Most notes within any window of ms milliseconds.
int PeakNotes(const chart::ChartData& c, const chart::Timeline& tl, double ms) {
  std::vector<double> at;
  for (const auto& e : c.events)
    if (IsNote(e.Kind)) at.push_back(tl.At(e.Tick));
  std::sort(at.begin(), at.end());
  int best = 0;
  for (size_t i = 0, j = 0; i < at.size(); ++i) {
    while (at[i] - at[j] >= ms) ++j;
    best = std::max(best, static_cast<int>(i - j + 1));
  }
  return best;
}

// Distinct bars of the unpitched sounds (drums, effects): each measure's hits as (offset,
// file); empty measures do not count.
int DistinctDrumBars(const chart::ChartData& c, const std::vector<std::string>& files) {
  std::set<std::vector<std::pair<int32_t, std::string>>> bars;
  size_t e = 0;
  for (const chart::MeasureSpan& m : c.measures) {
    std::vector<std::pair<int32_t, std::string>> hits;
    while (e < c.events.size() && c.events[e].Tick < m.Start) ++e;
    for (size_t i = e; i < c.events.size() && c.events[i].Tick < m.Start + m.Length; ++i) {
      const chart::ChartEvent& ev = c.events[i];
      if (ev.Kind != chart::kBackground && !IsNote(ev.Kind)) continue;
      if (ev.Value < 0 || ev.Value >= static_cast<int32_t>(files.size())) continue;
      const std::string& f = files[static_cast<size_t>(ev.Value)];
      if (!f.empty() && !IsPitchedFile(f)) hits.push_back({ev.Tick - m.Start, f});
    }
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    if (!hits.empty()) bars.insert(hits);
  }
  return static_cast<int>(bars.size());
}

// Whether a sound (a note's) is buried in the mix it is part of: over the first moments of
// the sound, its own weighted power lies more than the rules' margin under everything else's.
bool Buried(const std::vector<float>& mix, const std::vector<float>& sound, const SoundSpan& s,
            const Meter& meter, const MixRules& rules) {
  size_t window = static_cast<size_t>(rules.buriedWindowMs * kMixRate / 1000.0);
  size_t preroll = kMixRate / 20;  // settles the weighting filters
  std::vector<float> own(preroll + window), others(preroll + window);
  for (size_t k = 0; k < own.size(); ++k) {
    long at = static_cast<long>(s.start) - static_cast<long>(preroll) + static_cast<long>(k);
    bool inside = at >= 0 && static_cast<size_t>(at) < mix.size();
    size_t i = static_cast<size_t>(at);
    float mine = inside && i >= s.start && i < s.end ? sound[i - s.start] : 0.0f;
    own[k] = mine;
    others[k] = inside ? mix[i] - mine : 0.0f;
  }
  double p = meter.power(own.data(), preroll, window);
  double q = meter.power(others.data(), preroll, window);
  return p <= 0 || (q > 0 && 10 * std::log10(p / q) < -rules.buriedDb);
}

namespace {

// A slot's sound as the mix plays it: mono, full-scale, at the mix rate.
std::vector<float> AtMixRate(const formats::Pcm& p) {
  size_t frames = p.samples.size() / static_cast<size_t>(p.channels);
  size_t n = static_cast<size_t>(frames * static_cast<double>(kMixRate) / p.rate);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    size_t from =
        std::min(frames - 1, static_cast<size_t>(i * static_cast<double>(p.rate) / kMixRate));
    float sum = 0;
    for (int ch = 0; ch < p.channels; ++ch)
      sum += p.samples[from * static_cast<size_t>(p.channels) + static_cast<size_t>(ch)];
    out[i] = sum / p.channels / 32768.0f;
  }
  return out;
}

// Every slot's sound at the mix rate (empty when none); the largest first sample is counted
// once a file, however many slots play it.
std::vector<std::vector<float>> SlotSounds(const std::vector<formats::Pcm>& slots,
                                           const std::vector<std::string>& files,
                                           const MixRules& rules, MixFigures& f) {
  std::vector<std::vector<float>> sounds(slots.size());
  std::set<std::string> seenFiles;
  for (size_t s = 0; s < slots.size(); ++s) {
    const formats::Pcm& p = slots[s];
    if (p.samples.empty() || p.channels < 1) continue;
    sounds[s] = AtMixRate(p);
    int first = 0;
    for (int ch = 0; ch < p.channels; ++ch)
      first = std::max(first, std::abs(static_cast<int>(p.samples[static_cast<size_t>(ch)])));
    std::string name = s < files.size() && !files[s].empty() ? files[s] : std::to_string(s);
    if (seenFiles.insert(name).second) {
      f.firstSampleMax = std::max(f.firstSampleMax, first);
      if (first > rules.firstSampleLimit) ++f.firstSampleOver;
    }
  }
  return sounds;
}

// The notes: count, lead-in, density.
void CountNotes(const chart::ChartData& c, const chart::Timeline& tl,
                const std::vector<std::string>& files, MixFigures& f) {
  double firstMs = -1;
  int32_t firstTick = -1;
  for (const auto& e : c.events)
    if (IsNote(e.Kind)) {
      ++f.notes;
      if (firstTick < 0) firstTick = e.Tick, firstMs = tl.At(e.Tick);
    }
  f.seconds = tl.LengthMs(c) / 1000.0;
  f.firstNoteSeconds = std::max(0.0, firstMs / 1000.0);
  f.firstNoteBeats = std::max(0, firstTick) / static_cast<double>(chart::kTicksPerBeat);
  f.notesPerSecond = f.seconds > 0 ? f.notes / f.seconds : 0;
  f.peak2s = PeakNotes(c, tl, 2000.0);
  f.drumBars = DistinctDrumBars(c, files);
}

// Slots listed and never played, and notes that share their slot and tick with a background
// event.
void CountUnusedAndCollisions(const chart::ChartData& c, const std::vector<formats::Pcm>& slots,
                              const std::vector<std::string>& files, MixFigures& f) {
  std::vector<bool> played(slots.size(), false);
  std::set<std::pair<int32_t, int32_t>> background;  // (tick, slot)
  for (const auto& e : c.events)
    if ((e.Kind == chart::kBackground || IsNote(e.Kind)) && e.Value >= 0 &&
        e.Value < static_cast<int32_t>(played.size())) {
      played[static_cast<size_t>(e.Value)] = true;
      if (e.Kind == chart::kBackground) background.insert({e.Tick, e.Value});
    }
  for (size_t s = 0; s < slots.size(); ++s)
    if (!slots[s].samples.empty() && !played[s]) {
      ++f.unusedSlots;
      f.unusedSounds.push_back(s < files.size() ? files[s] : std::to_string(s));
    }
  for (const auto& e : c.events)
    if (IsNote(e.Kind) && background.count({e.Tick, e.Value})) ++f.collisions;
}

// The three mixes of a perfect play.
struct Mixes {
  std::vector<float> notes;  // the notes alone
  std::vector<float> rest;   // the background alone
  std::vector<float> mix;    // the whole play
};

// Mixes every span into the notes or the background, counting on the way the restarts that
// click and the notes a background restart cuts while they are still heard.
Mixes MixSpans(const chart::ChartData& c, const chart::Timeline& tl,
               const std::vector<SoundSpan>& spans, const std::vector<std::vector<float>>& sounds,
               const MixRules& rules, MixFigures& f) {
  size_t length = static_cast<size_t>(tl.At(c.EndTick()) * kMixRate / 1000.0) + 1;
  for (const SoundSpan& s : spans) length = std::max(length, s.end);
  Mixes m{std::vector<float>(length, 0.0f), std::vector<float>(length, 0.0f),
          std::vector<float>(length)};
  size_t cutWindow = static_cast<size_t>(rules.cutWindowMs * kMixRate / 1000.0);
  for (const SoundSpan& s : spans) {
    const std::vector<float>& snd = sounds[static_cast<size_t>(s.slot)];
    std::vector<float>& to = s.note ? m.notes : m.rest;
    for (size_t i = s.start; i < s.end; ++i) to[i] += snd[i - s.start];
    // A restart on the sound's own first sample replaces it before it is heard.
    if (s.cutBy < 0 || s.end == s.start) continue;
    // The cut drops the sound from its current sample to nothing: a step of that size.
    size_t at = s.end - s.start;
    if (at < snd.size() && std::fabs(snd[at]) > rules.audible) ++f.clicks;
    if (s.note && c.events[static_cast<size_t>(s.cutBy)].Kind == chart::kBackground &&
        PeakAfter(snd, at, cutWindow) > rules.audible)
      ++f.cutNotes;
  }
  for (size_t i = 0; i < length; ++i) m.mix[i] = m.notes[i] + m.rest[i];
  return m;
}

// What the mixes measure: DC offset, the notes' share of the energy, loudness with and without
// the notes, the loudness range and the share of the low end.
void MeasureMixes(const Mixes& m, const Meter& meter, const MixRules& rules, MixFigures& f) {
  size_t length = m.mix.size();
  double sum = 0;
  for (size_t i = 0; i < length; ++i) sum += m.mix[i];
  f.dcDb = sum == 0 ? -200.0 : 20 * std::log10(std::fabs(sum / length));

  double noteEnergy = meter.power(m.notes.data(), 0, length) * length;
  double restEnergy = meter.power(m.rest.data(), 0, length) * length;
  f.noteShare = noteEnergy + restEnergy > 0 ? noteEnergy / (noteEnergy + restEnergy) : 0;
  f.loudness = meter.integrated(m.mix);
  f.backgroundLoudness = meter.integrated(m.rest);
  f.drop = f.loudness - f.backgroundLoudness;
  f.range = meter.range(m.mix);

  std::vector<float> low = LowPass(m.mix, rules.lowHz);
  double lowEnergy = 0, allEnergy = 0;
  for (size_t i = 0; i < length; ++i) {
    lowEnergy += static_cast<double>(low[i]) * low[i];
    allEnergy += static_cast<double>(m.mix[i]) * m.mix[i];
  }
  f.lowShare = allEnergy > 0 ? lowEnergy / allEnergy : 0;
}

// Buried notes: each note's own sound against everything else over its first moments.
void CountBuried(const std::vector<float>& mix, const std::vector<SoundSpan>& spans,
                 const std::vector<std::vector<float>>& sounds,
                 const std::vector<std::string>& files, const Meter& meter, const MixRules& rules,
                 MixFigures& f) {
  for (const SoundSpan& s : spans)
    if (s.note && Buried(mix, sounds[static_cast<size_t>(s.slot)], s, meter, rules)) {
      ++f.buried;
      ++f.buriedBySound[static_cast<size_t>(s.slot) < files.size()
                            ? files[static_cast<size_t>(s.slot)]
                            : std::to_string(s.slot)];
    }
}

}  // namespace

MixFigures MixReport(const chart::ChartData& c, const chart::Timeline& tl,
                     const std::vector<formats::Pcm>& slots, const std::vector<std::string>& files,
                     const Meter& meter, const MixRules& rules) {
  MixFigures f;
  std::vector<std::vector<float>> sounds = SlotSounds(slots, files, rules, f);
  CountNotes(c, tl, files, f);
  CountUnusedAndCollisions(c, slots, files, f);
  std::vector<size_t> lengths(sounds.size());
  for (size_t i = 0; i < sounds.size(); ++i) lengths[i] = sounds[i].size();
  std::vector<SoundSpan> spans = Spans(c, tl, lengths);
  Mixes m = MixSpans(c, tl, spans, sounds, rules, f);
  MeasureMixes(m, meter, rules, f);
  CountBuried(m.mix, spans, sounds, files, meter, rules, f);
  return f;
}

// The figures as the chart tool prints them, one "name: value" line each.
std::string FormatFigures(const MixFigures& f, const MixRules& rules) {
  char buf[2048];
  std::snprintf(buf, sizeof buf,
                "notes: %d\n"
                "length: %.1f s\n"
                "first note: %.2f s (%.1f beats)\n"
                "note energy share: %.1f %%\n"
                "loudness: %.1f LUFS\n"
                "loudness without the notes: %.1f LUFS\n"
                "loudness drop when every note is missed: %.1f LU\n"
                "buried notes: %d (%.1f %%)\n"
                "same-tick collisions: %d\n"
                "cut notes: %d\n"
                "restart clicks: %d\n"
                "dc offset: %.1f dBFS\n"
                "largest first sample: %d (%d files beyond %d)\n"
                "energy below 250 Hz: %.1f %%\n"
                "loudness range: %.1f LU\n"
                "notes per second: %.2f\n"
                "peak notes in 2 s: %d\n"
                "distinct drum bars: %d\n"
                "unused slots: %d\n",
                f.notes, f.seconds, f.firstNoteSeconds, f.firstNoteBeats, 100 * f.noteShare,
                f.loudness, f.backgroundLoudness, f.drop, f.buried,
                f.notes ? 100.0 * f.buried / f.notes : 0.0, f.collisions, f.cutNotes, f.clicks,
                f.dcDb, f.firstSampleMax, f.firstSampleOver, rules.firstSampleLimit,
                100 * f.lowShare, f.range, f.notesPerSecond, f.peak2s, f.drumBars, f.unusedSlots);
  std::string out = buf;
  // Where to look: the sounds with the most buried notes, and the unused files.
  std::vector<std::pair<int, std::string>> worst;
  for (const auto& [file, n] : f.buriedBySound) worst.push_back({-n, file});
  std::sort(worst.begin(), worst.end());
  if (!worst.empty()) out += "buried notes by sound:";
  for (size_t i = 0; i < worst.size() && i < 8; ++i)
    out += " " + worst[i].second + " " + std::to_string(-worst[i].first);
  if (!worst.empty()) out += "\n";
  if (!f.unusedSounds.empty()) out += "unused sounds:";
  for (const std::string& file : f.unusedSounds) out += " " + file;
  if (!f.unusedSounds.empty()) out += "\n";
  return out;
}

}  // namespace chartkit
