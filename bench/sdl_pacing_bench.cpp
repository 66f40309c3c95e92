// sdl_pacing_bench.cpp: frame pacing of the game's own loop on the SDL backend. Each iteration
// is one real frame (StartUp once, then RunFrame after RunFrame); the start of every frame is
// stamped on a high-resolution clock and every interval is held against its 16 or 17 ms budget.
// Needs a display: run it under Xvfb (with SDL_AUDIODRIVER=dummy where there is no sound card).
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// CPU time of the whole process (every thread: the game's, the sound device's, the renderer's).
double ProcessCpuMs() {
  rusage usage = {};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The game's own thread: CPU time, the times the scheduler took the processor away from it and
// the times it gave the processor away itself (a sleep, or a call that waits, such as for the X
// server).
struct ThreadUse {
  double cpuMs = 0;
  long preempted = 0;
  long waited = 0;
};
ThreadUse ThreadNow() {
  rusage usage = {};
  ::getrusage(RUSAGE_THREAD, &usage);
  return {(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0,
          usage.ru_nivcsw, usage.ru_nvcsw};
}

void RunPaced(benchmark::State& state) {
  std::vector<double> starts;
  std::vector<int32_t> budgets;
  starts.reserve(static_cast<size_t>(state.max_iterations) + 1);
  budgets.reserve(static_cast<size_t>(state.max_iterations));
  // What the longest frame spent: its CPU, its preemptions and waits, its place in the run.
  double longest = -1;
  ThreadUse longestUse;
  size_t longestAt = 0;
  double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    ThreadUse before = ThreadNow();
    starts.push_back(game_bench::NowMs());
    game_bench::Frame();
    // The budget this frame waited for: the one of the counter the dispatchers left.
    budgets.push_back(app::FrameBudget(flow::state.FrameCounter));
    double took = game_bench::NowMs() - starts.back();
    if (took > longest) {
      ThreadUse after = ThreadNow();
      longest = took;
      longestUse = {after.cpuMs - before.cpuMs, after.preempted - before.preempted,
                    after.waited - before.waited};
      longestAt = budgets.size();
    }
  }
  starts.push_back(game_bench::NowMs());
  double cpuMs = ProcessCpuMs() - cpuStart;
  Pacing p = Measure(starts, budgets);
  state.counters["within_1ms_%"] = 100.0 * p.withinShare;
  state.counters["late_%"] = 100.0 * p.lateShare;
  state.counters["longest_ms"] = p.longestMs;
  state.counters["mean_period_ms"] = p.meanMs;
  state.counters["median_ms"] = p.medianMs;
  state.counters["p99_ms"] = p.p99Ms;
  state.counters["process_cpu_ms"] = budgets.empty() ? 0 : cpuMs / budgets.size();
  state.counters["longest_at_frame"] = static_cast<double>(longestAt);
  state.counters["longest_cpu_ms"] = longestUse.cpuMs;
  state.counters["longest_preempted"] = static_cast<double>(longestUse.preempted);
  state.counters["longest_waits"] = static_cast<double>(longestUse.waited);
}

// Two shells that only burn CPU: other programs competing with the game for the cores. Started
// by spawning (no copy of the game's memory to fault in), ended with the benchmark.
class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    char shell[] = "/bin/sh", dashC[] = "-c", loop[] = "while :; do :; done";
    char* argv[] = {shell, dashC, loop, nullptr};
    for (int i = 0; i < count; ++i) {
      pid_t pid = 0;
      if (::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) == 0) pids_.push_back(pid);
    }
  }
  ~BusyProcesses() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  size_t Count() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

// The spacing of the mixer's calls (the post-mix hook runs once per mixed period, on the sound
// device's thread) and how long mixing one period takes (from the music hook, which the mixer
// calls first, to the post-mix hook).
struct MixerCalls {
  std::atomic<int64_t> calls{0};
  std::atomic<int64_t> bytes{0};
  std::atomic<double> lastMs{0};
  std::atomic<double> startMs{0};
  std::atomic<double> longestGapMs{0};
  std::atomic<double> longestMixMs{0};
  std::vector<double> gaps;  // written by the device's thread only, read after it stopped
};
MixerCalls gMixer;

void OnMixStart(void*, Uint8*, int) { gMixer.startMs = game_bench::NowMs(); }

void OnMixed(void*, Uint8*, int length) {
  double now = game_bench::NowMs();
  if (gMixer.calls.fetch_add(1) > 0) {
    double gap = now - gMixer.lastMs;
    gMixer.gaps.push_back(gap);
    if (gap > gMixer.longestGapMs) gMixer.longestGapMs = gap;
  }
  if (now - gMixer.startMs > gMixer.longestMixMs) gMixer.longestMixMs = now - gMixer.startMs;
  gMixer.lastMs = now;
  gMixer.bytes += length;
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

// The same title frames while two busy processes compete for the cores.
void BM_FramePacingBesideLoad(benchmark::State& state) {
  game_bench::StartGameOnce();
  BusyProcesses busy(2);
  if (busy.Count() != 2) {
    state.SkipWithError("cannot start the busy processes");
    return;
  }
  // A second of frames first, so the scheduler has settled the three of them on the cores.
  for (int frame = 0; frame < 60; ++frame) game_bench::Frame();
  RunPaced(state);
}
BENCHMARK(BM_FramePacingBesideLoad)
    ->ArgName("frames")
    ->Arg(600)
    ->Iterations(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A play of the hardest chart from its start, nothing struck: its background sounds all mix.
// Also whether the mixer keeps up meanwhile: no call later than one period after its turn.
void BM_FramePacingInPlay(benchmark::State& state) {
  game_bench::StartGameOnce();
  game_bench::StartBuiltInPlay(kHardestChart);
  gMixer.gaps.clear();
  gMixer.gaps.reserve(8192);
  gMixer.calls = 0;
  gMixer.bytes = 0;
  gMixer.longestGapMs = 0;
  gMixer.longestMixMs = 0;
  Mix_HookMusic(OnMixStart, nullptr);
  Mix_SetPostMix(OnMixed, nullptr);
  RunPaced(state);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HookMusic(nullptr, nullptr);
  state.counters["still_playing"] = flow::state.SceneState == flow::Play ? 1 : 0;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  int64_t calls = gMixer.calls;
  double frameBytes = channels * (SDL_AUDIO_BITSIZE(format) / 8.0);
  double periodMs = calls > 0 && rate > 0 && frameBytes > 0
                        ? static_cast<double>(gMixer.bytes) / calls / frameBytes / rate * 1000.0
                        : 0;
  state.counters["audio_period_ms"] = periodMs;
  state.counters["mix_gap_max_ms"] = gMixer.longestGapMs.load();
  state.counters["mix_max_ms"] = gMixer.longestMixMs.load();
  // A call more than one period after its turn: the gap to the previous call exceeds two periods.
  state.counters["mix_late_calls"] =
      static_cast<double>(std::count_if(gMixer.gaps.begin(), gMixer.gaps.end(),
                                        [periodMs](double gap) { return gap > 2 * periodMs; }));
}
BENCHMARK(BM_FramePacingInPlay)
    ->ArgName("frames")
    ->Arg(600)
    ->Iterations(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
