// chart_tool_test.cpp: the chart tool's timeline, checks, offline mix and mix report on small
// fixture charts, and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chartkit.h"
#include "fixture.h"
#include "mix_report.h"
#include "platform/common/formats.h"

namespace {

using chart::ChartEvent;

// A fixture: notes and other events on given ticks, measures of 192 ticks up to `measures`.
chart::ChartData MakeChart(std::vector<ChartEvent> events, int measures = 4) {
  chart::ChartData c;
  c.events = std::move(events);
  for (int i = 0; i < measures; ++i) {
    c.measures.push_back({i * 192, 192});
    c.bars.push_back({0, i * 192, 0, 139 - i * 96, 1});
  }
  return c;
}
ChartEvent Note(int32_t kind, int32_t tick, int32_t slot = 1) {
  return {kind, tick, slot, tick, 1};
}
ChartEvent Sound(int32_t tick, int32_t slot) { return {chart::kBackground, tick, slot, tick, 0}; }
ChartEvent Tempo(int32_t tick, int32_t bpm) { return {chart::kTempo, tick, bpm, tick, 0}; }
ChartEvent Stop(int32_t tick, int32_t ticks) { return {chart::kStop, tick, ticks, tick, 0}; }

// At 125 BPM a tick lasts exactly 10 ms.
constexpr int kBpm = 125;

TEST(ChartTool, TimelineFollowsTempoChangesAndStops) {
  // Tempo 250 from tick 10 (5 ms ticks); a stop of 4 ticks at tick 20, at the new tempo.
  chart::ChartData c = MakeChart({Tempo(10, 250), Stop(20, 4), Sound(30, 1)}, 1);
  chart::Timeline tl = chart::MakeTimeline(c, kBpm);
  struct Case {
    int32_t tick;
    double ms;
  } cases[] = {{0, 0}, {10, 100}, {11, 105}, {20, 150}, {21, 175}, {30, 220}};
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(tl.At(k.tick), k.ms) << "tick " << k.tick;
  EXPECT_EQ(tl.TicksBy(100.0), 11) << "tick 10 is processed at 100 ms";
  EXPECT_EQ(tl.TicksBy(160.0), 21) << "the clock stands on tick 21 during the stop";
}

TEST(ChartTool, ACleanChartPasses) {
  chart::ChartData c =
      MakeChart({Sound(0, 2), Note(11, 96), Note(12, 96), Note(13, 101), Note(11, 101),
                 Note(13, 105), Tempo(192, 250), Stop(200, 10), Note(12, 210), Note(11, 220)});
  EXPECT_EQ(chartkit::Check(c, kBpm, nullptr), std::vector<std::string>{});
}

TEST(ChartTool, EachBrokenRuleIsReported) {
  struct Case {
    const char* name;
    std::function<void(chart::ChartData&)> breakIt;
    const char* message;
  } cases[] = {
      {"ticks out of order", [](chart::ChartData& c) { c.events.push_back(Sound(10, 1)); },
       "ticks out of order"},
      {"unknown kind", [](chart::ChartData& c) { c.events[0].Kind = 5; }, "is not a chart event"},
      {"slot 256", [](chart::ChartData& c) { c.events[0].Value = 256; }, "outside 0..255"},
      {"tempo 0", [](chart::ChartData& c) { c.events.insert(c.events.begin(), Tempo(0, 0)); },
       "tempo 0 outside"},
      {"note not pending", [](chart::ChartData& c) { c.events[1].Pending = 0; },
       "not stored pending"},
      {"note drawn elsewhere", [](chart::ChartData& c) { c.events[1].DrawTick = 0; }, "DrawTick"},
      {"two notes on one tick", [](chart::ChartData& c) { c.events[2] = Note(11, 96); },
       "two notes of one lane on one tick"},
      {"narrow lane too fast", [](chart::ChartData& c) { c.events[2] = Note(11, 100); },
       "ms apart (at least 50"},
      {"wide lane too fast",
       [](chart::ChartData& c) {
         c.events[1] = Note(13, 96);
         c.events[2] = Note(13, 99);
       },
       "ms apart (at least 34"},
      {"ends too soon", [](chart::ChartData& c) { c.events.push_back(Note(12, 740)); },
       "after the last note"},
      {"measure gap", [](chart::ChartData& c) { c.measures[2].Start += 1; }, "starts at"},
      {"bar line elsewhere", [](chart::ChartData& c) { c.bars[1].Tick = 5; }, "bar line is not on"},
      {"bar line hidden", [](chart::ChartData& c) { c.bars[1].Visible = 0; }, "not visible"},
      {"bar line row of the first frame not stored",
       [](chart::ChartData& c) { c.bars[1].ScreenY = 0; },
       "stores row 0, not its row 43 at tick 0"},
      {"no measures", [](chart::ChartData& c) { c.measures.clear(), c.bars.clear(); },
       "measure count 0"},
  };
  for (const Case& k : cases) {
    chart::ChartData c = MakeChart({Sound(0, 1), Note(11, 96), Note(12, 100)});
    k.breakIt(c);
    std::vector<std::string> problems = chartkit::Check(c, kBpm, nullptr);
    bool found = false;
    for (const std::string& p : problems) found |= p.find(k.message) != std::string::npos;
    EXPECT_TRUE(found) << k.name << ": got " << (problems.empty() ? "nothing" : problems[0]);
  }
}

TEST(ChartTool, WithAnEntryTheTableNumbersAndSoundsAreChecked) {
  chart::ChartEntry entry{3, "x", "x.kvn", kBpm, 2, {{1, "a.wav"}}};
  chart::ChartData good = MakeChart({Sound(0, 1), Note(11, 96), Note(12, 100)});
  EXPECT_TRUE(chartkit::Check(good, kBpm, &entry).empty());
  struct Case {
    const char* name;
    int bpm;
    chart::ChartData chart;
    const char* message;
  } cases[] = {
      {"note total", kBpm, MakeChart({Sound(0, 1), Note(11, 96)}), "1 notes, the table says 2"},
      {"unlisted slot", kBpm, MakeChart({Sound(0, 7), Note(11, 96), Note(12, 100)}),
       "slot 7 has no sound"},
      {"tempo", 126, good, "differs from the table's 125"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> problems = chartkit::Check(k.chart, k.bpm, &entry);
    ASSERT_EQ(problems.size(), 1u) << k.name;
    EXPECT_NE(problems[0].find(k.message), std::string::npos) << k.name << ": " << problems[0];
  }
}

formats::Pcm Flat(int16_t level, size_t frames) {
  formats::Pcm p;
  p.samples.assign(frames, level);
  return p;
}

TEST(ChartTool, RenderMixesSlotsAndARestartCutsTheSlot) {
  // Slot 1 at 0 ms and again at 10 ms; slot 2 at 10 ms; a stop of 2 ticks delays slot 3.
  chart::ChartData c =
      MakeChart({Sound(0, 1), Note(11, 1, 1), Sound(1, 2), Stop(1, 2), Sound(2, 3)}, 1);
  std::vector<formats::Pcm> slots(4);
  slots[1] = Flat(1000, 2205);  // 50 ms
  slots[2] = Flat(100, 441);
  slots[3] = Flat(10, 441);
  formats::Pcm mix = chartkit::Render(c, chart::MakeTimeline(c, kBpm), slots);
  struct Case {
    size_t sample;
    int16_t value;
  } cases[] = {
      {0, 1000},       // slot 1
      {441, 1100},     // restarted slot 1 (not doubled) + slot 2
      {900, 1000},     // slot 2 over
      {1800, 1010},    // slot 3 at 40 ms: ticks of 10 ms, and the stop's 20 ms
      {441 + 2205, 0}  // the restarted slot 1 ran its 50 ms
  };
  for (const Case& k : cases) EXPECT_EQ(mix.samples.at(k.sample), k.value) << "sample " << k.sample;
}

// A meter for the report's own logic: plain mean square instead of the weighted loudness.
chartkit::Meter PlainMeter() {
  auto power = [](const float* x, size_t preroll, size_t n) {
    double sum = 0;
    for (size_t i = preroll; i < preroll + n; ++i) sum += static_cast<double>(x[i]) * x[i];
    return n ? sum / n : 0.0;
  };
  return {[power](const std::vector<float>& x) {
            return 10 * std::log10(power(x.data(), 0, x.size())) - 0.691;
          },
          [](const std::vector<float>&) { return 0.0; }, power};
}

// A sound of n frames: a constant level, or a sine of hz at that peak level.
formats::Pcm Tone(int16_t level, size_t frames, double hz = 0) {
  formats::Pcm p = Flat(level, frames);
  for (size_t i = 0; hz > 0 && i < frames; ++i)
    p.samples[i] = static_cast<int16_t>(level * std::sin(2 * 3.14159265358979 * hz * i / 44100));
  return p;
}

struct ReportFixture {
  chart::ChartData chart;
  std::vector<formats::Pcm> slots = std::vector<formats::Pcm>(8);
  std::vector<std::string> files = std::vector<std::string>(8);
  chartkit::MixFigures Run() const {
    return chartkit::MixReport(chart, chart::MakeTimeline(chart, kBpm), slots, files, PlainMeter());
  }
};

// Cuts, clicks and collisions: what a restart of a slot does to the sound it cuts.
TEST(ChartTool, MixReportFindsCollisionsCutsAndClicks) {
  struct Case {
    const char* name;
    std::vector<ChartEvent> events;
    int16_t level;  // of slot 1's long sound
    int collisions, cutNotes, clicks;
  } cases[] = {
      {"apart", {Note(11, 0, 1), Sound(100, 2)}, 1000, 0, 0, 0},
      {"background on the note's slot and tick", {Note(11, 0, 1), Sound(0, 1)}, 1000, 1, 0, 0},
      {"background cuts a loud note", {Note(11, 0, 1), Sound(5, 1)}, 1000, 0, 1, 1},
      {"background cuts a quiet note (-50 dBFS)", {Note(11, 0, 1), Sound(5, 1)}, 100, 0, 0, 0},
      {"a note cuts a loud background sound", {Sound(0, 1), Note(11, 5, 1)}, 1000, 0, 0, 1},
      {"a note cuts a loud note", {Note(11, 0, 1), Note(12, 5, 1)}, 1000, 0, 0, 1},
  };
  for (const Case& k : cases) {
    ReportFixture fx;
    fx.chart = MakeChart(k.events, 1);
    fx.slots[1] = Flat(k.level, 44100);
    fx.slots[2] = Flat(1000, 441);
    chartkit::MixFigures f = fx.Run();
    EXPECT_EQ(f.collisions, k.collisions) << k.name;
    EXPECT_EQ(f.cutNotes, k.cutNotes) << k.name;
    EXPECT_EQ(f.clicks, k.clicks) << k.name;
  }
}

// What the notes carry and whether each note is heard: a note 20 dB under a background sound
// is buried, one 20 dB over it is not.
TEST(ChartTool, MixReportWeighsTheNotesAgainstTheRest) {
  struct Case {
    const char* name;
    int16_t note, background;
    int buried;
    double share;
  } cases[] = {
      {"equal", 1000, 1000, 0, 0.5},
      {"note 20 dB under", 1000, 10000, 1, 1.0 / 101},
      {"note 20 dB over", 10000, 1000, 0, 100.0 / 101},
  };
  for (const Case& k : cases) {
    ReportFixture fx;
    fx.chart = MakeChart({Sound(0, 2), Note(11, 0, 1)}, 1);
    fx.slots[1] = Tone(k.note, 4410, 1000);
    fx.slots[2] = Tone(k.background, 4410, 1500);
    chartkit::MixFigures f = fx.Run();
    EXPECT_EQ(f.buried, k.buried) << k.name;
    EXPECT_NEAR(f.noteShare, k.share, 0.01) << k.name;
    EXPECT_NEAR(f.drop, 10 * std::log10(1 / (1 - k.share)), 0.05) << k.name;
  }
}

TEST(ChartTool, MixReportMeasuresTheSoundsAndTheLeadIn) {
  ReportFixture fx;
  // Notes from tick 96 (two beats, 0.96 s); three of them within two seconds.
  fx.chart = MakeChart({Sound(0, 2), Sound(0, 3), Note(11, 96, 1), Note(12, 150, 4),
                        Note(11, 250, 1), Note(11, 400, 1)},
                       4);
  fx.slots[1] = Tone(8000, 4410, 60);    // a low sound
  fx.slots[2] = Tone(8000, 4410, 4000);  // a high one, as loud
  fx.slots[3] = Flat(330, 100);          // starts far from zero; offsets the mix
  fx.slots[4] = Tone(8000, 441, 60);
  fx.slots[5] = Flat(10, 10);  // listed, never played
  fx.files = {"", "bass_c2.wav", "hat.wav", "kick.wav", "bass_c2.wav", "x.wav", "", ""};
  chartkit::MixFigures f = fx.Run();
  EXPECT_EQ(f.notes, 4);
  EXPECT_DOUBLE_EQ(f.firstNoteBeats, 2.0);
  EXPECT_NEAR(f.firstNoteSeconds, 0.96, 1e-9);
  EXPECT_EQ(f.peak2s, 3);
  EXPECT_EQ(f.firstSampleMax, 330);
  EXPECT_EQ(f.firstSampleOver, 1);
  EXPECT_EQ(f.unusedSlots, 1);
  EXPECT_EQ(f.drumBars, 1) << "hat and kick in the first bar only; bass is pitched";
  EXPECT_NEAR(f.lowShare, 3.0 / 4, 0.05) << "three low tones of 100 ms or less, one high";
  EXPECT_GT(f.dcDb, -80.0);
  EXPECT_LT(f.dcDb, -40.0);
}

std::string ToolPath() { return KEST_CHART_TOOL; }

// Runs the chart tool; its exit status, and what it printed in out.
int RunTool(const std::string& args, std::string& out) {
  return testing_support::RunCommand(ToolPath() + " " + args, out, true);
}

// The command line: exit 0 for a clean chart, 1 with a message per problem, 2 for bad usage.
TEST(ChartTool, CommandLine) {
  if (!std::filesystem::exists(ToolPath())) GTEST_SKIP() << "the chart tool is not built";
  auto run = RunTool;
  testing_support::TempDir dir;
  chart::ChartData good = MakeChart({Sound(0, 1), Note(11, 96), Note(12, 100), Tempo(100, 250)});
  chart::ChartData bad = MakeChart({Sound(0, 1), Note(11, 96), Note(11, 97)});
  testing_support::WriteBytes(dir.File("good.kvn"),
                              chart::ChartFileBytes(good.events, good.measures, good.bars));
  testing_support::WriteBytes(dir.File("bad.kvn"),
                              chart::ChartFileBytes(bad.events, bad.measures, bad.bars));
  struct Case {
    std::string args;
    int exit;
    const char* says;
  } cases[] = {
      {"check " + dir.File("good.kvn") + " --bpm 125", 0, "ok"},
      {"check " + dir.File("bad.kvn") + " --bpm 125", 1, "ms apart"},
      {"info " + dir.File("good.kvn") + " --bpm 125", 0, "tempo 250 at tick 100 (1.000 s)"},
      {"check " + dir.File("good.kvn"), 2, "starting tempo is unknown"},
      {"check " + dir.File("missing.kvn") + " --bpm 125", 1, "cannot open"},
      {"frobnicate " + dir.File("good.kvn"), 2, "usage"},
      {"check " + dir.File("good.kvn") + " --id 99", 2, "no chart with id 99"},
      {"mix-report " + dir.File("good.kvn") + " --bpm 125", 2, "usage"},
  };
  for (const Case& k : cases) {
    std::string out;
    EXPECT_EQ(run(k.args, out), k.exit) << k.args << "\n" << out;
    EXPECT_NE(out.find(k.says), std::string::npos) << k.args << "\n" << out;
  }
}

// mix-report on chart 0's sound list: the background alone, a 997 Hz sine at -40 dBFS, reads
// -43 LUFS by the standard meter (a full-scale sine on one channel reads -3.01); the note, the
// same sine 20 dB louder, makes the mix far louder.
TEST(ChartTool, MixReportCommandMeasuresLoudnessWithTheStandardMeter) {
  if (!std::filesystem::exists(ToolPath())) GTEST_SKIP() << "the chart tool is not built";
  const chart::ChartEntry* entry = chart::FindChart(0);
  ASSERT_NE(entry, nullptr);
  testing_support::TempDir dir;
  // Two sounds of the list with files of their own (a file may fill several slots).
  const chart::SoundPair& note = entry->sounds[0];
  auto other = std::find_if(entry->sounds.begin(), entry->sounds.end(),
                            [&](const chart::SoundPair& p) { return p.file != note.file; });
  ASSERT_NE(other, entry->sounds.end());
  int16_t noteSlot = note.slot, backgroundSlot = other->slot;
  for (const chart::SoundPair& p : entry->sounds) {
    formats::Pcm pcm = Flat(0, 441);
    if (p.file == note.file) pcm = Tone(3277, 44100 * 4, 997);
    if (p.file == other->file) pcm = Tone(328, 44100 * 8, 997);
    testing_support::WriteBytes(dir.File(p.file), formats::EncodeWav(pcm));
  }
  // Notes at 2 s and 6 s (at 106 BPM a beat is 566 ms); the background from the start.
  chart::ChartData c = MakeChart({Sound(0, backgroundSlot), Note(11, 48 * 4, noteSlot)}, 8);
  testing_support::WriteBytes(dir.File("mix.kvn"),
                              chart::ChartFileBytes(c.events, c.measures, c.bars));
  std::string out;
  EXPECT_EQ(RunTool("mix-report " + dir.File("mix.kvn") + " --id 0 --sounds " + dir.path, out), 0)
      << out;
  for (const char* line :
       {"notes: 1\n", "first note: 2.26 s (4.0 beats)\n", "same-tick collisions: 0\n",
        "buried notes: 0 (0.0 %)\n", "largest first sample: 0 (0 files"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  auto figure = [&](const std::string& name) {
    size_t at = out.find("\n" + name + ": ");
    return at == std::string::npos ? -1e9
                                   : std::strtod(out.c_str() + at + name.size() + 3, nullptr);
  };
  // The background alone is its sine (the tail of its last blocks reads a little lower).
  EXPECT_NEAR(figure("loudness without the notes"), -43.0, 0.2) << out;
  EXPECT_GT(figure("loudness"), -43.0) << "the note makes the mix louder";
  EXPECT_GT(figure("loudness drop when every note is missed"), 15.0) << out;
}

}  // namespace
