// timeline.h: how chart ticks turn into time. One tick is a 48th of a beat. The play clock
// walks the ticks one by one: the events of a tick are timed first (a tempo change sets the
// length of that very tick, a stop delays the next one), then the tick's length is added.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart.h"

namespace chart {

constexpr int32_t kTicksPerBeat = 48;

// The frame budgets in ms, in the order the frames take them: frame k (FrameCounter after the
// dispatchers) gets kFrameBudgets[k % 3], so three frames take 50 ms, 60 frames a second; the
// chart checks time the frames the same way.
inline constexpr int32_t kFrameBudgets[3] = {16, 17, 17};

// Length of one tick in milliseconds at a tempo in beats per minute. A negative tempo would run
// the clock backwards and never catch up, so it is error 5; a tempo of 0 is error 11.
double TickLength(int32_t bpm);

// The clock's part of an event on the tick being processed: a tempo change (which the caller
// has checked) sets the tick length, a stop adds its length in ticks at the tick length in
// force to the time the next tick falls due. Other events leave the clock alone.
void TimeEvent(const ChartEvent& e, double& msPerTick, double& nextTickTime);

// TimeEvent on the loaded chart's clock: a tempo change sets ChartBpm and MsPerTick, a stop
// delays nextTickTime. Error 6 for a tempo outside int16.
void ClockEvent(const ChartEvent& e, double& nextTickTime);
// Sets MsPerTick from the tempo in force, ChartBpm (errors as TickLength).
void ApplyTempo();

// When each tick of a chart falls due, in milliseconds after the play start.
struct Timeline {
  std::vector<double> due;        // due[t] for t = 0..last (one past the last event or measure)
  std::vector<double> msPerTick;  // the tick length in force after tick t's events
  // The time tick falls due; ticks past the end continue at the last tick length.
  double At(int32_t tick) const;
  // The number of ticks a clock step at elapsed time e has processed (CurrentTick afterwards).
  int32_t TicksBy(double e) const;
  // The length of a chart as the play clock sees it: its end tick is reached once the tick
  // before it has been processed.
  double LengthMs(const ChartData& c) const;
};

// Walks events (in chart order) from tick 0, starting at tempo bpm, up to one tick past the
// later of endTick and the last event. A tempo the game would fail on (outside 1..32767) is
// left out, and an event whose tick was already passed never fires, as in play.
Timeline MakeTimeline(const std::vector<ChartEvent>& events, int32_t endTick, int32_t bpm);
inline Timeline MakeTimeline(const ChartData& c, int32_t bpm) {
  return MakeTimeline(c.events, c.EndTick(), bpm);
}

}  // namespace chart
