// mix_report.h: the figures an author reads to judge how a chart's perfect play sounds: how
// much of the music the player's notes carry, whether a note is heard over the rest, slots that
// collide or cut each other, clicks, DC offset, the lead-in, the low end, the dynamics and the
// note density. Loudness comes from a meter the caller supplies (the chart tool's measures it
// to the broadcast loudness standard with libebur128).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chartkit.h"

namespace chartkit {

constexpr int kMixRate = 44100;

// Loudness measurements on mono 44100 Hz signals in full-scale units (-1..1).
struct Meter {
  std::function<double(const std::vector<float>&)> integrated;  // LUFS, -inf when silent
  std::function<double(const std::vector<float>&)> range;       // loudness range, LU
  // Loudness-weighted mean square of x[preroll, preroll + n); the weighting filters run from
  // x[0], so the preroll settles them.
  std::function<double(const float* x, size_t preroll, size_t n)> power;
};

// The thresholds behind the figures.
struct MixRules {
  double buriedDb = 10.0;         // a note this far under the rest of the mix is buried
  double buriedWindowMs = 150.0;  // ... over the first part of its sound
  double audible = 0.01;          // -40 dBFS: a cut sound above it is still heard; a step
                                  // of the waveform above it clicks
  double cutWindowMs = 10.0;      // the level of a cut sound: its peak over what it would play
  double lowHz = 250.0;           // the low end
  int firstSampleLimit = 100;     // a sound that starts further from zero clicks
};

struct MixFigures {
  int notes = 0;
  double seconds = 0;  // length by the play clock
  double firstNoteSeconds = 0;
  double firstNoteBeats = 0;  // ticks / kTicksPerBeat
  double noteShare = 0;       // of the weighted energy, 0..1
  double loudness = 0;        // integrated, LUFS
  double backgroundLoudness = 0;
  double drop = 0;   // LU lost when every note is missed
  double range = 0;  // loudness range of the full mix, LU
  int buried = 0;
  int collisions = 0;       // notes with a background event on their slot and tick
  int cutNotes = 0;         // note sounds cut by a background restart while still heard
  int clicks = 0;           // restarts that leave a step in the waveform
  double dcDb = -200;       // mean of the mix, dBFS
  int firstSampleMax = 0;   // the largest first sample of the chart's sounds (16-bit)
  int firstSampleOver = 0;  // files whose first sample is beyond the limit
  double lowShare = 0;      // energy below lowHz, 0..1
  double notesPerSecond = 0;
  int peak2s = 0;                            // most notes within any two seconds
  int drumBars = 0;                          // distinct bars of unpitched sounds
  int unusedSlots = 0;                       // listed slots no event plays
  std::map<std::string, int> buriedBySound;  // file -> buried notes that play it
  std::vector<std::string> unusedSounds;     // the files of the unused slots
};

// One sound started by an event: where it plays in the mix, in samples.
struct SoundSpan {
  size_t event;
  int32_t slot;
  bool note;
  size_t start;
  size_t end;       // the sound's end, or where its slot restarts
  long cutBy = -1;  // the event that restarts the slot while the sound lasts
};

// A file stem ending in "_<note><octave>" is pitched; the rest are drums and effects.
inline bool IsPitchedFile(const std::string& file) {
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
inline std::vector<SoundSpan> Spans(const chart::ChartData& c, const chart::Timeline& tl,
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
inline double PeakAfter(const std::vector<float>& s, size_t offset, size_t window) {
  double peak = 0;
  for (size_t i = offset; i < s.size() && i < offset + window; ++i)
    peak = std::max(peak, static_cast<double>(std::fabs(s[i])));
  return peak;
}

// A fourth-order low-pass (two Butterworth sections): the part of a signal below hz.
inline std::vector<float> LowPass(const std::vector<float>& x, double hz) {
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
inline int PeakNotes(const chart::ChartData& c, const chart::Timeline& tl, double ms) {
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
inline int DistinctDrumBars(const chart::ChartData& c, const std::vector<std::string>& files) {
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
inline bool Buried(const std::vector<float>& mix, const std::vector<float>& sound,
                   const SoundSpan& s, const Meter& meter, const MixRules& rules = {}) {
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

// All the figures of one chart. slots[s] is the decoded sound of slot s (empty when none) and
// files[s] its file name; sounds at other rates are taken frame by frame at the nearest time.
inline MixFigures MixReport(const chart::ChartData& c, const chart::Timeline& tl,
                            const std::vector<formats::Pcm>& slots,
                            const std::vector<std::string>& files, const Meter& meter,
                            const MixRules& rules = {}) {
  MixFigures f;
  std::vector<std::vector<float>> sounds(slots.size());
  std::set<std::string> seenFiles;
  for (size_t s = 0; s < slots.size(); ++s) {
    const formats::Pcm& p = slots[s];
    if (p.samples.empty() || p.channels < 1) continue;
    size_t frames = p.samples.size() / static_cast<size_t>(p.channels);
    size_t n = static_cast<size_t>(frames * static_cast<double>(kMixRate) / p.rate);
    sounds[s].resize(n);
    for (size_t i = 0; i < n; ++i) {
      size_t from =
          std::min(frames - 1, static_cast<size_t>(i * static_cast<double>(p.rate) / kMixRate));
      float sum = 0;
      for (int ch = 0; ch < p.channels; ++ch)
        sum += p.samples[from * static_cast<size_t>(p.channels) + static_cast<size_t>(ch)];
      sounds[s][i] = sum / p.channels / 32768.0f;
    }
    int first = 0;
    for (int ch = 0; ch < p.channels; ++ch)
      first = std::max(first, std::abs(static_cast<int>(p.samples[static_cast<size_t>(ch)])));
    std::string name = s < files.size() && !files[s].empty() ? files[s] : std::to_string(s);
    if (seenFiles.insert(name).second) {
      f.firstSampleMax = std::max(f.firstSampleMax, first);
      if (first > rules.firstSampleLimit) ++f.firstSampleOver;
    }
  }

  // The notes: count, lead-in, density.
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

  // Slots listed and never played.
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

  // The three mixes: the whole play, the notes alone, the background alone.
  std::vector<size_t> lengths(sounds.size());
  for (size_t i = 0; i < sounds.size(); ++i) lengths[i] = sounds[i].size();
  std::vector<SoundSpan> spans = Spans(c, tl, lengths);
  size_t length = static_cast<size_t>(tl.At(c.EndTick()) * kMixRate / 1000.0) + 1;
  for (const SoundSpan& s : spans) length = std::max(length, s.end);
  std::vector<float> notes(length, 0.0f), rest(length, 0.0f);
  size_t cutWindow = static_cast<size_t>(rules.cutWindowMs * kMixRate / 1000.0);
  for (const SoundSpan& s : spans) {
    const std::vector<float>& snd = sounds[static_cast<size_t>(s.slot)];
    std::vector<float>& to = s.note ? notes : rest;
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
  std::vector<float> mix(length);
  double sum = 0;
  for (size_t i = 0; i < length; ++i) {
    mix[i] = notes[i] + rest[i];
    sum += mix[i];
  }
  f.dcDb = sum == 0 ? -200.0 : 20 * std::log10(std::fabs(sum / length));

  double noteEnergy = meter.power(notes.data(), 0, length) * length;
  double restEnergy = meter.power(rest.data(), 0, length) * length;
  f.noteShare = noteEnergy + restEnergy > 0 ? noteEnergy / (noteEnergy + restEnergy) : 0;
  f.loudness = meter.integrated(mix);
  f.backgroundLoudness = meter.integrated(rest);
  f.drop = f.loudness - f.backgroundLoudness;
  f.range = meter.range(mix);

  std::vector<float> low = LowPass(mix, rules.lowHz);
  double lowEnergy = 0, allEnergy = 0;
  for (size_t i = 0; i < length; ++i) {
    lowEnergy += static_cast<double>(low[i]) * low[i];
    allEnergy += static_cast<double>(mix[i]) * mix[i];
  }
  f.lowShare = allEnergy > 0 ? lowEnergy / allEnergy : 0;

  // Buried notes: each note's own sound against everything else over its first moments.
  for (const SoundSpan& s : spans)
    if (s.note && Buried(mix, sounds[static_cast<size_t>(s.slot)], s, meter, rules)) {
      ++f.buried;
      ++f.buriedBySound[static_cast<size_t>(s.slot) < files.size()
                            ? files[static_cast<size_t>(s.slot)]
                            : std::to_string(s.slot)];
    }
  return f;
}

// The figures as the chart tool prints them, one "name: value" line each.
inline std::string FormatFigures(const MixFigures& f, const MixRules& rules = {}) {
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
