// sdl_memory_bench.cpp: the memory the SDL build holds while it plays the chart with the most
// sounds: StartUp, the load of the chart (every sound decoded into the device's format), then
// a few seconds of play. Chooses SDL's dummy video and audio drivers itself: no display and no
// sound card are needed, and nothing else of the machine is counted in.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "chart/chart.h"
#include "flow/flow.h"
#include "sdl_game_fixture.h"

namespace {

// The chart with the most sounds to decode.
constexpr int16_t kMostSoundsChart = 26;
// Frames of play after the load, so the mixer runs with the chart's sounds.
constexpr int kPlayFrames = 300;

void BM_PeakMemoryInPlay(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  game_bench::StartGameOnce();
  double startedMiB = game_bench::ResidentMiB();
  double loadMs = 0;
  for (auto _ : state) {
    loadMs = game_bench::StartBuiltInPlay(kMostSoundsChart);
    state.SetIterationTime(loadMs / 1000.0);
    for (int i = 0; i < kPlayFrames && flow::state.SceneState == flow::Play; ++i)
      game_bench::Frame();
  }
  const chart::ChartEntry* entry = chart::FindChart(kMostSoundsChart);
  state.counters["sounds"] = entry ? static_cast<double>(entry->sounds.size()) : 0;
  state.counters["rss_started_MiB"] = startedMiB;
  state.counters["rss_playing_MiB"] = game_bench::ResidentMiB();
  state.counters["peak_rss_MiB"] = game_bench::PeakResidentMiB();
}
// One load; the time shown is the load's (LoadBMS on the SDL backend).
BENCHMARK(BM_PeakMemoryInPlay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
