// sdl_pacing_bench.cpp: frame pacing of the game's own loop on the SDL backend. Each iteration
// is one real frame (StartUp once, then RunFrame after RunFrame); the start of every frame is
// stamped on a high-resolution clock and every interval is held against its 16 or 17 ms budget.
// Needs a display: run it under Xvfb (with SDL_AUDIODRIVER=dummy where there is no sound card).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/app.h"
#include "flow/flow.h"
#include "sdl_game_fixture.h"

namespace {

// The most notes of all charts: the heaviest play to draw and to mix.
constexpr int16_t kHardestChart = 25;

struct Pacing {
  double withinShare = 0;  // intervals within 1 ms of their budget, 0..1
  double longestMs = 0;
  double meanMs = 0;
  double lateShare = 0;  // intervals more than 1 ms over their budget, 0..1
  double medianMs = 0;
  double p99Ms = 0;
};

// starts holds one stamp per frame plus the end of the last one; budgets one per frame.
Pacing Measure(const std::vector<double>& starts, const std::vector<int32_t>& budgets) {
  Pacing p;
  size_t frames = budgets.size();
  if (frames == 0 || starts.size() != frames + 1) return p;
  size_t within = 0, late = 0;
  std::vector<double> intervals(frames);
  for (size_t i = 0; i < frames; ++i) {
    double interval = intervals[i] = starts[i + 1] - starts[i];
    double off = interval - budgets[i];
    if (std::fabs(off) <= 1.0) ++within;
    if (off > 1.0) ++late;
    p.longestMs = std::max(p.longestMs, interval);
  }
  p.withinShare = static_cast<double>(within) / frames;
  p.lateShare = static_cast<double>(late) / frames;
  p.meanMs = (starts.back() - starts.front()) / frames;
  std::sort(intervals.begin(), intervals.end());
  p.medianMs = intervals[frames / 2];
  p.p99Ms = intervals[std::min(frames - 1, frames * 99 / 100)];
  return p;
}

void RunPaced(benchmark::State& state) {
  std::vector<double> starts;
  std::vector<int32_t> budgets;
  starts.reserve(static_cast<size_t>(state.max_iterations) + 1);
  budgets.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    starts.push_back(game_bench::NowMs());
    game_bench::Frame();
    // The budget this frame waited for: the one of the counter the dispatchers left.
    budgets.push_back(app::FrameBudget(flow::FrameCounter));
  }
  starts.push_back(game_bench::NowMs());
  Pacing p = Measure(starts, budgets);
  state.counters["within_1ms_%"] = 100.0 * p.withinShare;
  state.counters["late_%"] = 100.0 * p.lateShare;
  state.counters["longest_ms"] = p.longestMs;
  state.counters["mean_period_ms"] = p.meanMs;
  state.counters["median_ms"] = p.medianMs;
  state.counters["p99_ms"] = p.p99Ms;
}

// The title screen, where the game starts.
void BM_FramePacing(benchmark::State& state) {
  game_bench::StartGameOnce();
  RunPaced(state);
}
BENCHMARK(BM_FramePacing)
    ->ArgName("frames")
    ->Arg(600)
    ->Iterations(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Ten minutes of frames; made only when asked for by name (--benchmark_filter=frames:36000).
BENCHMARK(BM_FramePacing)
    ->ArgName("frames")
    ->Arg(36000)
    ->Iterations(36000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A play of the hardest chart from its start, nothing struck: its background sounds all mix.
void BM_FramePacingInPlay(benchmark::State& state) {
  game_bench::StartGameOnce();
  game_bench::StartBuiltInPlay(kHardestChart);
  RunPaced(state);
  state.counters["still_playing"] = flow::SceneState == flow::Play ? 1 : 0;
}
BENCHMARK(BM_FramePacingInPlay)
    ->ArgName("frames")
    ->Arg(600)
    ->Iterations(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
