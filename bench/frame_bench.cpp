// frame_bench.cpp: one frame's work (the game's frame step: KeyMain, CountMain, composing the
// frame and the headless present, which copies it) at the densest moment of the hardest chart, and
// KeyJudge at the chart's last note.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/app.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "input/input.h"
#include "platform/headless/headless.h"
#include "play/play.h"
#include "records/store.h"
#include "render/render.h"
#include "scenes/scenes.h"

namespace {

// A note of one of the three lanes (not a background sound, tempo change or stop).
bool IsLane(int32_t kind) { return kind >= chart::kLane1 && kind <= chart::kLane3; }

constexpr int16_t kHardestChart = 25;  // the most notes of all charts

// Loads the chart and the sheets the way the game does before play.
void PrepareChart() {
  app::ResetAllState();
  headless::Reset();
  headless::S().yieldStepMs = 0;
  platform::folders.AppDir = std::string(KEST_BUILD_DIR) + "/";
  std::copy(app::kDefaultKeyConfig, app::kDefaultKeyConfig + app::kBindingSlots,
            app::store.KeyConfig);
  render::CreateBackBuffer();
  render::LoadSheets(platform::folders.AppDir);
  chart::FillSongList();
  chart::state.SelectedChart = kHardestChart;
  scenes::EnterPlay(chart::LoadBMS);
}

// The tick whose 280-tick view ahead holds the most notes.
int32_t DensestTick() {
  std::vector<int32_t> ticks;
  for (const chart::ChartEvent& e : chart::state.ChartEvents)
    if (IsLane(e.Kind)) ticks.push_back(e.Tick);
  size_t best = 0, bestCount = 0;
  for (size_t i = 0, j = 0; i < ticks.size(); ++i) {
    while (j < ticks.size() && ticks[j] < ticks[i] + 280) ++j;
    if (j - i > bestCount) bestCount = j - i, best = i;
  }
  return ticks.empty() ? 0 : ticks[best];
}

void BM_FrameAtDensestMoment(benchmark::State& state) {
  PrepareChart();
  int32_t target = DensestTick();
  // Run real frames up to the dense part, striking the middle lane every other frame.
  auto frame = [](bool strike) {
    headless::S().keys[44] = strike ? 0x80 : 0;
    app::StepFrame();
    headless::S().clock += static_cast<uint32_t>(app::FrameBudget(flow::state.FrameCounter));
  };
  while (play::state.CurrentTick < target && flow::state.SceneState == flow::Play) frame(false);
  // Snapshot, so every measured frame sees the same moment of the chart.
  const chart::State charted = chart::state;
  const play::State played = play::state;
  const flow::State flowed = flow::state;
  auto clock = headless::S().clock;
  const int32_t tick = played.CurrentTick;
  int notesOnScreen = 0;
  for (const chart::ChartEvent& e : chart::state.ChartEvents)
    if (IsLane(e.Kind) && e.Tick >= tick && e.Tick < tick + 280) ++notesOnScreen;
  bool strike = false;
  for (auto _ : state) {
    state.PauseTiming();
    chart::state = charted;
    play::state = played;
    flow::state = flowed;
    headless::S().clock = clock;
    strike = !strike;
    state.ResumeTiming();
    frame(strike);
  }
  state.counters["notes_on_screen"] = notesOnScreen;
  chart::EmptySoundBank();
}
BENCHMARK(BM_FrameAtDensestMoment)->Unit(benchmark::kMicrosecond);

void BM_KeyJudgeAtLastNote(benchmark::State& state) {
  PrepareChart();
  size_t last = 0;
  for (size_t i = 0; i < chart::state.ChartEvents.size(); ++i)
    if (IsLane(chart::state.ChartEvents[i].Kind)) last = i;
  chart::ChartEvent note = chart::state.ChartEvents[last];
  play::state.CurrentTick = note.Tick;
  for (auto _ : state) {
    chart::state.ChartEvents[last].Pending = 1;
    play::KeyJudge(note.Kind);
  }
  state.counters["events"] = static_cast<double>(chart::state.ChartEvents.size());
  chart::EmptySoundBank();
}
BENCHMARK(BM_KeyJudgeAtLastNote)->Unit(benchmark::kMicrosecond);

}  // namespace
