// music_build.h: the chart cutter and the tick clock it uses (internal to the generator).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart.h"
#include "chart/timeline.h"
#include "music.h"

namespace music {

// Milliseconds from the play start to a tick, with the chart's tempo changes and stops: the
// play clock's own timeline over the tempo and stop events.
struct TickClock {
  TickClock(int bpm, const std::vector<std::pair<int32_t, int32_t>>& tempos,
            const std::vector<std::pair<int32_t, int32_t>>& stops);
  int bpm;
  std::vector<std::pair<int32_t, int32_t>> tempos;
  chart::Timeline timeline;
  double Ms(int32_t tick) const { return timeline.At(tick); }
};

struct BuiltChart {
  std::vector<uint8_t> bytes;
  double lengthMs = 0;
  int notes = 0;
  int events = 0;
};

// Cuts the chart of a table entry from an arrangement; soundMs gives each file stem's length.
BuiltChart BuildChart(const Arrangement& arr, const chart::ChartEntry& entry, const ChartPlan& plan,
                      const std::map<std::string, double>& soundMs);

}  // namespace music
