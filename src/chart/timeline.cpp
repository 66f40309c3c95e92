// timeline.cpp: tick lengths and the walk of the play clock over a chart's events.
#include "chart/timeline.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/checked.h"
#include "base/errors.h"

namespace chart {

double TickLength(int32_t bpm) {
  if (bpm < 0) base::Raise(base::kInvalidArgument, "Negative tempo " + std::to_string(bpm));
  // At 125 bpm a beat lasts 480 ms, so a tick lasts 10 ms.
  return base::Divide(60000.0, static_cast<double>(bpm)) / kTicksPerBeat;
}

void TimeEvent(const ChartEvent& e, double& msPerTick, double& nextTickTime) {
  if (e.Kind == kTempo) {
    msPerTick = TickLength(e.Value);
  } else if (e.Kind == kStop) {
    nextTickTime += static_cast<double>(e.Value) * msPerTick;
  }
}

void ClockEvent(const ChartEvent& e, double& nextTickTime) {
  // The range check comes first, so a tempo outside int16 raises before ChartBpm or MsPerTick
  // changes.
  if (e.Kind == kTempo) state.ChartBpm = base::ToInt16(e.Value);
  TimeEvent(e, state.MsPerTick, nextTickTime);
}

void ApplyTempo() { state.MsPerTick = TickLength(state.ChartBpm); }

double Timeline::At(int32_t tick) const {
  if (tick < 0) return 0;
  if (static_cast<size_t>(tick) < due.size()) return due[static_cast<size_t>(tick)];
  // The last stored index is size - 1: with 4 entries, tick 5 lies two tick lengths past due[3].
  return due.back() + (tick - static_cast<int32_t>(due.size()) + 1) * msPerTick.back();
}

int32_t Timeline::TicksBy(double e) const {
  // upper_bound counts the entries at or before e, so a tick due exactly at e is included: due
  // times 0, 10, 20 and e = 10 give 2.
  if (e < due.back())
    return static_cast<int32_t>(std::upper_bound(due.begin(), due.end(), e) - due.begin());
  // Past the walked ticks the clock goes on at the last tick length, a tick at a time.
  double next = due.back();
  // Starts one short because the loop's first pass counts the last stored tick itself.
  int32_t ticks = static_cast<int32_t>(due.size()) - 1;
  while (e >= next && ticks < INT32_MAX) {
    next += msPerTick.back();
    ++ticks;
  }
  return ticks;
}

double Timeline::LengthMs(const ChartData& c) const { return At(std::max(0, c.EndTick() - 1)); }

Timeline MakeTimeline(const std::vector<ChartEvent>& events, int32_t endTick, int32_t bpm) {
  int32_t last = endTick;
  for (const ChartEvent& e : events) last = std::max(last, e.Tick);
  Timeline tl;
  tl.due.resize(static_cast<size_t>(last) + 2);
  tl.msPerTick.resize(tl.due.size());
  double msPerTick = TickLength(bpm);
  double next = 0;
  size_t i = 0;
  for (size_t t = 0; t < tl.due.size(); ++t) {
    tl.due[t] = next;
    // i only moves forward, so an event listed after a later tick's event is consumed here without
    // firing.
    for (; i < events.size() && events[i].Tick <= static_cast<int32_t>(t); ++i) {
      const ChartEvent& e = events[i];
      if (e.Tick != static_cast<int32_t>(t)) continue;
      if (e.Kind == kTempo && (e.Value < 1 || e.Value > 32767)) continue;
      TimeEvent(e, msPerTick, next);
    }
    tl.msPerTick[t] = msPerTick;
    // At 10 ms a tick, a stop of 48 on tick 2 leaves due[2] at 20 and puts due[3] at 510.
    next += msPerTick;
  }
  return tl;
}

}  // namespace chart
