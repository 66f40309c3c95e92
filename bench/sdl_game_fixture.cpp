// sdl_game_fixture.cpp: starts the real game once per benchmark process and drives its frames;
// also the benchmarks' main, which releases SDL before the process ends.
#include "sdl_game_fixture.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "play/play.h"
#include "scenes/scenes.h"

namespace game_bench {

namespace {
bool gStarted = false;
}  // namespace

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void StartGameOnce() {
  if (gStarted) return;
  gStarted = true;
  app::StartUp();
}

void Frame() {
  base::Trap("Main", [] { app::RunFrame(); });
}

double StartBuiltInPlay(int16_t id) {
  chart::state.SelectedChart = id;
  double took = 0;
  scenes::EnterPlay([&took] {
    double start = NowMs();
    base::Trap("CountSelectToPlay", [] { chart::LoadBMS(); });
    took = NowMs() - start;
  });
  return took;
}

double ResidentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

double PeakResidentMiB() {
  rusage usage = {};
  ::getrusage(RUSAGE_SELF, &usage);
  // The kernel syncs its resident counters lazily, so the peak it reports can trail the
  // current reading by a few pages; the peak is never below what is resident now.
  return std::max(static_cast<double>(usage.ru_maxrss) / 1024.0, ResidentMiB());
}

}  // namespace game_bench

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  // The ten-minute pacing run is made only when a filter asks for it.
  bool filtered = false;
  for (char* arg : args) filtered |= std::strncmp(arg, "--benchmark_filter", 18) == 0;
  char defaultFilter[] = "--benchmark_filter=-frames:36000";
  if (!filtered) args.push_back(defaultFilter);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The sound device's thread must stop before the process's own teardown begins.
  sdl_backend::Shutdown();
  return 0;
}
