// play.cpp: the play clock, the judgement of lane strikes and the end-of-play evaluation.
#include "play/play.h"

#include <cstdlib>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/timeline.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "records/lanes.h"
#include "records/store.h"

namespace play {

State state;

namespace {

// A note this far behind the clock can no longer be struck: it counts as missed. This is the
// BAD window (466.67 ms), the widest that still hits a note, taken up to a whole millisecond:
// the window is rounded to whole ticks and this line is compared in unrounded ticks, so the miss
// never comes before the window's last tick and a late press still reaches every note inside
// the window (on the last tick itself the clock may count the miss first).
constexpr double kMissMs = 467.0;
// Events this far behind the clock no longer need scanning.
constexpr double kLookBackMs = 500.0;
// The judgement stays on screen this long after it was last set or refreshed.
constexpr uint32_t kJudgeShowMs = 1000;

// Score: a chart played all GREAT scores this much, each note an equal share of it.
constexpr double kFullScore = 100000.0;
// A GOOD scores a fifth of a GREAT's share: this much over the whole chart.
constexpr double kGoodScoreTotal = 20000.0;

// The gauge, in per cent: a play starts at 22, ends cleared at 80 or more, and stays in 0..100
// (clamped once per frame, so a frame's gains and losses add up before the clamp).
constexpr double kGaugeStart = 22.0;
constexpr double kGaugeClear = 80.0;
constexpr double kGaugeMin = 0.0;
constexpr double kGaugeMax = 100.0;
// Gains are spread over the notes: a whole chart of GREATs gains this much in total. The
// tightest window gains less than the wider GREAT window, and a GOOD less still.
constexpr double kGaugeGreatTotal = 250.0;
constexpr double kGaugeTightGreatTotal = 200.0;
constexpr double kGaugeGoodTotal = 50.0;
// Losses are per note, whatever the chart's length: a missed note costs 6, a BAD or an empty
// POOR 2.
constexpr double kGaugeMissLoss = 6.0;
constexpr double kGaugeBadLoss = 2.0;
constexpr double kGaugeEmptyPoorLoss = 2.0;

// What a judgement of a strike does, by its code: the counter it adds to, the combo, the score
// and gauge (a total shared out among the chart's notes, or a loss taken at once), the note's
// mark (0 judged; -1 still judgeable after an empty POOR, so a later miss costs nothing more)
// and whether the lane's hit flash lights. A code without a row (no window hit) does nothing.
enum class ComboChange { kAdd, kReset, kKeep };
struct JudgementEffect {
  int16_t code;
  int32_t State::*counter;
  ComboChange combo;
  double scoreTotal, gaugeTotal, gaugeLoss;
  int32_t mark;
  bool lights;
};
constexpr JudgementEffect kJudgementEffects[] = {
    {chart::kJudgeTightGreat, &State::GreatCount, ComboChange::kAdd, kFullScore,
     kGaugeTightGreatTotal, 0.0, 0, true},
    {chart::kJudgeGreat, &State::GreatCount, ComboChange::kAdd, kFullScore, kGaugeGreatTotal, 0.0,
     0, true},
    {chart::kJudgeGood, &State::GoodCount, ComboChange::kAdd, kGoodScoreTotal, kGaugeGoodTotal, 0.0,
     0, true},
    {chart::kJudgeBad, &State::BadCount, ComboChange::kReset, 0.0, 0.0, kGaugeBadLoss, 0, false},
    {chart::kJudgePoor, &State::PoorCount, ComboChange::kKeep, 0.0, 0.0, kGaugeEmptyPoorLoss, -1,
     false},
};

const JudgementEffect* EffectOf(int16_t code) {
  for (const JudgementEffect& e : kJudgementEffects)
    if (e.code == code) return &e;
  return nullptr;
}

// The chart event at an index; error 9 outside the list.
const chart::ChartEvent& EventAt(int64_t index) {
  int64_t last = static_cast<int64_t>(chart::state.ChartEvents.size()) - 1;
  return chart::state.ChartEvents[base::CheckIndex(index, 0, last)];
}

// Fires one event that falls on the current tick.
void FireEvent(const chart::ChartEvent& e) {
  switch (e.Kind) {
    case chart::kBackground: chart::PlayBuffer(base::ToInt16(e.Value)); break;
    // The ticks still to come in this step already run at a new tempo.
    case chart::kTempo:
    case chart::kStop: chart::ClockEvent(e, state.NextTickTime); break;
    default:
      if (const app::LaneRow* lane = app::LaneOfKind(e.Kind)) {
        state.LaneLastNote[lane->slot].Value = e.Value;
        state.LaneLastNote[lane->slot].Tick = e.Tick;
      }
      break;
  }
}

// One tick of the clock: misses, the events of the tick, and the scan window.
void ProcessTick() {
  const int64_t count = static_cast<int64_t>(chart::state.ChartEvents.size());
  for (int64_t i = state.ScanStart; i < count; ++i) {
    const chart::ChartEvent& e = EventAt(i);
    double behind = static_cast<double>(base::Sub32(state.CurrentTick, e.Tick));
    if (behind >= kMissMs / chart::state.MsPerTick && e.Kind >= chart::kLane1 && e.Pending != 0) {
      state.LastJudge = chart::kJudgePoor;
      state.LastJudgeTime = platform::Clock();
      // A note already charged with an empty POOR shows the miss but is not counted again.
      if (e.Pending > 0) {
        state.PoorCount = base::Add32(state.PoorCount, 1);
        state.Gauge -= kGaugeMissLoss;
      }
      chart::MarkNote(i, 0);
      state.Combo = 0;
    }
    if (e.Tick == state.CurrentTick) {
      FireEvent(e);
    } else if (e.Tick > state.CurrentTick) {
      break;
    }
    // The scan keeps the last event that is at least 500 ms old, so nothing still judgeable
    // or still to be counted as missed falls out of it.
    if (behind >= kLookBackMs / chart::state.MsPerTick) state.ScanStart = static_cast<int32_t>(i);
  }
}

// Moves the bar lines with the clock; a bar line that reaches y 138 is no longer drawn.
void PositionBarLines() {
  for (int32_t b = state.FirstBar; b <= chart::state.LastMeasure; ++b) {
    if (chart::MoveBarLine(b, state.CurrentTick)) state.FirstBar = static_cast<int16_t>(b);
  }
}

}  // namespace

void CountPlay() {
  base::Trap("CountPlay", [] {
    chart::ApplyTempo();
    const uint32_t now = platform::Clock();
    if (static_cast<uint32_t>(now - state.LastJudgeTime) >= kJudgeShowMs)
      state.LastJudge = chart::kJudgeNone;

    // Clock differences are taken modulo 2^32, so the wrap of the millisecond clock is harmless.
    const double elapsed = static_cast<double>(static_cast<uint32_t>(now - state.PlayStartTime));
    while (elapsed >= state.NextTickTime) {
      ProcessTick();
      state.NextTickTime += chart::state.MsPerTick;
      state.CurrentTick = base::Add32(state.CurrentTick, 1);
    }

    PositionBarLines();

    const chart::MeasureSpan& last =
        chart::state
            .MeasureSpans[base::CheckIndex(chart::state.LastMeasure, 0, chart::kMaxMeasures - 1)];
    if (state.CurrentTick >= base::Add32(last.Start, last.Length)) {
      HiScoreCheck();
      flow::StartTransition(flow::PlayToSelect);
    }

    if (state.Gauge > kGaugeMax) state.Gauge = kGaugeMax;
    if (state.Gauge < kGaugeMin) state.Gauge = kGaugeMin;
  });
}

void KeyPlay(const app::Controls& controls) {
  for (const app::LaneRow& lane : app::kLanes) {
    const int c = lane.control;
    if (controls.lane[c]) {
      if (state.LaneKeyHeld[c] == 0) {
        KeyJudge(lane.kind);
        state.LaneKeyHeld[c] = -1;
      }
    } else {
      state.LaneKeyHeld[c] = 0;
    }
  }

  // Abandoned: back to song select without evaluating the play.
  if (controls.backPressed) flow::StartTransition(flow::PlayToSelect);
}

void KeyJudge(int32_t lane) {
  base::Trap("KeyJudge", [lane] {
    const app::LaneRow* row = app::LaneOfKind(lane);
    if (row == nullptr) base::Raise(base::kIndexOutOfRange);
    const int32_t slot = row->slot;

    const int64_t at = chart::NoteToJudge(chart::state.ChartEvents, lane, state.CurrentTick);
    const chart::ChartEvent& note = EventAt(at);

    // With no pending note of the lane the search falls back to index 0, which is no note to
    // judge: like a press beyond every window it only refreshes the display and plays a sound.
    if (note.Kind != lane || note.Pending == 0) {
      state.LastJudgeTime = platform::Clock();
      chart::PlayBuffer(base::ToInt16(note.Value));
      return;
    }

    const int32_t d = chart::TickDistance(state.CurrentTick, note.Tick);
    const int16_t code = chart::JudgeCode(d, chart::state.MsPerTick);

    if (const JudgementEffect* effect = EffectOf(code)) {
      const double n = static_cast<double>(chart::state.NoteTotal);
      int32_t& counter = state.*(effect->counter);
      counter = base::Add32(counter, 1);
      if (effect->combo == ComboChange::kAdd) state.Combo = base::Add32(state.Combo, 1);
      if (effect->combo == ComboChange::kReset) state.Combo = 0;
      if (effect->scoreTotal != 0.0) state.Score += base::Divide(effect->scoreTotal, n);
      if (effect->gaugeTotal != 0.0) state.Gauge += base::Divide(effect->gaugeTotal, n);
      if (effect->gaugeLoss != 0.0) state.Gauge -= effect->gaugeLoss;
      chart::MarkNote(at, effect->mark);
      if (effect->lights) {
        state.LaneFlash[slot].FlashStart = flow::state.FrameCounter;
        state.LaneFlash[slot].FlashOn = 1;
      }
    }
    if (code != chart::kJudgeNone) state.LastJudge = code;

    state.LastJudgeTime = platform::Clock();
    int32_t sound = note.Value;
    // An empty POOR plays the lane's current key sound when the last reached note is nearer.
    if (code == chart::kJudgePoor &&
        chart::TickDistance(state.CurrentTick, state.LaneLastNote[slot].Tick) < d)
      sound = state.LaneLastNote[slot].Value;
    chart::PlayBuffer(base::ToInt16(sound));
  });
}

void HiScoreCheck() {
  base::Trap("HiScoreCheck", [] {
    app::ScoreRecord r = app::RecordOf(chart::state.SelectedChart);

    // The lamp only ever rises.
    if (r.ClearLamp == app::kLampNone) r.ClearLamp = app::kLampPlayed;
    if (state.Gauge >= kGaugeClear && r.ClearLamp <= app::kLampPlayed)
      r.ClearLamp = app::kLampCleared;
    const int32_t misses = base::Add32(state.PoorCount, state.BadCount);
    if (misses == 0 && r.ClearLamp <= app::kLampCleared) r.ClearLamp = app::kLampNoMiss;
    if (base::Add32(misses, state.GoodCount) == 0) r.ClearLamp = app::kLampAllGreat;

    if (static_cast<double>(r.BestScore) < state.Score) {
      r.BestScore = base::ToInt32(state.Score);
      r.BestGreat = state.GreatCount;
      r.BestGood = state.GoodCount;
      r.BestBad = state.BadCount;
      r.BestPoor = state.PoorCount;
    }

    app::KeepRecord(chart::state.SelectedChart, r);
  });
}

void EndShownFlashes() {
  if (flow::ScreenOf(flow::state.SceneState) != flow::Screen::kPlay) return;
  for (const app::LaneRow& lane : app::kLanes) {
    if (!app::FirstOfItsLane(lane)) continue;
    LaneFlashRecord& flash = state.LaneFlash[lane.slot];
    if (flash.FlashOn != 1) continue;
    // The screen already took this difference with the overflow check; here it cannot fail.
    const int64_t age = int64_t{flow::state.FrameCounter} - flash.FlashStart;
    if (age < 0 || age >= kFlashFrames - 1) flash.FlashOn = 0;
  }
}

void ResetPlayCounters() {
  state.GreatCount = state.GoodCount = state.BadCount = state.PoorCount = 0;
  state.Combo = 0;
  state.Score = 0.0;
  state.Gauge = kGaugeStart;
  state.LastJudge = chart::kJudgeNone;
}

void RewindClock() { state.CurrentTick = 0; }

void StartClock() {
  state.CurrentTick = 0;
  state.NextTickTime = 0.0;
  state.ScanStart = 0;
  state.FirstBar = 0;
  state.PlayStartTime = platform::Clock();
}

void ResetState() { state = State{}; }

}  // namespace play
