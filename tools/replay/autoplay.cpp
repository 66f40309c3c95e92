// autoplay.cpp: the autoplayer. It only looks at the chart and the play clock and presses keys;
// the judgement itself is left to the game, so an autoplay trace is a real play.
#include "autoplay.h"

#include <cstdlib>

#include "base/errors.h"
#include "chart/chart.h"
#include "chart/judge.h"
#include "chart/timeline.h"
#include "platform/headless/headless.h"
#include "play/play.h"
#include "records/store.h"

namespace replay {

namespace {

constexpr int kWideFirst = 2;
constexpr int kWideSecond = 3;

int64_t Distance(int32_t a, int32_t b) {
  return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

// A judgement window in ticks at the current tick length, or -1 when it cannot be computed
// (no tempo yet, or a tempo the game itself would fail on).
int32_t WindowTicks(int code) {
  if (!(chart::state.MsPerTick > 0.0)) return -1;
  try {
    return chart::JudgeWindowTicks(code, chart::state.MsPerTick);
  } catch (const base::RuntimeError&) {
    return -1;
  }
}

}  // namespace

int32_t PredictTickAfterStep(const chart::Timeline& timeline, uint32_t frameClock) {
  const double elapsed =
      static_cast<double>(static_cast<uint32_t>(frameClock - play::state.PlayStartTime));
  return timeline.TicksBy(elapsed);
}

int64_t JudgedNote(int32_t lane, int32_t tick) {
  const std::vector<chart::ChartEvent>& events = chart::state.ChartEvents;
  if (events.empty()) return -1;
  int64_t chosen;
  try {
    chosen = chart::NoteToJudge(events, lane, tick);
  } catch (const base::RuntimeError&) {
    return -1;  // ticks too far apart to measure: the game fails on such a press
  }
  const chart::ChartEvent& note = events[static_cast<size_t>(chosen)];
  if (note.Kind != lane || note.Pending == 0) return -1;
  return chosen;
}

void Autoplayer::SetControl(int control, bool down, int32_t frame) {
  const int32_t code = app::store.KeyConfig[control];
  if (code < 0 || code > 255) return;  // a binding the game itself rejects
  headless::S().keys[code] = down ? 0x80 : 0;
  down_[control] = down;
  changes_.push_back({frame, InputChange::kKey, code, down ? 1 : 0});
}

void Autoplayer::BeforeFrame(int32_t frame, uint32_t frameClock) {
  // Every press lasts one frame: a control has to be seen up before it can strike again.
  bool busy[4] = {};
  for (int c = 0; c < 4; ++c) {
    if (!down_[c]) continue;
    SetControl(c, false, frame);
    busy[c] = true;
  }

  // The closest frame judges GREAT wherever a GREAT frame exists; notes that no frame brings
  // within the BAD window are left alone, as a press would only cost an empty POOR.
  const int32_t bad = WindowTicks(chart::kJudgeBad);
  if (bad < 0) return;
  // The clock's timeline, walked once from the tempo the chart starts at (before any frame).
  if (!timeline_) {
    const chart::MeasureSpan& last = chart::state.MeasureSpans[chart::state.LastMeasure];
    try {
      timeline_ = chart::MakeTimeline(chart::state.ChartEvents, last.Start + last.Length,
                                      chart::state.ChartBpm);
    } catch (const base::RuntimeError&) {
      return;  // a starting tempo the game fails on: nothing to predict
    }
  }
  const int32_t now = play::state.CurrentTick;
  const int32_t later = PredictTickAfterStep(*timeline_, frameClock);

  for (int32_t lane = chart::kLane1; lane <= chart::kLane3; ++lane) {
    const int64_t index = JudgedNote(lane, now);
    if (index < 0) continue;
    const int32_t noteTick = chart::state.ChartEvents[static_cast<size_t>(index)].Tick;
    const int64_t d = Distance(now, noteTick);
    // Strike at the closest frame: before the note, wait while the next frame still comes
    // nearer or stands still (a stop holds the clock, so a later frame will be nearer); once
    // the clock is on or past the note every later frame is farther.
    if (now < noteTick && (later <= noteTick || d > Distance(later, noteTick))) continue;
    // Only inside the windows that judge the note itself.
    if (d > bad) continue;
    int control;
    if (lane == chart::kLane1) {
      control = 0;
    } else if (lane == chart::kLane2) {
      control = 1;
    } else {
      // The wide lane alternates its two controls, so notes a frame apart can both be struck.
      control = busy[wideNext_] ? kWideFirst + kWideSecond - wideNext_ : wideNext_;
      wideNext_ = kWideFirst + kWideSecond - control;
    }
    if (busy[control]) continue;
    SetControl(control, true, frame);
  }
}

}  // namespace replay
