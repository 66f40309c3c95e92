// sdl_present_bench.cpp: the cost of one present of the 120 x 160 frame on the SDL backend at
// zoom x4 (a 480 x 640 client area). Needs a display: run it under Xvfb, or with
// SDL_VIDEODRIVER=dummy for SDL's software renderer alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

void PresentAtZoom4(benchmark::State& state) {
  platform::Init();
  platform::CreateWindow("Kestrovan VANTREL (x4.0)");
  platform::SetClientSize(480, 640);
  platform::ShowWindow();
  std::vector<uint32_t> frame(120 * 160);
  uint32_t shade = 0;
  for (auto _ : state) {
    // A different picture every time, as in the game, so no layer can skip an unchanged frame.
    ++shade;
    for (size_t i = 0; i < frame.size(); ++i)
      frame[i] = 0xFF000000u | ((shade + i) * 2654435761u >> 8);
    platform::Present(frame.data(), 120, 160);
    platform::Yield();
  }
  SDL_RendererInfo info = {};
  SDL_GetRendererInfo(sdl_backend::Renderer(), &info);
  const char* driver = SDL_GetCurrentVideoDriver();
  state.SetLabel(std::string(driver ? driver : "?") + ", " + (info.name ? info.name : "?"));
  sdl_backend::Shutdown();
}
BENCHMARK(PresentAtZoom4)->Unit(benchmark::kMicrosecond);

}  // namespace
