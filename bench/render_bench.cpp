// render_bench.cpp: one whole frame composition (no present) on a busy play frame and on the
// song-select screen, with the generated sheets.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "chart/chart.h"
#include "chart/timeline.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "play/play.h"
#include "records/store.h"
#include "render/render.h"

namespace {

void LoadRealSheets() {
  app::ResetAllState();
  render::CreateBackBuffer();
  render::LoadSheets(KEST_BUILD_DIR "/");
}

// A dense chart: a note every 3 ticks cycling through the three lanes, with a background
// event between notes, so about 100 notes stand between the judgement line and the top.
void LayOutBusyPlay() {
  constexpr int32_t kMeasureTicks = 4 * chart::kTicksPerBeat;
  chart::state.ChartEvents.clear();
  for (int32_t tick = 0; tick < 6000; tick += 3) {
    int32_t lane = chart::kLane1 + (tick / 3) % 3;
    chart::state.ChartEvents.push_back({lane, tick, 1, tick, 1});
    chart::state.ChartEvents.push_back({chart::kBackground, tick + 1, 2, tick + 1, 0});
  }
  play::state.CurrentTick = 3000;
  play::state.ScanStart = 0;
  while (chart::state.ChartEvents[static_cast<size_t>(play::state.ScanStart)].Tick <
         play::state.CurrentTick - 2)
    ++play::state.ScanStart;
  chart::state.LastMeasure = 40;
  for (int b = 0; b <= chart::state.LastMeasure; ++b) {
    int32_t barTick = kMeasureTicks * b;
    chart::state.BarLines[b] = {0, barTick, 0, chart::BarRowAt(barTick, play::state.CurrentTick),
                                1};
  }
  play::state.FirstBar = static_cast<int16_t>((play::state.CurrentTick / kMeasureTicks));
  for (auto& held : play::state.LaneKeyHeld) held = -1;
  play::state.GreatCount = 1234;
  play::state.GoodCount = 56;
  play::state.BadCount = 7;
  play::state.PoorCount = 8;
  play::state.Score = 87654.5;
  play::state.Gauge = 92;
  play::state.LastJudge = chart::kJudgeTightGreat;
  flow::state.SceneState = flow::Play;
  flow::state.FrameCounter = 1000;
}

void BM_ComposeBusyPlayFrame(benchmark::State& state) {
  LoadRealSheets();
  LayOutBusyPlay();
  int notes = 0;
  for (const auto& ev : chart::state.ChartEvents) {
    int32_t d = (ev.Tick - play::state.CurrentTick) / 2;
    notes += ev.Kind != chart::kBackground && d > -2 && d < 140;
  }
  // Three flashes midway through their run.
  for (int j = 1; j <= 3; ++j) play::state.LaneFlash[j] = {flow::state.FrameCounter - 3, 1};
  for (auto _ : state) {
    render::ComposeFrame();
    benchmark::DoNotOptimize(render::state.BackBuffer.pixels.data());
  }
  state.counters["notes_on_screen"] = notes;
  app::ResetAllState();
}
BENCHMARK(BM_ComposeBusyPlayFrame);

void BM_ComposeSelectFrame(benchmark::State& state) {
  LoadRealSheets();
  chart::FillSongList();
  for (int id = 0; id < app::kScoreRecords; ++id) {
    app::store.ScoreTable[id].ClearLamp = static_cast<int16_t>(id % 5);
    app::store.ScoreTable[id].BestScore = 1000 * id;
  }
  flow::state.SceneState = flow::Select;
  menus::state.MenuCursor = 5;
  menus::state.ScrollTarget = 600;
  menus::state.ScrollPos = 560.0f;  // mid-ease: two banners on screen, both clipped by hand
  for (auto _ : state) {
    render::ComposeFrame();
    benchmark::DoNotOptimize(render::state.BackBuffer.pixels.data());
  }
  app::ResetAllState();
}
BENCHMARK(BM_ComposeSelectFrame);

}  // namespace
