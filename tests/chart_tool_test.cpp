// chart_tool_test.cpp: the chart tool's timeline, checks and offline mix on small fixture
// charts, and its command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../tools/chart/chartkit.h"
#include "chart/chart.h"
#include "fixture.h"
#include "platform/common/formats.h"

namespace {

using chart::ChartEvent;

// A fixture: notes and other events on given ticks, measures of 192 ticks up to `measures`.
chartkit::Chart MakeChart(std::vector<ChartEvent> events, int measures = 4) {
  chartkit::Chart c;
  c.events = std::move(events);
  for (int i = 0; i < measures; ++i) {
    c.measures.push_back({i * 192, 192});
    c.bars.push_back({0, i * 192, 0, 0, 1});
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
  chartkit::Chart c = MakeChart({Tempo(10, 250), Stop(20, 4), Sound(30, 1)}, 1);
  chartkit::Timeline tl = chartkit::MakeTimeline(c, kBpm);
  struct Case {
    int32_t tick;
    double ms;
  } cases[] = {{0, 0}, {10, 100}, {11, 105}, {20, 150}, {21, 175}, {30, 220}};
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(tl.At(k.tick), k.ms) << "tick " << k.tick;
  EXPECT_EQ(tl.TicksBy(100.0), 11) << "tick 10 is processed at 100 ms";
  EXPECT_EQ(tl.TicksBy(160.0), 21) << "the clock stands on tick 21 during the stop";
}

TEST(ChartTool, ACleanChartPasses) {
  chartkit::Chart c =
      MakeChart({Sound(0, 2), Note(11, 96), Note(12, 96), Note(13, 101), Note(11, 101),
                 Note(13, 105), Tempo(192, 250), Stop(200, 10), Note(12, 210), Note(11, 220)});
  EXPECT_EQ(chartkit::Check(c, kBpm, nullptr), std::vector<std::string>{});
}

TEST(ChartTool, EachBrokenRuleIsReported) {
  struct Case {
    const char* name;
    std::function<void(chartkit::Chart&)> breakIt;
    const char* message;
  } cases[] = {
      {"ticks out of order", [](chartkit::Chart& c) { c.events.push_back(Sound(10, 1)); },
       "ticks out of order"},
      {"unknown kind", [](chartkit::Chart& c) { c.events[0].Kind = 5; }, "is not a chart event"},
      {"slot 256", [](chartkit::Chart& c) { c.events[0].Value = 256; }, "outside 0..255"},
      {"tempo 0", [](chartkit::Chart& c) { c.events.insert(c.events.begin(), Tempo(0, 0)); },
       "tempo 0 outside"},
      {"note not pending", [](chartkit::Chart& c) { c.events[1].Pending = 0; },
       "not stored pending"},
      {"note drawn elsewhere", [](chartkit::Chart& c) { c.events[1].DrawTick = 0; }, "DrawTick"},
      {"two notes on one tick", [](chartkit::Chart& c) { c.events[2] = Note(11, 96); },
       "two notes of one lane on one tick"},
      {"narrow lane too fast", [](chartkit::Chart& c) { c.events[2] = Note(11, 100); },
       "ms apart (at least 50"},
      {"wide lane too fast",
       [](chartkit::Chart& c) {
         c.events[1] = Note(13, 96);
         c.events[2] = Note(13, 99);
       },
       "ms apart (at least 34"},
      {"ends too soon", [](chartkit::Chart& c) { c.events.push_back(Note(12, 740)); },
       "after the last note"},
      {"measure gap", [](chartkit::Chart& c) { c.measures[2].Start += 1; }, "starts at"},
      {"bar line elsewhere", [](chartkit::Chart& c) { c.bars[1].Tick = 5; }, "bar line is not on"},
      {"bar line hidden", [](chartkit::Chart& c) { c.bars[1].Visible = 0; }, "not visible"},
      {"no measures", [](chartkit::Chart& c) { c.measures.clear(), c.bars.clear(); },
       "measure count 0"},
  };
  for (const Case& k : cases) {
    chartkit::Chart c = MakeChart({Sound(0, 1), Note(11, 96), Note(12, 100)});
    k.breakIt(c);
    std::vector<std::string> problems = chartkit::Check(c, kBpm, nullptr);
    bool found = false;
    for (const std::string& p : problems) found |= p.find(k.message) != std::string::npos;
    EXPECT_TRUE(found) << k.name << ": got " << (problems.empty() ? "nothing" : problems[0]);
  }
}

TEST(ChartTool, WithAnEntryTheTableNumbersAndSoundsAreChecked) {
  chart::ChartEntry entry{3, "x", "x.kvn", kBpm, 2, {{1, "a.wav"}}};
  chartkit::Chart good = MakeChart({Sound(0, 1), Note(11, 96), Note(12, 100)});
  EXPECT_TRUE(chartkit::Check(good, kBpm, &entry).empty());
  struct Case {
    const char* name;
    int bpm;
    chartkit::Chart chart;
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
  chartkit::Chart c =
      MakeChart({Sound(0, 1), Note(11, 1, 1), Sound(1, 2), Stop(1, 2), Sound(2, 3)}, 1);
  std::vector<formats::Pcm> slots(4);
  slots[1] = Flat(1000, 2205);  // 50 ms
  slots[2] = Flat(100, 441);
  slots[3] = Flat(10, 441);
  formats::Pcm mix = chartkit::Render(c, chartkit::MakeTimeline(c, kBpm), slots);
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

// The command line: exit 0 for a clean chart, 1 with a message per problem, 2 for bad usage.
TEST(ChartTool, CommandLine) {
  std::string tool = std::string(KEST_BUILD_DIR) + "/tools/chart/kestrovan-chart";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "the chart tool is not built";
  testing_support::TempDir dir;
  chartkit::Chart good = MakeChart({Sound(0, 1), Note(11, 96), Note(12, 100), Tempo(100, 250)});
  chartkit::Chart bad = MakeChart({Sound(0, 1), Note(11, 96), Note(11, 97)});
  testing_support::WriteBytes(dir.File("good.kvn"),
                              chart::ChartFileBytes(good.events, good.measures, good.bars));
  testing_support::WriteBytes(dir.File("bad.kvn"),
                              chart::ChartFileBytes(bad.events, bad.measures, bad.bars));
  auto run = [&](const std::string& args, std::string& out) {
    std::string command = tool + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    out.clear();
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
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
  };
  for (const Case& k : cases) {
    std::string out;
    EXPECT_EQ(run(k.args, out), k.exit) << k.args << "\n" << out;
    EXPECT_NE(out.find(k.says), std::string::npos) << k.args << "\n" << out;
  }
}

}  // namespace
