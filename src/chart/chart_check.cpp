// chart_check.cpp: the checks a chart must pass to be played well: the file's invariants and
// the playability rules, with the chart table's numbers when the chart has an entry. The chart
// tool, the content generator and the check of a player's song folders all run this code.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/chart.h"
#include "chart/judge.h"
#include "chart/timeline.h"

namespace chart {

namespace {
// The timing checks walk every tick: a tick this far (hours of music at any tempo) bounds their
// memory, whatever a file claims.
constexpr int32_t kLongestChartTicks = 2000000;
constexpr double kLongestChartMs = 3 * 3600 * 1000.0;
}  // namespace

int32_t CountNotes(const std::vector<ChartEvent>& events) {
  int32_t notes = 0;
  for (const ChartEvent& e : events)
    if (IsNoteKind(e.Kind)) ++notes;
  return notes;
}

std::string ChartFaultText(const ChartParse& parse) {
  const std::string count = std::to_string(parse.count);
  switch (parse.fault) {
    case ChartFault::kNone: return "";
    case ChartFault::kEndsInEventCount: return "file shorter than the event count";
    case ChartFault::kNegativeEventCount: return "negative event count " + count;
    case ChartFault::kClaimsMoreEvents:
      return "file ends inside the events (claims " + std::to_string(parse.count + 1) + ")";
    case ChartFault::kEndsInMeasureCount: return "file ends before the measure count";
    case ChartFault::kNegativeMeasureCount: return "negative measure count " + count;
    case ChartFault::kTooManyMeasures: return "more than 1000 measures";
    case ChartFault::kEndsInMeasures: return "file ends inside the measures";
    case ChartFault::kEndsInBarLines: return "file ends inside the bar lines";
  }
  return "";
}

std::vector<std::string> CheckChart(const ChartData& c, int bpm, const ChartEntry* entry,
                                    const CheckRules& rules) {
  std::vector<std::string> out;
  auto bad = [&](const std::string& s) {
    if (out.size() < 200) out.push_back(s);
  };
  if (bpm < 1 || bpm > 32767) {
    bad("starting tempo " + std::to_string(bpm) + " is outside 1..32767");
    return out;
  }
  if (c.measures.empty() || c.measures.size() > static_cast<size_t>(kMaxMeasures))
    bad("measure count " + std::to_string(c.measures.size()) + " is outside 1..1000");
  // In 64 bits: a damaged file's measure may start and last near the 32-bit limit.
  const int64_t end =
      c.measures.empty() ? 0 : int64_t{c.measures.back().Start} + c.measures.back().Length;
  if (end > kLongestChartTicks)
    bad("the last measure ends at tick " + std::to_string(end) +
        ", beyond the longest chart there can be");
  int32_t prevTick = 0;
  for (size_t i = 0; i < c.events.size(); ++i) {
    const auto& e = c.events[i];
    // Named only when there is something to say: a chart has thousands of events.
    auto at = [&] {
      return "event " + std::to_string(i) + " (tick " + std::to_string(e.Tick) + ")";
    };
    if (e.Tick < 0) bad(at() + ": negative tick");
    if (e.Tick > kLongestChartTicks) bad(at() + ": beyond the longest chart there can be");
    if (i > 0 && e.Tick < prevTick) bad(at() + ": ticks out of order");
    prevTick = std::max(prevTick, e.Tick);
    switch (e.Kind) {
      case kBackground:
      case kLane1:
      case kLane2:
      case kLane3:
        if (e.Value < 0 || e.Value > 255)
          bad(at() + ": slot " + std::to_string(e.Value) + " outside 0..255");
        break;
      case kTempo:
        if (e.Value < 1 || e.Value > 32767)
          bad(at() + ": tempo " + std::to_string(e.Value) + " outside 1..32767");
        break;
      case kStop:
        if (e.Value < 0) bad(at() + ": negative stop length");
        break;
      default: bad(at() + ": kind " + std::to_string(e.Kind) + " is not a chart event");
    }
    if (IsNoteKind(e.Kind) && e.Pending != 1) bad(at() + ": note not stored pending (Pending 1)");
    if (IsNoteKind(e.Kind) && e.DrawTick != e.Tick) bad(at() + ": note DrawTick differs from Tick");
  }
  for (size_t i = 0; i < c.measures.size(); ++i) {
    std::string at = "measure " + std::to_string(i);
    const auto& m = c.measures[i];
    if (m.Length <= 0) bad(at + ": length " + std::to_string(m.Length) + " is not positive");
    int64_t want = i == 0 ? 0 : int64_t{c.measures[i - 1].Start} + c.measures[i - 1].Length;
    if (m.Start != want)
      bad(at + ": starts at " + std::to_string(m.Start) + ", not " + std::to_string(want));
    if (c.bars[i].Tick != m.Start) bad(at + ": its bar line is not on its start");
    if (c.bars[i].Visible != 1) bad(at + ": bar line not visible (Visible 1)");
    if (c.bars[i].ScreenY != BarRowAt(c.bars[i].Tick, 0))
      bad(at + ": bar line stores row " + std::to_string(c.bars[i].ScreenY) + ", not its row " +
          std::to_string(BarRowAt(c.bars[i].Tick, 0)) + " at tick 0");
    if (i > 0 && c.bars[i].Tick < c.bars[i - 1].Tick) bad(at + ": bar lines out of order");
  }
  if (!out.empty()) return out;  // the timing checks need a well-formed chart

  Timeline tl = MakeTimeline(c, bpm);
  // One lane, one note per tick; and enough time between notes of a lane to press again.
  const ChartEvent* lastOfLane[3] = {};  // by lane kind - kLane1
  double lastNoteMs = -1;
  int32_t notes = 0;
  for (const auto& e : c.events) {
    if (!IsNoteKind(e.Kind)) continue;
    ++notes;
    lastNoteMs = std::max(lastNoteMs, tl.At(e.Tick));
    if (const ChartEvent* p = lastOfLane[e.Kind - kLane1]) {
      auto at = [&] {
        return "lane " + std::to_string(e.Kind) + " ticks " + std::to_string(p->Tick) + " and " +
               std::to_string(e.Tick);
      };
      double gap = tl.At(e.Tick) - tl.At(p->Tick);
      double need = e.Kind == kLane3 ? rules.wideGapMs : rules.narrowGapMs;
      if (p->Tick == e.Tick)
        bad(at() + ": two notes of one lane on one tick");
      else if (gap + 1e-9 < need)
        bad(at() + ": notes " + std::to_string(gap) + " ms apart (at least " +
            std::to_string(need) + ")");
    }
    lastOfLane[e.Kind - kLane1] = &e;
  }
  if (notes == 0) bad("the chart has no notes");
  double endMs = tl.At(c.EndTick());
  if (notes > 0 && endMs + 1e-9 < lastNoteMs + rules.endAfterLastNoteMs)
    bad("the last measure ends " + std::to_string(endMs - lastNoteMs) +
        " ms after the last note (at least " + std::to_string(rules.endAfterLastNoteMs) + ")");
  // Stops can stretch a few ticks over any time; the frame walk below keeps one entry a frame.
  if (endMs > kLongestChartMs) {
    bad("the chart lasts " + std::to_string(static_cast<int64_t>(endMs / 60000)) +
        " minutes, longer than the longest chart there can be (3 hours)");
    return out;
  }

  // GREAT for a player who presses on 60 fps frames (16, 17, 17 ms), whatever the phase of
  // that pattern at the play start: the press sees the tick count of the previous frame.
  for (int phase = 0; phase < 3 && out.size() < 200; ++phase) {
    std::vector<double> frameMs{0};
    frameMs.reserve(static_cast<size_t>((endMs + 1000) / 16) + 2);
    while (frameMs.back() < endMs + 1000)
      frameMs.push_back(frameMs.back() + kFrameBudgets[(phase + frameMs.size()) % 3]);
    // The tick count each frame's press sees, and the GREAT window at that tick's length,
    // walked once along the timeline: a long chart has thousands of frames and notes.
    std::vector<int32_t> ticksAt(frameMs.size()), greatAt(frameMs.size());
    size_t walked = 0;
    double windowMspt = -1;
    int32_t window = 0;
    for (size_t f = 0; f < frameMs.size(); ++f) {
      if (frameMs[f] < tl.due.back()) {
        while (walked < tl.due.size() && tl.due[walked] <= frameMs[f]) ++walked;
        ticksAt[f] = static_cast<int32_t>(walked);
      } else {
        ticksAt[f] = tl.TicksBy(frameMs[f]);
      }
      const size_t tick =
          std::min(static_cast<size_t>(std::max(0, ticksAt[f] - 1)), tl.msPerTick.size() - 1);
      if (tl.msPerTick[tick] != windowMspt) {
        windowMspt = tl.msPerTick[tick];
        window = chart::JudgeWindowTicks(chart::kJudgeGreat, windowMspt);
      }
      greatAt[f] = window;
    }
    long lastFrame[3] = {-1, -1, -1};  // by lane kind - kLane1; -1 before its first note
    for (const auto& e : c.events) {
      if (!IsNoteKind(e.Kind)) continue;
      double noteMs = tl.At(e.Tick);
      // The frames around the note; each press sees the ticks of the step before it.
      long k0 = std::max<long>(
          1, static_cast<long>(std::lower_bound(frameMs.begin(), frameMs.end(), noteMs - 100) -
                               frameMs.begin()));
      long& laneLast = lastFrame[e.Kind - kLane1];
      long minFrame = laneLast >= 0 ? laneLast + (e.Kind == kLane3 ? 1 : 2) : 1;
      long best = -1;
      int32_t bestD = 0;
      for (long k = std::max(k0, minFrame); k < static_cast<long>(frameMs.size()) &&
                                            frameMs[static_cast<size_t>(k - 1)] < noteMs + 100;
           ++k) {
        const size_t f = static_cast<size_t>(k - 1);
        int32_t d = std::abs(ticksAt[f] - e.Tick);
        if (d <= greatAt[f] && (best < 0 || d < bestD)) {
          best = k;
          bestD = d;
        }
      }
      if (best < 0) {
        bad("lane " + std::to_string(e.Kind) + " tick " + std::to_string(e.Tick) +
            ": no 60 fps frame hits it GREAT (frame phase " + std::to_string(phase) + ")");
        laneLast = minFrame;
      } else {
        laneLast = best;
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
      if ((e.Kind == kBackground || IsNoteKind(e.Kind)) && e.Value >= 0 && e.Value < 256 &&
          !filled[static_cast<size_t>(e.Value)])
        bad("tick " + std::to_string(e.Tick) + ": slot " + std::to_string(e.Value) +
            " has no sound in the chart's list");
  }
  return out;
}

}  // namespace chart
