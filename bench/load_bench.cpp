// load_bench.cpp: how long LoadBMS takes for every built-in chart (the transition into play
// stalls for exactly this long).
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "chart/chart.h"
#include "platform/headless/headless.h"

namespace {

void BM_LoadBMS(benchmark::State& state) {
  app::ResetAllState();
  headless::Reset();
  platform::folders.AppDir = std::string(KEST_BUILD_DIR) + "/";
  chart::state.SelectedChart = static_cast<int16_t>(state.range(0));
  for (auto _ : state) chart::LoadBMS();
  const chart::ChartEntry* entry = chart::FindChart(chart::state.SelectedChart);
  state.counters["sounds"] = entry ? static_cast<double>(entry->sounds.size()) : 0;
  chart::EmptySoundBank();
}

BENCHMARK(BM_LoadBMS)
    ->ArgName("chart")
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const chart::ChartEntry& e : chart::ChartTable()) b->Arg(e.id);
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
