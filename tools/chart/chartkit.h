// chartkit.h: checking and mixing of chart files, shared by the chart tool, the content
// generator (which checks what it writes) and the content tests. Parsing and timing are the
// game's own (chart/chart.h, chart/timeline.h), so these tools see a chart as play does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/timeline.h"
#include "platform/common/formats.h"

namespace chartkit {

inline bool IsNote(int32_t kind) { return chart::IsNoteKind(kind); }

// Parses chart bytes; false with a message when they cannot be a chart.
bool Parse(const std::vector<uint8_t>& bytes, chart::ChartData& out, std::string& error);
// Reads and parses a chart file.
bool Load(const std::string& path, chart::ChartData& out, std::string& error);

// The chart checks are the game's own (chart::CheckChart), so a chart passes here exactly when
// it would pass as a player's chart.
using Rules = chart::CheckRules;
inline std::vector<std::string> Check(const chart::ChartData& c, int bpm,
                                      const chart::ChartEntry* entry, const Rules& rules = {}) {
  return chart::CheckChart(c, bpm, entry, rules);
}

// A slot's sound as it starts at a time, until it ends or the slot restarts.
struct Voice {
  int32_t slot;
  double startMs;
  double endMs;
};

// Every sound of a perfect play (background events and notes at their ticks) with its span;
// lengthMs gives each slot's sound length (0 or missing: silent).
std::vector<Voice> Voices(const chart::ChartData& c, const chart::Timeline& tl,
                          const std::vector<double>& lengthMs);

// Mixes a perfect play: every sound at its chart time; a slot that restarts cuts its sound.
formats::Pcm Render(const chart::ChartData& c, const chart::Timeline& tl,
                    const std::vector<formats::Pcm>& slots);

}  // namespace chartkit
