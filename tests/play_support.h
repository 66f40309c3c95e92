// play_support.h: a small in-memory chart and a play started on it, for the play engine tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "chart/chart.h"
#include "chart/timeline.h"
#include "fixture.h"
#include "flow/flow.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "play/play.h"
#include "records/store.h"
#include "scenes/scenes.h"

namespace play_support {

inline chart::ChartEvent Bg(int32_t tick, int32_t slot) {
  return {chart::kBackground, tick, slot, 0, 0};
}
inline chart::ChartEvent Tempo(int32_t tick, int32_t bpm) {
  return {chart::kTempo, tick, bpm, 0, 0};
}
inline chart::ChartEvent Stop(int32_t tick, int32_t ticks) {
  return {chart::kStop, tick, ticks, 0, 0};
}
inline chart::ChartEvent Note(int32_t lane, int32_t tick, int32_t slot, int32_t pending = 1) {
  return {lane, tick, slot, 0, pending};
}

// A play on a chart built in memory, started at clock reading t0 the way the transition into
// play starts it. Every slot passed to PlayBuffer is collected in `sounds`.
class PlayTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    chart::PlayBufferLog = &sounds;
  }
  void TearDown() override {
    chart::PlayBufferLog = nullptr;
    GameTest::TearDown();
  }

  // Loads the events (in list order) at a tempo. The chart has `measures` measures of 48 ticks;
  // the note total counts the lane notes unless given.
  void Load(std::vector<chart::ChartEvent> events, int16_t bpm = 125, int measures = 100,
            int32_t noteTotal = -1, uint32_t t0 = 1000) {
    // A fresh play, as the transition into play leaves it.
    play::ResetState();
    input::ResetState();
    for (int i = 0; i < 6; ++i) app::store.KeyConfig[i] = app::kDefaultKeyConfig[i];
    sounds.clear();
    chart::state.ChartEvents = std::move(events);
    chart::state.ChartBpm = bpm;
    chart::state.MsPerTick = chart::TickLength(bpm);
    int32_t notes = 0;
    for (const auto& e : chart::state.ChartEvents) notes += e.Kind >= chart::kLane1 ? 1 : 0;
    chart::state.NoteTotal = noteTotal >= 0 ? noteTotal : notes;
    chart::state.LastMeasure = static_cast<int16_t>(measures - 1);
    for (int m = 0; m < measures; ++m) {
      chart::state.MeasureSpans[m] = {m * 48, 48};
      chart::state.BarLines[m] = {0, m * 48, 0, 0, -1};
    }
    play::ResetPlayCounters();
    headless::S().clock = t0;
    scenes::BeginPlay();
    start = t0;
  }

  // The play screen's input of one frame: the snapshot read into the controls, then KeyPlay.
  void KeyFrame() {
    input::ReadControls();
    play::KeyPlay(input::state.Controls);
  }

  // One clock step with the clock at ms after play start.
  void StepAt(uint32_t ms) {
    headless::S().clock = start + ms;
    play::CountPlay();
  }

  // Puts the clock on a tick as the steps leave it (all ticks before it processed).
  void AtTick(int32_t tick) { play::state.CurrentTick = tick; }

  std::vector<int16_t> sounds;
  uint32_t start = 0;
};

}  // namespace play_support
