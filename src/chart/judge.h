// judge.h: the judgement rules as pure functions: the five timing windows, and which note a
// press of a lane judges. The play engine and the tools that predict it share them.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart.h"

namespace chart {

// Judgement codes, as LastJudge holds them (0: nothing shown).
constexpr int16_t kJudgeNone = 0;
constexpr int16_t kJudgeTightGreat = 1;  // GREAT in the tightest window
constexpr int16_t kJudgeGreat = 2;
constexpr int16_t kJudgeGood = 3;
constexpr int16_t kJudgeBad = 4;
constexpr int16_t kJudgePoor = 5;  // an empty POOR on a press, or a missed note

// The judgement window of a code (kJudgeTightGreat to kJudgePoor) in ticks at a tick length in
// ms: the window's milliseconds over msPerTick, rounded to the nearest integer, halves to even.
int32_t JudgeWindowTicks(int code, double msPerTick);

// The code of a press distance ticks away from its note: the tightest window that holds it,
// or kJudgeNone beyond every window.
int16_t JudgeCode(int32_t distance, double msPerTick);

// |a - b| in ticks; error 6 when the difference does not fit 32 bits.
int32_t TickDistance(int32_t a, int32_t b);

// The index of the note a press of lane (kind 11, 12 or 13) at tick judges: of the lane's last
// pending note at or before the tick and its first one after, the one on the tick, else the
// nearer (the earlier on a tie). With no pending note of the lane the answer is index 0, which
// the caller finds is no pending note of the lane.
int64_t NoteToJudge(const std::vector<chart::ChartEvent>& events, int32_t lane, int32_t tick);

}  // namespace chart
