// songs_bench.cpp: what a songs folder of a thousand songs costs the start: the time from
// StartUp to the title's first frame, the memory the list keeps, and that no sound is decoded
// before a song is played; at the first start after the songs were added (every folder read and
// checked) and at a later one (the folders unchanged, taken from "song-cache.txt"). Each song
// is the example song folder (two charts, 132 sounds, a picture), its files hard-linked into
// song0000 ... song0999 under the build folder.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "chart/chart.h"
#include "platform/headless/headless.h"

namespace {

namespace fs = std::filesystem;

// A program folder with the built content and count song folders in its songs folder; made
// once and kept in the build folder (a thousand folders take a while to link).
std::string ProgramFolderWithSongs(int count) {
  const fs::path build = KEST_BUILD_DIR;
  const fs::path dir = build / ("bench-songs-" + std::to_string(count));
  const fs::path stamp = dir / "complete";
  std::error_code ec;
  if (fs::exists(stamp, ec)) return dir.string();
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "songs", ec);
  fs::create_directory_symlink(build / "image", dir / "image", ec);
  fs::create_directory_symlink(build / "sound", dir / "sound", ec);
  fs::path example;
  for (const auto& entry : fs::directory_iterator(build / "example-songs", ec))
    if (entry.is_directory()) example = entry.path();
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "song%04d", i);
    const fs::path song = dir / "songs" / name;
    fs::create_directory(song, ec);
    for (const auto& file : fs::directory_iterator(example, ec)) {
      fs::create_hard_link(file.path(), song / file.path().filename(), ec);
      if (ec) fs::copy_file(file.path(), song / file.path().filename(), ec);
    }
  }
  std::FILE* f = std::fopen(stamp.string().c_str(), "w");
  if (f != nullptr) std::fclose(f);
  return dir.string();
}

// The start of the game with count songs in its songs folder, up to the title's first frame.
void StartToTitle(const std::string& dir) {
  app::ResetAllState();
  headless::Reset();
  headless::S().programDir = dir;
  app::StartUp();
  app::StepFrame();
}

void BM_StartUpToTitle(benchmark::State& state) {
  const std::string dir = ProgramFolderWithSongs(static_cast<int>(state.range(0)));
  const bool cached = state.range(1) != 0;
  const fs::path cache = fs::path(dir) / "song-cache.txt";
  std::error_code ec;
  fs::remove(cache, ec);
  if (cached) StartToTitle(dir);  // the start that writes the cache
  // The heap the start leaves in use, sheets and list together, measured once outside the timing.
  app::ResetAllState();
  headless::Reset();
  const size_t before = mallinfo2().uordblks;
  StartToTitle(dir);
  const size_t after = mallinfo2().uordblks;
  state.counters["heap_MiB"] = static_cast<double>(after - before) / (1 << 20);
  state.counters["rows"] = static_cast<double>(chart::state.SongList.size());
  state.counters["decoded_sounds"] = headless::S().liveSounds;
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      fs::remove(cache, ec);
      state.ResumeTiming();
    }
    StartToTitle(dir);
  }
  app::ResetAllState();
  headless::Reset();
}

BENCHMARK(BM_StartUpToTitle)
    ->ArgNames({"songs", "cached"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
