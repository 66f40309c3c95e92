// chartkit.cpp: the chart checks and the offline mix of a perfect play.
#include "chartkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "app/app.h"
#include "platform/platform.h"
#include "play/judge.h"

namespace chartkit {

bool Parse(const std::vector<uint8_t>& bytes, chart::ChartData& out, std::string& error) {
  const chart::ChartParse parse = chart::ParseChart(bytes, out);
  const std::string count = std::to_string(parse.count);
  switch (parse.fault) {
    case chart::ChartFault::kNone: return true;
    case chart::ChartFault::kEndsInEventCount: error = "file shorter than the event count"; break;
    case chart::ChartFault::kNegativeEventCount: error = "negative event count " + count; break;
    case chart::ChartFault::kClaimsMoreEvents:
      error = "file ends inside the events (claims " + std::to_string(parse.count + 1) + ")";
      break;
    case chart::ChartFault::kEndsInMeasureCount:
      error = "file ends before the measure count";
      break;
    case chart::ChartFault::kNegativeMeasureCount: error = "negative measure count " + count; break;
    case chart::ChartFault::kTooManyMeasures:  // no limit asked for
    case chart::ChartFault::kEndsInMeasures: error = "file ends inside the measures"; break;
    case chart::ChartFault::kEndsInBarLines: error = "file ends inside the bar lines"; break;
  }
  return false;
}

bool Load(const std::string& path, chart::ChartData& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, bytes)) return error = "cannot open " + path, false;
  return Parse(bytes, out, error);
}

std::vector<std::string> Check(const chart::ChartData& c, int bpm, const chart::ChartEntry* entry,
                               const Rules& rules) {
  std::vector<std::string> out;
  auto bad = [&](const std::string& s) {
    if (out.size() < 200) out.push_back(s);
  };
  if (bpm < 1 || bpm > 32767) {
    bad("starting tempo " + std::to_string(bpm) + " is outside 1..32767");
    return out;
  }
  if (c.measures.empty() || c.measures.size() > static_cast<size_t>(chart::kMaxMeasures))
    bad("measure count " + std::to_string(c.measures.size()) + " is outside 1..1000");
  int32_t prevTick = 0;
  for (size_t i = 0; i < c.events.size(); ++i) {
    const auto& e = c.events[i];
    std::string at = "event " + std::to_string(i) + " (tick " + std::to_string(e.Tick) + ")";
    if (e.Tick < 0) bad(at + ": negative tick");
    if (i > 0 && e.Tick < prevTick) bad(at + ": ticks out of order");
    prevTick = std::max(prevTick, e.Tick);
    switch (e.Kind) {
      case chart::kBackground:
      case chart::kLane1:
      case chart::kLane2:
      case chart::kLane3:
        if (e.Value < 0 || e.Value > 255)
          bad(at + ": slot " + std::to_string(e.Value) + " outside 0..255");
        break;
      case chart::kTempo:
        if (e.Value < 1 || e.Value > 32767)
          bad(at + ": tempo " + std::to_string(e.Value) + " outside 1..32767");
        break;
      case chart::kStop:
        if (e.Value < 0) bad(at + ": negative stop length");
        break;
      default: bad(at + ": kind " + std::to_string(e.Kind) + " is not a chart event");
    }
    if (IsNote(e.Kind) && e.Pending != 1) bad(at + ": note not stored pending (Pending 1)");
    if (IsNote(e.Kind) && e.DrawTick != e.Tick) bad(at + ": note DrawTick differs from Tick");
  }
  for (size_t i = 0; i < c.measures.size(); ++i) {
    std::string at = "measure " + std::to_string(i);
    const auto& m = c.measures[i];
    if (m.Length <= 0) bad(at + ": length " + std::to_string(m.Length) + " is not positive");
    int32_t want = i == 0 ? 0 : c.measures[i - 1].Start + c.measures[i - 1].Length;
    if (m.Start != want)
      bad(at + ": starts at " + std::to_string(m.Start) + ", not " + std::to_string(want));
    if (c.bars[i].Tick != m.Start) bad(at + ": its bar line is not on its start");
    if (c.bars[i].Visible != 1) bad(at + ": bar line not visible (Visible 1)");
    if (c.bars[i].ScreenY != chart::BarRowAt(c.bars[i].Tick, 0))
      bad(at + ": bar line stores row " + std::to_string(c.bars[i].ScreenY) + ", not its row " +
          std::to_string(chart::BarRowAt(c.bars[i].Tick, 0)) + " at tick 0");
    if (i > 0 && c.bars[i].Tick < c.bars[i - 1].Tick) bad(at + ": bar lines out of order");
  }
  if (!out.empty()) return out;  // the timing checks need a well-formed chart

  chart::Timeline tl = chart::MakeTimeline(c, bpm);
  // One lane, one note per tick; and enough time between notes of a lane to press again.
  std::map<int32_t, const chart::ChartEvent*> lastOfLane;
  double lastNoteMs = -1;
  int32_t notes = 0;
  for (const auto& e : c.events) {
    if (!IsNote(e.Kind)) continue;
    ++notes;
    lastNoteMs = std::max(lastNoteMs, tl.At(e.Tick));
    auto it = lastOfLane.find(e.Kind);
    if (it != lastOfLane.end()) {
      const auto* p = it->second;
      std::string at = "lane " + std::to_string(e.Kind) + " ticks " + std::to_string(p->Tick) +
                       " and " + std::to_string(e.Tick);
      double gap = tl.At(e.Tick) - tl.At(p->Tick);
      double need = e.Kind == chart::kLane3 ? rules.wideGapMs : rules.narrowGapMs;
      if (p->Tick == e.Tick)
        bad(at + ": two notes of one lane on one tick");
      else if (gap + 1e-9 < need)
        bad(at + ": notes " + std::to_string(gap) + " ms apart (at least " + std::to_string(need) +
            ")");
    }
    lastOfLane[e.Kind] = &e;
  }
  if (notes == 0) bad("the chart has no notes");
  double endMs = tl.At(c.EndTick());
  if (notes > 0 && endMs + 1e-9 < lastNoteMs + rules.endAfterLastNoteMs)
    bad("the last measure ends " + std::to_string(endMs - lastNoteMs) +
        " ms after the last note (at least " + std::to_string(rules.endAfterLastNoteMs) + ")");

  // GREAT for a player who presses on 60 fps frames (16, 17, 17 ms), whatever the phase of
  // that pattern at the play start: the press sees the tick count of the previous frame.
  for (int phase = 0; phase < 3 && out.size() < 200; ++phase) {
    std::vector<double> frameMs{0};
    while (frameMs.back() < endMs + 1000)
      frameMs.push_back(frameMs.back() + app::kFrameBudgets[(phase + frameMs.size()) % 3]);
    std::map<int32_t, long> lastFrame;
    for (const auto& e : c.events) {
      if (!IsNote(e.Kind)) continue;
      double noteMs = tl.At(e.Tick);
      // The frames around the note; each press sees the ticks of the step before it.
      long k0 = std::max<long>(
          1, static_cast<long>(std::lower_bound(frameMs.begin(), frameMs.end(), noteMs - 100) -
                               frameMs.begin()));
      long minFrame =
          lastFrame.count(e.Kind) ? lastFrame[e.Kind] + (e.Kind == chart::kLane3 ? 1 : 2) : 1;
      long best = -1;
      int32_t bestD = 0;
      for (long k = std::max(k0, minFrame); k < static_cast<long>(frameMs.size()) &&
                                            frameMs[static_cast<size_t>(k - 1)] < noteMs + 100;
           ++k) {
        int32_t current = tl.TicksBy(frameMs[static_cast<size_t>(k - 1)]);
        double mspt = tl.msPerTick[static_cast<size_t>(std::max(0, current - 1))];
        int32_t d = std::abs(current - e.Tick);
        if (d <= play::JudgeWindowTicks(play::kJudgeGreat, mspt) && (best < 0 || d < bestD)) {
          best = k;
          bestD = d;
        }
      }
      if (best < 0) {
        bad("lane " + std::to_string(e.Kind) + " tick " + std::to_string(e.Tick) +
            ": no 60 fps frame hits it GREAT (frame phase " + std::to_string(phase) + ")");
        lastFrame[e.Kind] = minFrame;
      } else {
        lastFrame[e.Kind] = best;
      }
    }
  }

  if (entry) {
    if (entry->bpm != bpm)
      bad("starting tempo " + std::to_string(bpm) + " differs from the table's " +
          std::to_string(entry->bpm));
    if (notes != entry->noteTotal)
      bad(std::to_string(notes) + " notes, the table says " + std::to_string(entry->noteTotal));
    std::vector<bool> filled(256, false);
    for (const auto& p : entry->sounds)
      if (p.slot >= 0 && p.slot < 256) filled[static_cast<size_t>(p.slot)] = true;
    for (const auto& e : c.events)
      if ((e.Kind == chart::kBackground || IsNote(e.Kind)) && e.Value >= 0 && e.Value < 256 &&
          !filled[static_cast<size_t>(e.Value)])
        bad("tick " + std::to_string(e.Tick) + ": slot " + std::to_string(e.Value) +
            " has no sound in the chart's list");
  }
  return out;
}

std::vector<Voice> Voices(const chart::ChartData& c, const chart::Timeline& tl,
                          const std::vector<double>& lengthMs) {
  std::vector<Voice> out;
  std::map<int32_t, size_t> playing;
  for (const auto& e : c.events) {
    if (e.Kind != chart::kBackground && !IsNote(e.Kind)) continue;
    if (e.Value < 0 || e.Value >= static_cast<int32_t>(lengthMs.size())) continue;
    double len = lengthMs[static_cast<size_t>(e.Value)];
    if (len <= 0) continue;
    double at = tl.At(e.Tick);
    auto it = playing.find(e.Value);
    if (it != playing.end()) out[it->second].endMs = std::min(out[it->second].endMs, at);
    playing[e.Value] = out.size();
    out.push_back({e.Value, at, at + len});
  }
  return out;
}

formats::Pcm Render(const chart::ChartData& c, const chart::Timeline& tl,
                    const std::vector<formats::Pcm>& slots) {
  std::vector<double> lengths(slots.size());
  for (size_t s = 0; s < slots.size(); ++s)
    lengths[s] = slots[s].samples.empty()
                     ? 0
                     : slots[s].samples.size() / slots[s].channels * 1000.0 / slots[s].rate;
  std::vector<Voice> voices = Voices(c, tl, lengths);
  double endMs = tl.At(c.EndTick());
  for (const Voice& v : voices) endMs = std::max(endMs, v.endMs);
  std::vector<float> mix(static_cast<size_t>(endMs * 44.1) + 1, 0.0f);
  for (const Voice& v : voices) {
    const formats::Pcm& p = slots[static_cast<size_t>(v.slot)];
    size_t start = static_cast<size_t>(std::llround(v.startMs * 44.1));
    size_t frames = p.samples.size() / p.channels;
    size_t stop = static_cast<size_t>((v.endMs - v.startMs) * p.rate / 1000.0);
    for (size_t i = 0; i < frames && i < stop; ++i) {
      // Resample by nearest frame if the rate differs; mix channels down to mono.
      size_t at = start + static_cast<size_t>(i * 44100.0 / p.rate);
      if (at >= mix.size()) break;
      float s = 0;
      for (int ch = 0; ch < p.channels; ++ch) s += p.samples[i * p.channels + ch];
      mix[at] += s / p.channels;
    }
  }
  formats::Pcm out;
  out.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out.samples[i] = static_cast<int16_t>(std::clamp(mix[i], -32768.0f, 32767.0f));
  return out;
}

}  // namespace chartkit
