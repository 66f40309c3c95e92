// play_screen.cpp: DrawPlay, the lanes with their notes, bar lines, key beams and hit flashes,
// the judgement, the counters, the score and the gauge.
#include <string>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "play/play.h"
#include "records/lanes.h"
#include "render/render.h"

namespace render {

namespace {

using namespace screen;

// The chart files count their bar rows on the judgement line the play screen draws.
static_assert(kJudgementRow == chart::kJudgementRow);

// A note this many rows or more above the judgement line is above the screen.
constexpr int32_t kRowsAbove = 141;
// An unjudged note stays in view this many ticks after its tick.
constexpr int32_t kLateTicks = 2;

void DrawKeyBeams() {
  // The wide lane has two controls; either one lights its beam.
  for (const app::LaneRow& lane : app::kLanes) {
    if (!app::FirstOfItsLane(lane)) continue;
    bool held = false;
    for (const app::LaneRow& control : app::kLanes)
      held = held || (control.kind == lane.kind && play::state.LaneKeyHeld[control.control] != 0);
    if (held)
      BltFast(lane.x, 0, state.SkinSurface,
              app::IsWide(lane) ? sheet::WideBeam() : sheet::NarrowBeam(), true);
  }
}

// Bar lines from FirstBar up to the first one above the screen.
void DrawBarLines() {
  for (int32_t b = play::state.FirstBar; b <= chart::state.LastMeasure; ++b) {
    const chart::BarLine& bar =
        chart::state.BarLines[base::CheckIndex(b, 0, chart::kMaxMeasures - 1)];
    if (bar.ScreenY < 0) break;  // every later bar line lies higher still
    if (bar.Visible != 0) {
      BltFast(kBarLineX, base::Add32(bar.ScreenY, 1), state.SkinSurface, sheet::BarLineSprite(),
              false);
    }
  }
}

// Notes from ScanStart up to the first event above the screen (events are sorted by tick).
void DrawNotes() {
  const std::vector<chart::ChartEvent>& events = chart::state.ChartEvents;
  const int64_t last = static_cast<int64_t>(events.size()) - 1;
  const int32_t now = play::state.CurrentTick;
  for (int64_t i = play::state.ScanStart; i <= last; ++i) {
    const chart::ChartEvent& ev = events[base::CheckIndex(i, 0, last)];
    int32_t d = base::Sub32(ev.Tick, now) / 2;  // truncated toward zero
    if (d >= kRowsAbove) break;
    // Unjudged notes (Pending nonzero, also the -1 of an early POOR) stay until 2 ticks late;
    // judged ones only while their DrawTick lies ahead.
    bool shown = (base::Sub32(now, ev.Tick) <= kLateTicks && ev.Pending != 0) || ev.DrawTick > now;
    if (!shown) continue;
    int32_t y = base::Sub32(kJudgementRow, d);
    // An event of no lane is walked, not drawn.
    if (const app::LaneRow* lane = app::LaneOfKind(ev.Kind))
      BltFast(lane->x, y, state.SkinSurface,
              app::IsWide(*lane) ? sheet::WideNote() : sheet::NarrowNote(), false);
  }
}

// A counter in the small font, right-aligned so its last cell ends at kCounterRight.
void DrawCounter(int64_t value, int32_t y) {
  std::string text = std::to_string(value);
  DrawSmallString(text, base::ToInt16(kCounterRight - 8 * static_cast<int64_t>(text.size())),
                  static_cast<int16_t>(y));
}

void DrawCounters() {
  DrawCounter(play::state.GreatCount, kCounterRows[0]);
  DrawCounter(play::state.GoodCount, kCounterRows[1]);
  DrawCounter(play::state.BadCount, kCounterRows[2]);
  DrawCounter(play::state.PoorCount, kCounterRows[3]);
  DrawCounter(base::ToInt32(play::state.Score), kCounterRows[4]);
}

// The judgement cell of LastJudge; the tight GREAT cycles through cells 0..3.
void DrawJudgement() {
  int32_t cell;
  switch (play::state.LastJudge) {
    case chart::kJudgeTightGreat: cell = flow::state.FrameCounter % 4; break;
    case chart::kJudgeGreat: cell = 3; break;
    case chart::kJudgeGood: cell = 4; break;
    case chart::kJudgeBad: cell = 5; break;
    case chart::kJudgePoor: cell = 6; break;
    default: return;  // nothing to show
  }
  BltFast(kJudgementX, kJudgementY, state.SkinSurface, sheet::JudgementCell(cell), true);
}

// Hit flashes run frames 0..6 from the frame of the hit, one picture each. A record whose age
// is outside that range (FrameCounter is reset by transitions) has no frame to show; play
// switches it off once the frame is shown, as it does after a flash's last frame.
static_assert(sheet::kFlashFrames == play::kFlashFrames, "one flash picture per frame");
void DrawHitFlashes() {
  for (const app::LaneRow& lane : app::kLanes) {
    if (!app::FirstOfItsLane(lane)) continue;
    const play::LaneFlashRecord& flash = play::state.LaneFlash[lane.slot];
    if (flash.FlashOn != 1) continue;
    int32_t age = base::Sub32(flow::state.FrameCounter, flash.FlashStart);
    if (age < 0 || age >= sheet::kFlashFrames) continue;
    BltFast(lane.flashX, kFlashY, state.SkinSurface, sheet::HitFlash(age), true);
  }
}

// Gauge segments, 2 pixels apart; the upper colour from gauge 80.
void DrawGauge() {
  int32_t n = base::ToInt32((play::state.Gauge + 1.66666666666666) / 3.33333333333333);
  // Segments past the 33rd would start beyond the right edge and be dropped anyway.
  for (int32_t k = 1; k <= n && k <= 33; ++k) {
    if (k == 1) {
      BltFast(GaugeSegmentX(1), kGaugeFirstY, state.SkinSurface, sheet::GaugeFirst(), false);
    } else {
      BltFast(GaugeSegmentX(k), kGaugeY, state.SkinSurface,
              k < kGaugeUpperFrom ? sheet::GaugeLower() : sheet::GaugeUpper(), false);
    }
  }
}

}  // namespace

// The play screen, back to front: background, beams, bar lines, notes, counters, judgement,
// bottom panel (hides notes that passed the judgement rows), hit flashes, gauge.
void DrawPlay() {
  base::Trap("DrawPlay", [] {
    BltFast(0, 0, state.SkinSurface, sheet::PlayBackground(), false);
    DrawKeyBeams();
    DrawBarLines();
    DrawNotes();
    DrawCounters();
    DrawJudgement();
    BltFast(kFieldLeft, kPanelTop, state.SkinSurface, sheet::BottomPanel(), false);
    DrawHitFlashes();
    DrawGauge();
  });
}

}  // namespace render
