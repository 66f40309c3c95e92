// music.cpp: every chart's sounds and chart file (placeholder: short tones and a plain chart).
#include <cmath>
#include <stdexcept>

#include "chart/chart.h"
#include "gen.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace gen {

void GenerateMusic(const std::string& outDir) {
  for (const chart::ChartEntry& entry : chart::ChartTable()) {
    std::string dir = outDir + "/sound/" + entry.folder;
    if (!MakeDirs(dir)) throw std::runtime_error("cannot create " + dir);
    for (const chart::SoundPair& pair : entry.sounds) {
      formats::Pcm pcm;
      double freq = 220.0 * std::pow(2.0, (pair.slot % 24) / 12.0);
      for (int i = 0; i < 4410; ++i)
        pcm.samples.push_back(static_cast<int16_t>(
            6000 * std::sin(2 * M_PI * freq * i / 44100.0) * (1.0 - i / 4410.0)));
      platform::WriteFileAtomic(dir + "/" + pair.file, formats::EncodeWav(pcm));
    }
    std::vector<chart::ChartEvent> events;
    int32_t slot = entry.sounds.empty() ? 1 : entry.sounds.front().slot;
    for (int32_t n = 0; n < entry.noteTotal; ++n) {
      int32_t tick = 192 + n * 24;
      int32_t kind = 11 + n % 3;
      events.push_back({kind, tick, slot, tick, 1});
    }
    int32_t lastTick = events.back().Tick;
    std::vector<chart::MeasureSpan> measures;
    std::vector<chart::BarLine> bars;
    for (int32_t start = 0; start <= lastTick + 192; start += 192) {
      measures.push_back({start, 192});
      bars.push_back({0, start, 0, 0, 1});
    }
    std::vector<uint8_t> bytes = chart::ChartFileBytes(events, measures, bars);
    platform::WriteFileAtomic(dir + "/" + entry.chartFile, bytes);
  }
}

}  // namespace gen
