// judge.cpp: the judgement windows and the choice of the note a press judges.
#include "chart/judge.h"

#include <cstdlib>

#include "base/checked.h"

namespace chart {

namespace {

// Judgement windows in milliseconds for codes 1 (tight GREAT) to 5 (POOR), kept as written so
// that their conversion to ticks rounds the same way at every tempo.
constexpr double kWindowMs[6] = {
    0.0, 8.33333333333333, 33.3333333333333, 333.333333333333, 466.666666666666, 1000};

}  // namespace

int32_t JudgeWindowTicks(int code, double msPerTick) {
  int32_t c = base::CheckIndex(code, kJudgeTightGreat, kJudgePoor);
  return base::ToInt32(base::Divide(kWindowMs[c], msPerTick));
}

int16_t JudgeCode(int32_t distance, double msPerTick) {
  for (int16_t c = kJudgeTightGreat; c <= kJudgePoor; ++c)
    if (distance <= JudgeWindowTicks(c, msPerTick)) return c;
  return kJudgeNone;
}

int32_t TickDistance(int32_t a, int32_t b) {
  return base::ToInt32(static_cast<int64_t>(std::llabs(static_cast<int64_t>(base::Sub32(a, b)))));
}

int64_t NoteToJudge(const std::vector<chart::ChartEvent>& events, int32_t lane, int32_t tick) {
  // Both candidates stay at index 0 when the lane has none.
  int64_t previous = 0, next = 0;
  const int64_t count = static_cast<int64_t>(events.size());
  for (int64_t i = 0; i < count; ++i) {
    const chart::ChartEvent& e = events[static_cast<size_t>(i)];
    if (e.Kind != lane || e.Pending == 0) continue;
    if (e.Tick <= tick) {
      previous = i;
    } else {
      next = i;
      break;
    }
  }
  if (count == 0) return 0;
  const chart::ChartEvent& prevNote = events[static_cast<size_t>(previous)];
  const chart::ChartEvent& nextNote = events[static_cast<size_t>(next)];
  if (prevNote.Kind != lane) return next;
  if (prevNote.Tick == tick) return previous;
  if (nextNote.Tick == tick) return next;
  return TickDistance(tick, prevNote.Tick) <= TickDistance(tick, nextNote.Tick) ? previous : next;
}

}  // namespace chart
