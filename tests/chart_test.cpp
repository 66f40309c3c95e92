// chart_test.cpp: the chart reader, the catalogue and chart table, LoadBMS and the sound bank.
#include "chart/chart.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "fixture.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace {

using testing_support::GameTest;
using testing_support::RunUntilExit;
using testing_support::WriteBytes;

// A chart of `events` notes and `measures` measures, in the file format.
std::vector<uint8_t> MakeChart(int events, int measures, int32_t measureStart = 0) {
  std::vector<chart::ChartEvent> ev;
  for (int i = 0; i < events; ++i) ev.push_back({11, i * 12, 1, i * 12, 1});
  std::vector<chart::MeasureSpan> ms;
  std::vector<chart::BarLine> bars;
  for (int i = 0; i < measures; ++i) {
    ms.push_back({measureStart + i * 192, 192});
    bars.push_back({0, measureStart + i * 192, 0, 77, 1});
  }
  return chart::ChartFileBytes(ev, ms, bars);
}

std::vector<uint8_t> Wav(int bits, int channels, int rate, int frames) {
  std::vector<uint8_t> b;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  uint32_t data = static_cast<uint32_t>(frames * channels * bits / 8);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  put32(rate);
  put32(rate * channels * bits / 8);
  put16(static_cast<uint16_t>(channels * bits / 8));
  put16(static_cast<uint16_t>(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(data);
  for (uint32_t i = 0; i < data; ++i) b.push_back(static_cast<uint8_t>(i * 31));
  return b;
}

class ChartFile : public GameTest {
 protected:
  std::string path() { return dir.File("c.kvn"); }
};

TEST_F(ChartFile, SmallestChartHasOneEventMeasureAndBarLine) {
  std::vector<uint8_t> bytes = MakeChart(1, 1);
  ASSERT_EQ(bytes.size(), 54u);
  WriteBytes(path(), bytes);
  chart::ReadChartFile(path());
  ASSERT_EQ(chart::state.ChartEvents.size(), 1u);
  EXPECT_EQ(chart::state.LastMeasure, 0);
  EXPECT_EQ(chart::state.ChartEvents[0].Kind, 11);
  EXPECT_EQ(chart::state.ChartEvents[0].Pending, 1);
  EXPECT_EQ(chart::state.BarLines[0].ScreenY, 77);  // stored as read
}

TEST_F(ChartFile, ThousandMeasuresReadFully) {
  std::vector<uint8_t> bytes = MakeChart(3, 1000);
  EXPECT_EQ(bytes.size(), 54u + 20 * 2 + 28 * 999);
  WriteBytes(path(), bytes);
  chart::ReadChartFile(path());
  EXPECT_EQ(chart::state.LastMeasure, 999);
  EXPECT_EQ(chart::state.MeasureSpans[999].Start, 999 * 192);
  EXPECT_EQ(chart::state.BarLines[999].Tick, 999 * 192);
}

TEST_F(ChartFile, DamagedFilesFailWithAClearError) {
  std::vector<uint8_t> huge = MakeChart(1, 1);
  int32_t claim = INT32_MAX;
  std::memcpy(huge.data(), &claim, 4);
  std::vector<uint8_t> negative = MakeChart(1, 1);
  int32_t minusOne = -1;
  std::memcpy(negative.data(), &minusOne, 4);
  std::vector<uint8_t> negativeMeasures = MakeChart(1, 1);
  negativeMeasures[24] = 0xFE;
  negativeMeasures[25] = 0xFF;
  std::vector<uint8_t> full = MakeChart(4, 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int number;
  } cases[] = {
      {"empty", {}, 5},
      {"2^31-1 events claimed", huge, 5},
      {"negative event count", negative, 5},
      {"negative measure count", negativeMeasures, 5},
      {"ends inside the events", std::vector<uint8_t>(full.begin(), full.begin() + 30), 5},
      {"ends inside the bar lines", std::vector<uint8_t>(full.begin(), full.end() - 1), 5},
      {"1001 measures", MakeChart(1, 1001), 9},
  };
  for (const Case& c : cases) {
    WriteBytes(path(), c.bytes);
    try {
      chart::ReadChartFile(path());
      ADD_FAILURE() << c.name << " was read";
    } catch (const app::RuntimeError& e) {
      EXPECT_EQ(e.number, c.number) << c.name;
      EXPECT_FALSE(e.description.empty());
    }
    // Nothing large was ever allocated for a damaged count.
    EXPECT_LE(chart::state.ChartEvents.capacity(), 1000u) << c.name;
  }
  try {
    chart::ReadChartFile(dir.File("missing.kvn"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const app::RuntimeError& e) {
    EXPECT_EQ(e.number, 53);
  }
}

TEST_F(ChartFile, ASmallerChartLeavesTheHigherMeasuresInPlace) {
  WriteBytes(path(), MakeChart(2, 10, 5000));
  chart::ReadChartFile(path());
  WriteBytes(path(), MakeChart(2, 3));
  chart::ReadChartFile(path());
  EXPECT_EQ(chart::state.LastMeasure, 2);
  EXPECT_EQ(chart::state.MeasureSpans[2].Start, 2 * 192);
  EXPECT_EQ(chart::state.MeasureSpans[9].Start, 5000 + 9 * 192);
  EXPECT_EQ(chart::state.BarLines[9].Tick, 5000 + 9 * 192);
  EXPECT_EQ(chart::state.ChartEvents.size(), 2u);
}

TEST(Catalogue, RowsFollowTheirLinePatterns) {
  struct Row {
    int16_t chartId, level;
    const char* tempo;
    const char* lines;  // which of T1 T2 A1 A2 are filled
    int16_t hasAlt, altLevel;
    const char* altTempo;
    const char* altLines;
  } rows[] = {
      {0, 1, "106", "T1 A1", 0, 0, "", ""},
      {2, 2, "172", "T1 A1", 0, 0, "", ""},
      {4, 2, "115", "T1 T2 A1", 1, 7, "115", "T1 T2 A1 A2"},
      {6, 3, "155", "T1 T2 A1 A2", 0, 0, "", ""},
      {8, 3, "152", "T1 T2 A1", 0, 0, "", ""},
      {10, 3, "170", "T1 A1", 0, 0, "", ""},
      {12, 4, "112", "T1 A1", 0, 0, "", ""},
      {14, 4, "153", "T1 T2 A1", 1, 7, "153", "T1 T2 A1"},
      {16, 4, "147", "T1 T2 A1", 1, 7, "131", "T1 T2 A1 A2"},
      {18, 5, "156", "T1 A1", 1, 7, "156", "T1 T2 A1 A2"},
      {20, 5, "160", "T1 A1", 1, 7, "???", "T1 T2 A1 A2"},
      {22, 6, "122", "T1 T2 A1", 0, 0, "", ""},
      {24, 6, "115", "T1 A1", 1, 7, "???", "T1 T2 A1"},
      {26, 7, "123", "T1 A1", 0, 0, "", ""},
  };
  auto pattern = [](const std::string& t1, const std::string& t2, const std::string& a1,
                    const std::string& a2) {
    std::string p;
    for (auto [text, name] : {std::pair{&t1, "T1"}, {&t2, "T2"}, {&a1, "A1"}, {&a2, "A2"}}) {
      if (text->empty()) continue;
      if (!p.empty()) p += ' ';
      p.append(name);
    }
    return p;
  };
  std::vector<chart::SongInfo> songs = chart::BuiltInSongs();
  ASSERT_EQ(songs.size(), 14u);
  for (size_t r = 0; r < songs.size(); ++r) {
    const chart::SongInfo& s = songs[r];
    const Row& want = rows[r];
    EXPECT_EQ(s.ChartId, want.chartId);
    EXPECT_EQ(s.Level, want.level);
    EXPECT_EQ(s.TempoText, want.tempo);
    EXPECT_EQ(pattern(s.Title1, s.Title2, s.Artist1, s.Artist2), want.lines) << r;
    EXPECT_EQ(s.HasAlt, want.hasAlt);
    EXPECT_EQ(s.AltLevel, want.altLevel);
    EXPECT_EQ(s.AltTempoText, want.altTempo);
    EXPECT_EQ(pattern(s.AltTitle1, s.AltTitle2, s.AltArtist1, s.AltArtist2), want.altLines) << r;
    for (const std::string* text : {&s.Title1, &s.Title2, &s.Artist1, &s.Artist2, &s.AltTitle1,
                                    &s.AltTitle2, &s.AltArtist1, &s.AltArtist2}) {
      EXPECT_LE(text->size(), 15u) << *text;
      for (char c : *text) EXPECT_TRUE(c >= 32 && c <= 126) << *text;
    }
  }
}

TEST(Catalogue, ChartTableHoldsTheNumbersOfEveryChart) {
  struct Entry {
    int16_t id, bpm;
    int32_t notes;
    int sounds, lowest, highest, sharesWith;  // sharesWith: the chart whose list it uses, or -1
  } entries[] = {
      {0, 106, 211, 128, 2, 144, -1},  {2, 172, 177, 91, 1, 91, -1},
      {4, 115, 181, 132, 1, 140, -1},  {5, 115, 590, 132, 1, 140, 4},
      {6, 155, 338, 130, 1, 131, -1},  {8, 152, 386, 167, 1, 167, -1},
      {10, 170, 356, 86, 1, 88, -1},   {12, 112, 395, 252, 1, 254, -1},
      {14, 153, 391, 32, 1, 49, -1},   {15, 153, 688, 30, 1, 46, -1},
      {16, 147, 422, 250, 1, 250, -1}, {17, 131, 516, 42, 20, 208, -1},
      {18, 156, 450, 83, 1, 89, -1},   {19, 156, 729, 83, 1, 89, 18},
      {20, 160, 450, 46, 1, 53, -1},   {21, 168, 653, 46, 1, 53, 20},
      {22, 122, 683, 203, 1, 254, -1}, {24, 115, 631, 176, 2, 180, -1},
      {25, 115, 942, 176, 2, 180, 24}, {26, 123, 777, 253, 1, 255, -1},
  };
  ASSERT_EQ(chart::ChartTable().size(), std::size(entries));
  for (const Entry& want : entries) {
    const chart::ChartEntry* e = chart::FindChart(want.id);
    ASSERT_NE(e, nullptr) << want.id;
    EXPECT_EQ(e->bpm, want.bpm) << want.id;
    EXPECT_EQ(e->noteTotal, want.notes) << want.id;
    ASSERT_EQ(static_cast<int>(e->sounds.size()), want.sounds) << want.id;
    EXPECT_EQ(e->sounds.front().slot, want.lowest) << want.id;
    EXPECT_EQ(e->sounds.back().slot, want.highest) << want.id;
    for (size_t i = 1; i < e->sounds.size(); ++i)
      EXPECT_LT(e->sounds[i - 1].slot, e->sounds[i].slot) << want.id;
    bool alt = want.id % 2 == 1;
    EXPECT_EQ(e->chartFile, e->folder + (alt ? "_a.kvn" : ".kvn"));
    if (alt) {
      EXPECT_EQ(e->folder, chart::FindChart(want.id - 1)->folder);
    }
    if (want.sharesWith >= 0) {
      const chart::ChartEntry* base = chart::FindChart(want.sharesWith);
      ASSERT_EQ(e->sounds.size(), base->sounds.size());
      for (size_t i = 0; i < e->sounds.size(); ++i) {
        EXPECT_EQ(e->sounds[i].slot, base->sounds[i].slot);
        EXPECT_EQ(e->sounds[i].file, base->sounds[i].file);
      }
    }
  }
  for (int id : {1, 3, 7, 9, 11, 13, 23, 27, 31, -1, 32}) EXPECT_EQ(chart::FindChart(id), nullptr);
}

class Loading : public GameTest {
 protected:
  // Lays a fixture chart where the loader of chart id looks for it.
  void PlaceChart(int id, const std::vector<uint8_t>& bytes) {
    const chart::ChartEntry* e = chart::FindChart(id);
    std::filesystem::create_directories(dir.File("sound/" + e->folder));
    WriteBytes(dir.File("sound/" + e->folder + "/" + e->chartFile), bytes);
  }
  void PlaceSound(int id, size_t index, const std::vector<uint8_t>& bytes) {
    const chart::ChartEntry* e = chart::FindChart(id);
    WriteBytes(dir.File("sound/" + e->folder + "/" + e->sounds[index].file), bytes);
  }
};

TEST_F(Loading, LoadSetsTempoNoteTotalSoundsAndChart) {
  PlaceChart(5, MakeChart(7, 2));
  PlaceSound(5, 0, Wav(16, 1, 44100, 100));
  PlaceSound(5, 1, {'n', 'o', 't', 'a', 'w', 'a', 'v'});  // unplayable: silent slot
  chart::state.SelectedChart = 5;
  EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), -1);
  EXPECT_EQ(chart::state.ChartBpm, 115);
  EXPECT_EQ(chart::state.NoteTotal, 590);
  EXPECT_DOUBLE_EQ(chart::state.MsPerTick, 60000.0 / 115 / 48);
  EXPECT_EQ(chart::state.ChartEvents.size(), 7u);
  const auto& sounds = chart::FindChart(5)->sounds;
  EXPECT_TRUE(chart::SlotFilled(sounds[0].slot));
  EXPECT_FALSE(chart::SlotFilled(sounds[1].slot));  // corrupt
  EXPECT_FALSE(chart::SlotFilled(sounds[2].slot));  // missing
  EXPECT_EQ(headless::S().liveSounds, 1);
}

TEST_F(Loading, AnIdWithoutAChartOnlyEmptiesTheBank) {
  std::filesystem::create_directories(dir.File("s"));
  WriteBytes(dir.File("s/a.wav"), Wav(16, 1, 44100, 10));
  chart::CreateWavBuffer(dir.File("s/a.wav"), 7);
  ASSERT_TRUE(chart::SlotFilled(7));
  for (int16_t id : {1, 27}) {
    chart::state.SelectedChart = id;
    chart::state.ChartBpm = 99;
    EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), -1);
    EXPECT_FALSE(chart::SlotFilled(7));
    EXPECT_EQ(chart::state.ChartBpm, 99) << "nothing else is loaded";
  }
  EXPECT_EQ(headless::S().liveSounds, 0);
}

TEST_F(Loading, DamagedChartsEndInTheReportNamingLoadBMS) {
  std::vector<uint8_t> negativeEvents = MakeChart(1, 1);
  const int32_t minusOne = -1;
  std::memcpy(negativeEvents.data(), &minusOne, 4);
  std::vector<uint8_t> negativeMeasures = MakeChart(1, 1);
  negativeMeasures[24] = 0xFE;
  negativeMeasures[25] = 0xFF;
  const chart::ChartEntry* entry = chart::FindChart(0);
  const std::string chartPath = dir.File("sound/" + entry->folder + "/" + entry->chartFile);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int number;
    std::string description;  // as the report line in error.txt must carry it
  } cases[] = {
      {"1001 measures", MakeChart(2, 1001), 9, "Subscript out of range"},
      {"short file", std::vector<uint8_t>(10, 0), 5,
       "Damaged chart file (claims 1 events, holds fewer): " + chartPath},
      {"negative event count", negativeEvents, 5,
       "Damaged chart file (negative event count): " + chartPath},
      {"negative measure count", negativeMeasures, 5,
       "Damaged chart file (negative measure count): " + chartPath},
  };
  for (const Case& c : cases) {
    PlaceChart(0, c.bytes);
    std::filesystem::remove(dir.File("error.txt"));
    chart::state.SelectedChart = 0;
    EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), 1) << c.name;
    EXPECT_EQ(app::state.LastExit.number, c.number) << c.name;
    EXPECT_EQ(app::state.LastExit.procedure, "LoadBMS") << c.name;
    // The one line of the report ends in the number, the exact description and the procedure.
    const std::string report = testing_support::ReadText(dir.File("error.txt"));
    const std::string tail =
        "ErrorNo." + std::to_string(c.number) + " " + c.description + " @LoadBMS\r\n";
    EXPECT_TRUE(report.size() >= tail.size() &&
                report.compare(report.size() - tail.size(), tail.size(), tail) == 0)
        << c.name << ": " << report;
    EXPECT_EQ(report.find('\n'), report.size() - 1) << c.name << ": one line";
  }
  // A missing chart file too.
  std::filesystem::remove_all(dir.File("sound"));
  EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), 1);
  EXPECT_EQ(app::state.LastExit.number, 53);
}

TEST_F(Loading, BuiltInChartSeventeenLeavesTheLowSlotsEmpty) {
  testing_support::LinkContent(dir.path);
  chart::state.SelectedChart = 26;  // fills slots 1..255
  chart::LoadBMS();
  EXPECT_TRUE(chart::SlotFilled(1));
  chart::state.SelectedChart = 17;
  chart::LoadBMS();
  for (int slot = 0; slot < 20; ++slot) EXPECT_FALSE(chart::SlotFilled(slot)) << slot;
  EXPECT_TRUE(chart::SlotFilled(20));
  EXPECT_TRUE(chart::SlotFilled(208));
  // Loading the same chart again gives the same state.
  int filled = 0;
  for (int slot = 0; slot < 256; ++slot) filled += chart::SlotFilled(slot);
  chart::LoadBMS();
  int again = 0;
  for (int slot = 0; slot < 256; ++slot) again += chart::SlotFilled(slot);
  EXPECT_EQ(filled, 42);
  EXPECT_EQ(again, 42);
}

class SoundBank : public GameTest {};

TEST_F(SoundBank, SlotsOutOfRangeEndInTheReport) {
  struct Case {
    std::function<void()> call;
    const char* procedure;
  } cases[] = {
      {[] { chart::PlayBuffer(256); }, "PlayBuffer"},
      {[] { chart::PlayBuffer(-1); }, "PlayBuffer"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunUntilExit(c.call), 1);
    EXPECT_EQ(app::state.LastExit.number, 9);
    EXPECT_EQ(app::state.LastExit.procedure, c.procedure);
  }
  WriteBytes(dir.File("a.wav"), Wav(16, 1, 44100, 10));
  EXPECT_EQ(RunUntilExit([&] { chart::CreateWavBuffer(dir.File("a.wav"), 256); }), 1);
  EXPECT_EQ(app::state.LastExit.procedure, "CreateWavBuffer");
  EXPECT_EQ(headless::S().liveSounds, 0) << "the decoded sound was released";
}

TEST_F(SoundBank, EmptySlotsPlayNothingAndFilledOnesRestart) {
  WriteBytes(dir.File("a.wav"), Wav(16, 2, 44100, 10));
  chart::CreateWavBuffer(dir.File("a.wav"), 255);
  chart::CreateWavBuffer(dir.File("missing.wav"), 3);
  EXPECT_EQ(RunUntilExit([] {
              chart::PlayBuffer(3);
              chart::PlayBuffer(255);
              chart::PlayBuffer(255);
              chart::PlayBuffer(0);
            }),
            -1);
  ASSERT_EQ(headless::S().sounds.size(), 2u);
  EXPECT_EQ(headless::S().sounds[0].channel, 255);
}

TEST(WavFiles, TheKindsPeopleHaveDecode) {
  struct Case {
    int bits, channels, rate;
  } cases[] = {{8, 1, 11025}, {8, 2, 22050}, {16, 1, 44100}, {16, 2, 48000}, {16, 1, 32000}};
  for (const Case& c : cases) {
    formats::Pcm pcm;
    ASSERT_TRUE(formats::DecodeWav(Wav(c.bits, c.channels, c.rate, 50), pcm))
        << c.bits << " " << c.channels << " " << c.rate;
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.samples.size(), 50u * c.channels);
  }
  formats::Pcm pcm;
  std::vector<uint8_t> cut = Wav(16, 1, 44100, 50);
  cut.resize(30);
  EXPECT_FALSE(formats::DecodeWav(cut, pcm));
  EXPECT_FALSE(formats::DecodeWav({}, pcm));
}

}  // namespace
