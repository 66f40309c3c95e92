// desktop_mix.cpp: kestrovan-desktop-mix, the yardstick the browser's sound is measured against:
// a play mixed by the desktop game's own sound (the SDL backend: SDL_mixer, 256 channels, a slot
// struck again cut and restarted), and the loudness of a sound file by libebur128.
//   kestrovan-desktop-mix render --builtin ID --trace TRACE --appdir DIR --out OUT.wav
//     loads the chart's sounds from DIR/sound/ into the game's sound bank, then strikes the slots
//     of the replay trace's snd= fields at their frames' clock readings, each at the start of the
//     next mixing period after its time, as the game's frame does on a desktop; SDL's disk driver
//     runs the mixer as fast as it mixes. Writes the mix (16-bit stereo, 44100 Hz) and prints
//     {"folder": ..., "slots": {slot: file}, "seconds": ..., "measure": {...}} as one JSON line.
//   kestrovan-desktop-mix measure FILE.wav
//     prints {"lufs": integrated loudness, "peak": sample peak (full scale 1), "clipped": samples
//     at full scale} of a 16-bit WAV file.
//   kestrovan-desktop-mix chart FOLDER
//     prints {"id": ..., "sounds": [file, ...]}: the built-in chart of the song folder that is not
//     its alternative, and the sound files it loads.
#include <SDL.h>
#include <SDL_mixer.h>
#include <ebur128.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart/chart.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace {

constexpr int kRate = 44100;
// Mixing goes on this long after the last strike, so every sound ends.
constexpr double kTailSeconds = 8.0;

struct Strike {
  double ms;  // after the play's start
  int16_t slot;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "kestrovan-desktop-mix: %s\n", why.c_str());
  return 1;
}

// The strikes of a play-mode trace: START t0=..., then each frame's now= and snd=.
bool ReadTrace(const std::string& path, std::vector<Strike>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  double t0 = -1;
  while (std::getline(in, line)) {
    if (line.rfind("START t0=", 0) == 0) t0 = std::stod(line.substr(9));
    size_t now = line.find(" now="), snd = line.find(" snd=");
    if (line.rfind("F=", 0) != 0 || now == std::string::npos || snd == std::string::npos || t0 < 0)
      continue;
    double ms = std::stod(line.substr(now + 5)) - t0;
    std::string list = line.substr(snd + 5);
    list = list.substr(0, list.find(' '));
    if (list == "-") continue;
    std::stringstream slots(list);
    std::string slot;
    while (std::getline(slots, slot, ','))
      out.push_back({ms, static_cast<int16_t>(std::stoi(slot))});
  }
  return t0 >= 0;
}

// ---- the mixer's own output, taken after each period (on SDL's audio thread) -----------------

std::vector<Strike> gStrikes;
size_t gNext = 0;
std::vector<int16_t> gMix;
size_t gEndFrames = 0;
std::atomic<bool> gArmed{false};
std::atomic<bool> gDone{false};

void OnMixed(void*, Uint8* stream, int length) {
  if (!gArmed || gDone) return;
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  gMix.insert(gMix.end(), samples, samples + length / 2);
  size_t frames = gMix.size() / 2;
  // The strikes that came due during this period start with the next one, as a strike made by a
  // frame waits for the next period the device asks for.
  while (gNext < gStrikes.size() && gStrikes[gNext].ms * kRate / 1000.0 < frames)
    chart::PlayBuffer(gStrikes[gNext++].slot);
  if (frames >= gEndFrames) gDone = true;
}

struct Measure {
  double lufs = 0;
  double peak = 0;
  long clipped = 0;
};

Measure MeasureSamples(const std::vector<int16_t>& stereo) {
  Measure m;
  ebur128_state* st = ebur128_init(2, kRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
  if (st == nullptr) return m;
  ebur128_add_frames_short(st, stereo.data(), stereo.size() / 2);
  ebur128_loudness_global(st, &m.lufs);
  for (unsigned c = 0; c < 2; ++c) {
    double peak = 0;
    ebur128_sample_peak(st, c, &peak);
    m.peak = std::max(m.peak, peak);
  }
  ebur128_destroy(&st);
  for (int16_t s : stereo)
    if (s >= 32767 || s <= -32768) ++m.clipped;
  return m;
}

std::string Json(const Measure& m) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{\"lufs\": %.3f, \"peak\": %.5f, \"clipped\": %ld}",
                std::isfinite(m.lufs) ? m.lufs : -999.0, m.peak, m.clipped);
  return buf;
}

int MeasureFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  formats::Pcm pcm;
  if (!platform::ReadFile(path, bytes) || !formats::DecodeWav(bytes, pcm) || pcm.channels != 2 ||
      pcm.rate != kRate)
    return Fail("not a 16-bit stereo 44100 Hz WAV file: " + path);
  std::printf("%s\n", Json(MeasureSamples(pcm.samples)).c_str());
  return 0;
}

int ChartOf(const std::string& folder) {
  for (const chart::ChartEntry& e : chart::ChartTable()) {
    if (e.folder != folder || e.chartFile != folder + ".kvn") continue;
    std::string files;
    for (const chart::SoundPair& pair : e.sounds) {
      if (!files.empty()) files += ", ";
      files += "\"";
      files += pair.file;
      files += "\"";
    }
    std::printf("{\"id\": %d, \"sounds\": [%s]}\n", e.id, files.c_str());
    return 0;
  }
  return Fail("no chart in the folder " + folder);
}

int Render(int id, const std::string& trace, const std::string& appdir, const std::string& out) {
  const chart::ChartEntry* entry = chart::FindChart(id);
  if (entry == nullptr) return Fail("no chart " + std::to_string(id));
  if (!ReadTrace(trace, gStrikes)) return Fail("not a play trace: " + trace);
  // SDL's disk driver writes the mix to a file, here nowhere, as fast as it is mixed.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  platform::OpenAudio();
  std::string dir = appdir + "/sound/" + entry->folder + "/";
  chart::LoadChart(*entry, dir);
  double lastMs = gStrikes.empty() ? 0 : gStrikes.back().ms;
  gEndFrames = static_cast<size_t>((lastMs / 1000.0 + kTailSeconds) * kRate);
  Mix_SetPostMix(OnMixed, nullptr);
  gArmed = true;
  while (!gDone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Mix_SetPostMix(nullptr, nullptr);
  chart::EmptySoundBank();
  platform::CloseAudio();
  SDL_Quit();

  formats::Pcm pcm;
  pcm.rate = kRate;
  pcm.channels = 2;
  pcm.samples = gMix;
  if (!platform::WriteFileAtomic(out, formats::EncodeWav(pcm))) return Fail("cannot write " + out);
  std::string slots;
  for (const chart::SoundPair& pair : entry->sounds) {
    char key[32];
    std::snprintf(key, sizeof key, "%s\"%d\": \"", slots.empty() ? "" : ", ", pair.slot);
    slots += key;
    slots += pair.file;
    slots += "\"";
  }
  std::printf("{\"folder\": \"%s\", \"slots\": {%s}, \"seconds\": %.3f, \"measure\": %s}\n",
              entry->folder.c_str(), slots.c_str(), static_cast<double>(gMix.size() / 2) / kRate,
              Json(MeasureSamples(gMix)).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::ToolArguments(argc, argv);
  if (args.size() == 2 && args[0] == "measure") return MeasureFile(args[1]);
  if (args.size() == 2 && args[0] == "chart") return ChartOf(args[1]);
  if (args.size() == 9 && args[0] == "render" && args[1] == "--builtin" && args[3] == "--trace" &&
      args[5] == "--appdir" && args[7] == "--out")
    return Render(std::atoi(args[2].c_str()), args[4], args[6], args[8]);
  std::fprintf(stderr,
               "usage: kestrovan-desktop-mix render --builtin ID --trace TRACE --appdir DIR "
               "--out OUT.wav\n"
               "       kestrovan-desktop-mix measure FILE.wav\n"
               "       kestrovan-desktop-mix chart FOLDER\n");
  return 2;
}
