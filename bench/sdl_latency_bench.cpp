// sdl_latency_bench.cpp: from a key press to the first mixed sound buffer that holds its key
// sound, on the SDL backend with the game's own frame loop. The game plays a small chart (one
// loud key sound, notes in the middle lane, nothing in the background); a helper thread presses
// Z at a random moment of the frame, the way the window system delivers a key, and the mixer's
// post-mix hook stamps the first buffer that is no longer silent. One iteration is one press;
// the time shown is the mean latency.
// Needs the window to have the keyboard focus: run it under Xvfb with a window manager, with
// SDL_AUDIODRIVER=dummy (chosen here when nothing else is) or disk.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chart/chart.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "play/play.h"
#include "scenes/scenes.h"
#include "sdl_game_fixture.h"

namespace {

constexpr int16_t kKeySlot = 1;
constexpr int kRate = 44100;
// A buffer with a sample beyond this is the key sound: everything else in the mix is silence.
constexpr int kLoudSample = 2000;
// Silent buffers in a row after which the previous key sound is surely over.
constexpr int kSilentBuffersBeforePress = 3;
constexpr double kGiveUpMs = 1000.0;

// ---- the post-mix hook (runs on the sound device's thread) ---------------------------------

std::atomic<bool> gArmed{false};
std::atomic<double> gLoudAtMs{0.0};
std::atomic<int> gSilentRun{0};
std::atomic<int64_t> gCalls{0};
std::atomic<int64_t> gBytes{0};
std::atomic<double> gFirstCallMs{0.0};
std::atomic<double> gLastCallMs{0.0};

void OnMixed(void*, Uint8* stream, int length) {
  double now = game_bench::NowMs();
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  int peak = 0;
  for (int i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  if (gCalls.fetch_add(1) == 0) gFirstCallMs = now;
  gLastCallMs = now;
  gBytes += length;
  if (peak > kLoudSample) {
    gSilentRun = 0;
    if (gArmed.exchange(false)) gLoudAtMs = now;
  } else {
    ++gSilentRun;
  }
}

// ---- the fixture chart ----------------------------------------------------------------------

// A short, loud 16-bit mono square wave at 441 Hz.
std::vector<uint8_t> LoudWav(double seconds) {
  int frames = static_cast<int>(kRate * seconds);
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto tag = [&b](const char* text) { b.insert(b.end(), text, text + 4); };
  tag("RIFF");
  put(36 + frames * 2, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(frames * 2, 4);
  for (int i = 0; i < frames; ++i) put(static_cast<uint16_t>((i / 50) % 2 ? 20000 : -20000), 2);
  return b;
}

// Plays the fixture as a chart: the key sound in its slot, a middle-lane note every second
// from tick 0 on and one measure long enough never to end. Every note names the key sound, so
// every press plays it, whatever its judgement (a press far from any note plays the sound of
// the lane's last note that came due).
void PlayFixtureChart(const std::string& folder) {
  const std::string dir = folder + "/";
  auto write = [&dir](const char* name, const std::vector<uint8_t>& bytes) {
    if (FILE* f = std::fopen((dir + name).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  };
  write("key.wav", LoudWav(0.08));
  std::vector<chart::ChartEvent> events;
  for (int32_t tick = 0; tick < 96 * 600; tick += 96)
    events.push_back({chart::kLane1, tick, kKeySlot, tick, 1});
  std::vector<chart::MeasureSpan> measures = {{0, 96 * 600}};
  std::vector<chart::BarLine> bars = {{0, 0, 0, 0, 1}};
  write("fixture.kvn", chart::ChartFileBytes(events, measures, bars));
  const chart::ChartEntry entry{
      0, "", "fixture.kvn", 120, static_cast<int32_t>(events.size()), {{kKeySlot, "key.wav"}}};
  scenes::EnterPlay([&] {
    chart::EmptySoundBank();
    chart::LoadChart(entry, dir);
  });
}

void PushZ(bool down) {
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = SDL_SCANCODE_Z;
  event.key.keysym.sym = SDLK_z;
  SDL_PushEvent(&event);
}

// Runs frames until done() holds; false when the deadline passed first.
template <typename Done>
bool FramesUntil(Done done, double deadlineMs) {
  double giveUp = game_bench::NowMs() + deadlineMs;
  while (!done()) {
    if (game_bench::NowMs() > giveUp) return false;
    game_bench::Frame();
  }
  return true;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void BM_KeyToSoundLatency(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  game_bench::StartGameOnce();
  // The window manager hands the new window the focus a little after it is shown.
  if (!FramesUntil([] { return platform::IsWindowActive(); }, 5000.0)) {
    state.SkipWithError("the game window has no keyboard focus (run under Xvfb with openbox)");
    return;
  }
  char pattern[] = "/tmp/kest-latency-XXXXXX";
  std::string folder = ::mkdtemp(pattern) ? pattern : "/tmp";
  PlayFixtureChart(folder);
  Mix_SetPostMix(OnMixed, nullptr);

  std::mt19937 random(12345);
  std::uniform_real_distribution<double> phase(0.0, 2 * 16.667);
  std::vector<double> latencies;
  for (auto _ : state) {
    if (!FramesUntil([] { return gSilentRun >= kSilentBuffersBeforePress; }, kGiveUpMs)) {
      state.SkipWithError("the key sound did not fall silent");
      break;
    }
    gLoudAtMs = 0.0;
    gArmed = true;
    std::atomic<double> pressedAtMs{0.0};
    double delayMs = phase(random);
    std::thread presser([&pressedAtMs, delayMs] {
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
      pressedAtMs = game_bench::NowMs();
      PushZ(true);
    });
    bool heard = FramesUntil([] { return gLoudAtMs > 0.0; }, kGiveUpMs + delayMs);
    presser.join();
    PushZ(false);
    if (!heard) {
      state.SkipWithError("the key sound was never mixed");
      break;
    }
    double latency = gLoudAtMs - pressedAtMs;
    latencies.push_back(latency);
    state.SetIterationTime(latency / 1000.0);
  }
  Mix_SetPostMix(nullptr, nullptr);
  chart::EmptySoundBank();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);

  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  int64_t calls = gCalls;
  double bytesPerCall = calls > 0 ? static_cast<double>(gBytes) / static_cast<double>(calls) : 0;
  double frameBytes = channels * (SDL_AUDIO_BITSIZE(format) / 8.0);
  double periodMs = rate > 0 && frameBytes > 0 ? bytesPerCall / frameBytes / rate * 1000.0 : 0;
  state.counters["median_ms"] = Percentile(latencies, 0.5);
  state.counters["max_ms"] = Percentile(latencies, 1.0);
  state.counters["min_ms"] = Percentile(latencies, 0.0);
  state.counters["audio_period_ms"] = periodMs;
  state.counters["callback_every_ms"] =
      calls > 1 ? (gLastCallMs - gFirstCallMs) / static_cast<double>(calls - 1) : 0;
  state.counters["goal_ms"] = 1000.0 / 60.0 + periodMs;
  state.counters["over_goal"] =
      static_cast<double>(std::count_if(latencies.begin(), latencies.end(), [periodMs](double ms) {
        return ms > 1000.0 / 60.0 + periodMs;
      }));
  state.counters["rate_Hz"] = rate;
  state.counters["channels"] = channels;
  state.counters["bits"] = SDL_AUDIO_BITSIZE(format);
  const char* driver = SDL_GetCurrentAudioDriver();
  const char* video = SDL_GetCurrentVideoDriver();
  state.SetLabel(std::string("audio ") + (driver ? driver : "?") + ", video " +
                 (video ? video : "?"));
}
BENCHMARK(BM_KeyToSoundLatency)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
