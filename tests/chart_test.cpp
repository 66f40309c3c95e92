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
  // The five values of an event are its kind, tick, slot, drawing tick and pending flag. Notes lie
  // 12 ticks apart, a quarter of a 48-tick beat, and all use slot 1.
  std::vector<chart::ChartEvent> ev;
  for (int i = 0; i < events; ++i) ev.push_back({11, i * 12, 1, i * 12, 1});
  std::vector<chart::MeasureSpan> ms;
  std::vector<chart::BarLine> bars;
  // Measures are 192 ticks long and follow each other without gaps. Shifting measureStart lets a
  // test tell the spans and bar lines of two charts apart.
  for (int i = 0; i < measures; ++i) {
    ms.push_back({measureStart + i * 192, 192});
    bars.push_back({0, measureStart + i * 192, 0, 77, 1});
  }
  return chart::ChartFileBytes(ev, ms, bars);
}

// Builds a PCM WAV file in memory, with a 44-byte header and then a repeating byte pattern. With
// 16 bits, one channel and 100 frames the data is 200 bytes and the RIFF size field holds 236.
std::vector<uint8_t> Wav(int bits, int channels, int rate, int frames) {
  std::vector<uint8_t> b;
  // Both helpers write the low byte first, as WAV requires, whatever the byte order of the machine
  // running the test.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  uint32_t data = static_cast<uint32_t>(frames * channels * bits / 8);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // data.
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
  // The byte pattern wraps at 256. It only has to be valid sample data, since the tests look at
  // sizes and formats rather than at the sound.
  for (uint32_t i = 0; i < data; ++i) b.push_back(static_cast<uint8_t>(i * 31));
  return b;
}

class ChartFile : public GameTest {
 protected:
  std::string path() { return dir.File("c.kvn"); }
};

TEST_F(ChartFile, SmallestChartHasOneEventMeasureAndBarLine) {
  std::vector<uint8_t> bytes = MakeChart(1, 1);
  // The 54 bytes are a 4-byte event field, 20 bytes for the event, a 2-byte measure field and 28
  // bytes for the measure with its bar line. The byte offsets used to damage charts below rest on
  // this layout.
  ASSERT_EQ(bytes.size(), 54u);
  WriteBytes(path(), bytes);
  chart::ReadChartFile(path());
  ASSERT_EQ(chart::state.ChartEvents.size(), 1u);
  // LastMeasure is an index, not a count, so a chart of one measure gives 0.
  EXPECT_EQ(chart::state.LastMeasure, 0);
  EXPECT_EQ(chart::state.ChartEvents[0].Kind, 11);
  EXPECT_EQ(chart::state.ChartEvents[0].Pending, 1);
  EXPECT_EQ(chart::state.BarLines[0].ScreenY, 77);  // stored as read
}

// A thousand measures is the largest chart the reader takes; 1001 is refused in the next test. The
// last one has index 999 and starts at tick 191808.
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
  // The leading field holds the last event's index, so 0 claims one event. The largest int32
  // therefore also covers a reader that has to add one to it.
  int32_t claim = INT32_MAX;
  std::memcpy(huge.data(), &claim, 4);
  std::vector<uint8_t> negative = MakeChart(1, 1);
  int32_t minusOne = -1;
  std::memcpy(negative.data(), &minusOne, 4);
  std::vector<uint8_t> negativeMeasures = MakeChart(1, 1);
  // With one event the measure field sits at offset 24, after 4 + 20 bytes. FE FF is -2 as a
  // little-endian signed 16-bit number.
  negativeMeasures[24] = 0xFE;
  negativeMeasures[25] = 0xFF;
  std::vector<uint8_t> full = MakeChart(4, 3);
  // Damaged contents give error 5, while an intact file with too many measures gives the subscript
  // error 9. The cut at 30 bytes falls inside the second event, which spans bytes 24 to 43.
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
    } catch (const base::RuntimeError& e) {
      EXPECT_EQ(e.number, c.number) << c.name;
      EXPECT_FALSE(e.description.empty());
    }
    // Nothing large was ever allocated for a damaged count.
    EXPECT_LE(chart::state.ChartEvents.capacity(), 1000u) << c.name;
  }
  // A file that cannot be found has its own number, 53, so callers can tell it from a damaged one.
  try {
    chart::ReadChartFile(dir.File("missing.kvn"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const base::RuntimeError& e) {
    EXPECT_EQ(e.number, 53);
  }
}

// Reading overwrites only the measures the new chart has, so entries above LastMeasure are left
// over from earlier charts and code must stop at LastMeasure. The events, in contrast, are
// replaced as a whole. Here entry 9 still starts at 5000 + 1728 = 6728 after a chart of three
// measures.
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

// The rows the song list shows, made from the song records: the formats' limits (16 rows, the
// score file's 32 records, 15 characters a banner line), the order by level, and a row's fields
// filled exactly where it has the chart they describe.
TEST(Catalogue, RowsFitTheFormatsAndFollowTheRecords) {
  const std::vector<chart::SongInfo> rows = chart::BuiltInSongs();
  ASSERT_FALSE(rows.empty());
  ASSERT_LE(rows.size(), 16u);
  ASSERT_EQ(rows.size(), chart::Songs().size());
  // The folder also names the chart files inside it, so two rows sharing one would load the same
  // charts. insert reports false for a folder already seen.
  std::set<std::string> folders;
  for (size_t r = 0; r < rows.size(); ++r) {
    const chart::SongInfo& s = rows[r];
    SCOPED_TRACE(s.Folder);
    EXPECT_TRUE(folders.insert(s.Folder).second) << "two rows share a folder";
    EXPECT_EQ(s.ChartId, chart::ChartIdOf(static_cast<int32_t>(r), false));
    if (r > 0) {
      EXPECT_GE(s.Level, rows[r - 1].Level) << "rows are ordered by level";
    }
    EXPECT_EQ(s.HasAlt, chart::Songs()[r].alt ? 1 : 0);
    // Points at the fields of the normal and the alternative chart, so that one loop applies the
    // same checks to both. An alternative's id is its normal chart's id plus one.
    struct Chart {
      bool there;
      int16_t id, level;
      const std::string *title1, *title2, *artist1, *artist2, *tempo;
    } charts[] = {
        {true, s.ChartId, s.Level, &s.Title1, &s.Title2, &s.Artist1, &s.Artist2, &s.TempoText},
        {s.HasAlt == 1, static_cast<int16_t>(s.ChartId + 1), s.AltLevel, &s.AltTitle1, &s.AltTitle2,
         &s.AltArtist1, &s.AltArtist2, &s.AltTempoText},
    };
    for (const Chart& c : charts) {
      SCOPED_TRACE(c.id);
      const chart::ChartEntry* entry = chart::FindChart(c.id);
      // This has to be an ASSERT: the tempo check further down reads through entry, which is null
      // for a chart that isn't there.
      ASSERT_EQ(entry != nullptr, c.there);
      if (!c.there) {
        // A row without an alternative must keep that half blank, with level 0 and empty texts,
        // rather than repeat the normal chart's values.
        EXPECT_EQ(c.level, 0);
        for (const std::string* text : {c.title1, c.title2, c.artist1, c.artist2, c.tempo})
          EXPECT_EQ(*text, "");
        continue;
      }
      EXPECT_GE(c.level, 1);
      EXPECT_LE(c.level, 7);
      EXPECT_NE(*c.title1, "");
      EXPECT_NE(*c.artist1, "");
      // The tempo shown is the one the chart starts at, or "???" for one that keeps shifting.
      EXPECT_TRUE(*c.tempo == std::to_string(entry->bpm) || *c.tempo == "???") << *c.tempo;
      for (const std::string* text : {c.title1, c.title2, c.artist1, c.artist2}) {
        EXPECT_LE(text->size(), 15u) << *text;
        for (char ch : *text) EXPECT_TRUE(ch >= 32 && ch <= 126) << *text;
      }
    }
  }
}

// One entry per chart of every row: its files in the row's folder, a tempo the chart format
// holds, and a sound list of the record's shape (count, first and last slot) in slots 1..255.
TEST(Catalogue, ChartTableHoldsEveryChartOfEveryRecord) {
  // Counts the charts the records call for. Comparing it with the table's size at the end catches
  // surplus entries, which looking up known ids cannot find.
  size_t charts = 0;
  for (size_t r = 0; r < chart::Songs().size(); ++r) {
    const chart::SongRecord& song = chart::Songs()[r];
    SCOPED_TRACE(song.folder);
    for (bool alt : {false, true}) {
      const int32_t id = chart::ChartIdOf(static_cast<int32_t>(r), alt);
      const chart::ChartEntry* e = chart::FindChart(id);
      if (alt && !song.alt) {
        EXPECT_EQ(e, nullptr) << id;
        continue;
      }
      ++charts;
      ASSERT_NE(e, nullptr) << id;
      const chart::ChartRecord& record = alt ? *song.alt : song.normal;
      EXPECT_EQ(e->folder, song.folder);
      EXPECT_EQ(e->chartFile, e->folder + (alt ? "_a.kvn" : ".kvn"));
      // A tempo of 0 in an alternative's record means that it takes the normal chart's tempo.
      EXPECT_EQ(e->bpm, record.bpm != 0 ? record.bpm : song.normal.bpm);
      EXPECT_GE(e->bpm, 1);
      EXPECT_EQ(e->noteTotal, record.notes);
      EXPECT_GT(e->noteTotal, 0);
      // An alternative without a list of its own plays its normal chart's.
      const chart::Palette& shape =
          alt && song.alt->sounds.count == 0 ? song.normal.sounds : record.sounds;
      ASSERT_EQ(static_cast<int>(e->sounds.size()), shape.count) << id;
      EXPECT_EQ(e->sounds.front().slot, shape.lowest) << id;
      EXPECT_EQ(e->sounds.back().slot, shape.highest) << id;
      EXPECT_GE(e->sounds.front().slot, 1) << id;
      EXPECT_LE(e->sounds.back().slot, 255) << id;
      // Slots must rise strictly, which rules out duplicates. Together with the checks on the
      // first and last slot it also keeps every slot between them within 1..255.
      for (size_t i = 1; i < e->sounds.size(); ++i)
        EXPECT_LT(e->sounds[i - 1].slot, e->sounds[i].slot) << id;
      // An inherited list must match the normal chart's slot by slot and file by file, not just in
      // its shape. The normal chart is found at id - 1.
      if (alt && song.alt->sounds.count == 0) {
        const chart::ChartEntry* base = chart::FindChart(id - 1);
        ASSERT_EQ(e->sounds.size(), base->sounds.size());
        for (size_t i = 0; i < e->sounds.size(); ++i) {
          EXPECT_EQ(e->sounds[i].slot, base->sounds[i].slot);
          EXPECT_EQ(e->sounds[i].file, base->sounds[i].file);
        }
      }
    }
  }
  EXPECT_EQ(chart::ChartTable().size(), charts);
  // The first id after the last row. Lookups outside the table, on either side, must give null
  // rather than a neighbouring chart.
  const int32_t beyond = chart::ChartIdOf(static_cast<int32_t>(chart::Songs().size()), false);
  for (int32_t id : {-1, beyond, beyond + 1, 32}) EXPECT_EQ(chart::FindChart(id), nullptr) << id;
}

// The palette of a sound list: a range takes the scale's notes only, '*n' takes n slots, '+'
// marks the instruments that get extra voices up to the count, and the spare slots fall
// between the groups.
TEST(Catalogue, SoundListsExpandTheirPalettes) {
  // Flattens a list to text such as "1:kick.wav 2:hat.wav ", so one string comparison covers
  // slots, files and order, and a failure prints both lists in full.
  auto files = [](const std::vector<chart::SoundPair>& list) {
    std::string out;
    for (const chart::SoundPair& p : list) out += std::to_string(p.slot) + ":" + p.file + " ";
    return out;
  };
  // The three numbers of a shape are the count, the lowest slot and the highest slot. With {5, 1,
  // 5}, kick and the two hats fill three slots, and the two left over become second voices of the
  // hats, marked by '+'. With {3, 2, 9}, three sounds share eight slots, so five are spare: two
  // fall after kick and three after snare, which puts the sounds in slots 2, 5 and 9.
  struct Case {
    const char* name;
    const char* scale;
    chart::Palette shape;
    const char* want;
  } cases[] = {
      {"a range in the scale",
       "d minor",
       {3, 1, 3, "harp:d4-f4"},
       "1:harp_d4.wav 2:harp_e4.wav 3:harp_f4.wav "},
      {"a note beyond the scale",
       "d minor",
       {2, 1, 2, "harp_cs4 harp:d4-d4"},
       "1:harp_cs4.wav 2:harp_d4.wav "},
      {"copies", "c major", {3, 1, 3, "kick*3"}, "1:kick.wav 2:kick.wav 3:kick.wav "},
      {"extra voices",
       "c major",
       {5, 1, 5, "kick +hat:c4-d4"},
       "1:kick.wav 2:hat_c4.wav 3:hat_d4.wav 4:hat_c4.wav 5:hat_d4.wav "},
      {"spare slots between groups",
       "c major",
       {3, 2, 9, "kick | snare | hat"},
       "2:kick.wav 5:snare.wav 9:hat.wav "},
  };
  for (const Case& c : cases) {
    // The record sets no alternative, so asking for the alternative list below must fall back to
    // the normal one and give the same text.
    const chart::SongRecord song{.folder = "x", .scale = c.scale, .normal = {.sounds = c.shape}};
    EXPECT_EQ(files(chart::SoundList(song, false)), c.want) << c.name;
    EXPECT_EQ(files(chart::SoundList(song, true)), c.want) << c.name << ": no alternative list";
  }
}

class Loading : public GameTest {
 protected:
  // Lays a fixture chart where the loader of chart id looks for it.
  void PlaceChart(int id, const std::vector<uint8_t>& bytes) {
    // The id must belong to a chart in the table, because the entry supplies the folder and file
    // name and is used without a null check.
    const chart::ChartEntry* e = chart::FindChart(id);
    std::filesystem::create_directories(dir.File("sound/" + e->folder));
    WriteBytes(dir.File("sound/" + e->folder + "/" + e->chartFile), bytes);
  }
  void PlaceSound(int id, size_t index, const std::vector<uint8_t>& bytes) {
    // index is a position in the chart's sound list, not a slot number. The folder must exist
    // already, so PlaceChart is called first.
    const chart::ChartEntry* e = chart::FindChart(id);
    WriteBytes(dir.File("sound/" + e->folder + "/" + e->sounds[index].file), bytes);
  }
};

// Only three of the listed sounds matter here: the first is playable, the second is not a WAV file
// and the third is never written. Neither bad sound may stop the load, which is why the run is
// expected to give -1, the value for a call that returns without ending the program.
TEST_F(Loading, LoadSetsTempoNoteTotalSoundsAndChart) {
  PlaceChart(5, MakeChart(7, 2));
  PlaceSound(5, 0, Wav(16, 1, 44100, 100));
  PlaceSound(5, 1, {'n', 'o', 't', 'a', 'w', 'a', 'v'});  // unplayable: silent slot
  chart::state.SelectedChart = 5;
  EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), -1);
  const chart::ChartEntry* entry = chart::FindChart(5);
  EXPECT_EQ(chart::state.ChartBpm, entry->bpm);
  // The note total comes from the table and not from the file, which holds just seven notes.
  EXPECT_EQ(chart::state.NoteTotal, entry->noteTotal);
  // 60000 / bpm is the length of a beat in milliseconds, and a beat has 48 ticks. At 125 BPM that
  // is 480 / 48 = 10 ms a tick.
  EXPECT_DOUBLE_EQ(chart::state.MsPerTick, 60000.0 / entry->bpm / 48);
  EXPECT_EQ(chart::state.ChartEvents.size(), 7u);
  const auto& sounds = entry->sounds;
  EXPECT_TRUE(chart::SlotFilled(sounds[0].slot));
  EXPECT_FALSE(chart::SlotFilled(sounds[1].slot));  // corrupt
  EXPECT_FALSE(chart::SlotFilled(sounds[2].slot));  // missing
  EXPECT_EQ(headless::S().liveSounds, 1);
}

TEST_F(Loading, AnIdWithoutAChartOnlyEmptiesTheBank) {
  std::filesystem::create_directories(dir.File("s"));
  WriteBytes(dir.File("s/a.wav"), Wav(16, 1, 44100, 10));
  // Fills a slot beforehand, so that finding it empty afterwards shows LoadBMS cleared the bank
  // even though there was no chart to load.
  chart::CreateWavBuffer(dir.File("s/a.wav"), 7);
  ASSERT_TRUE(chart::SlotFilled(7));
  for (int16_t id : {1, 27}) {
    chart::state.SelectedChart = id;
    // 99 is a marker value: it survives only if LoadBMS leaves the tempo alone for an id without a
    // chart.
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
  // The short file is ten zero bytes. Its leading 0 claims one event of 20 bytes, but only 6 bytes
  // follow the field, hence the wording of the expected message.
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
    // Removing the last case's report matters because the checks below expect exactly one line,
    // belonging to this case.
    std::filesystem::remove(dir.File("error.txt"));
    chart::state.SelectedChart = 0;
    EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), 1) << c.name;
    EXPECT_EQ(app::state.LastExit.number, c.number) << c.name;
    EXPECT_EQ(app::state.LastExit.procedure, "LoadBMS") << c.name;
    // The one line of the report ends in the number, the exact description and the procedure.
    const std::string report = testing_support::ReadText(dir.File("error.txt"));
    // Only the end of the line is compared, so whatever the report writes before the error number
    // is left open.
    const std::string tail =
        "ErrorNo." + std::to_string(c.number) + " " + c.description + " @LoadBMS\r\n";
    EXPECT_TRUE(report.size() >= tail.size() &&
                report.compare(report.size() - tail.size(), tail.size(), tail) == 0)
        << c.name << ": " << report;
    // The first line feed being the last character means there is a single line. An empty report
    // would also satisfy this comparison, since both sides wrap to npos, so the tail check above
    // is needed to rule that out.
    EXPECT_EQ(report.find('\n'), report.size() - 1) << c.name << ": one line";
  }
  // A missing chart file too.
  std::filesystem::remove_all(dir.File("sound"));
  // SelectedChart is still 0 from the loop, so this looks for the same chart after its folder has
  // gone.
  EXPECT_EQ(RunUntilExit([] { chart::LoadBMS(); }), 1);
  EXPECT_EQ(app::state.LastExit.number, 53);
}

// A chart whose list starts high leaves the slots below it empty even after a chart that
// filled them (the built-in chart whose list starts highest, after the one that starts lowest).
TEST_F(Loading, ABuiltInChartWhoseListStartsHighLeavesTheLowSlotsEmpty) {
  // Unlike the tests above, this one loads built-in charts with their real sounds, so the content
  // has to be reachable from the test's folder first.
  testing_support::LinkContent(dir.path);
  const chart::ChartEntry *low = nullptr, *high = nullptr;
  for (const chart::ChartEntry& e : chart::ChartTable()) {
    if (!low || e.sounds.front().slot < low->sounds.front().slot) low = &e;
    if (!high || e.sounds.front().slot > high->sounds.front().slot) high = &e;
  }
  // If every list started at the same slot there would be no low slots to check, and the test
  // would pass without showing anything.
  ASSERT_LT(low->sounds.front().slot, high->sounds.front().slot);
  // The order matters: the chart with the low slots goes first, so that the second load has
  // something to clear.
  chart::state.SelectedChart = low->id;
  chart::LoadBMS();
  EXPECT_TRUE(chart::SlotFilled(low->sounds.front().slot));
  chart::state.SelectedChart = high->id;
  chart::LoadBMS();
  for (int slot = 0; slot < high->sounds.front().slot; ++slot)
    EXPECT_FALSE(chart::SlotFilled(slot)) << slot;
  EXPECT_TRUE(chart::SlotFilled(high->sounds.front().slot));
  EXPECT_TRUE(chart::SlotFilled(high->sounds.back().slot));
  // Loading the same chart again gives the same state.
  int filled = 0;
  // Each filled slot adds 1. Slots within a list are distinct, so the total must equal the length
  // of the list, with nothing left from the first chart.
  for (int slot = 0; slot < 256; ++slot) filled += chart::SlotFilled(slot);
  chart::LoadBMS();
  int again = 0;
  for (int slot = 0; slot < 256; ++slot) again += chart::SlotFilled(slot);
  EXPECT_EQ(filled, static_cast<int>(high->sounds.size()));
  EXPECT_EQ(again, filled);
}

class SoundBank : public GameTest {};

// Valid slots are 0 to 255. The numbers just outside, -1 and 256, must end the program with error
// 9 and name the procedure that was called.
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
  // The file itself is valid, so the failure can only come from the slot. By then the sound may
  // already be decoded, hence the check that no sound stays alive.
  WriteBytes(dir.File("a.wav"), Wav(16, 1, 44100, 10));
  EXPECT_EQ(RunUntilExit([&] { chart::CreateWavBuffer(dir.File("a.wav"), 256); }), 1);
  EXPECT_EQ(app::state.LastExit.procedure, "CreateWavBuffer");
  EXPECT_EQ(headless::S().liveSounds, 0) << "the decoded sound was released";
}

TEST_F(SoundBank, EmptySlotsPlayNothingAndFilledOnesRestart) {
  WriteBytes(dir.File("a.wav"), Wav(16, 2, 44100, 10));
  chart::CreateWavBuffer(dir.File("a.wav"), 255);
  // A missing sound file is not an error; it just leaves slot 3 empty.
  chart::CreateWavBuffer(dir.File("missing.wav"), 3);
  EXPECT_EQ(RunUntilExit([] {
              chart::PlayBuffer(3);
              chart::PlayBuffer(255);
              chart::PlayBuffer(255);
              chart::PlayBuffer(0);
            }),
            -1);
  // Four calls give two recorded sounds, both from slot 255: slots 3 and 0 are empty and add none.
  // The slot number serves as the channel, so a repeat lands on the channel already in use.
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
    // The count covers all channels and does not depend on the bit depth: 50 frames give 50
    // samples in mono and 100 in stereo.
    EXPECT_EQ(pcm.samples.size(), 50u * c.channels);
  }
  formats::Pcm pcm;
  std::vector<uint8_t> cut = Wav(16, 1, 44100, 50);
  // Thirty bytes end inside the format chunk, whose 16-byte body starts at offset 20, so there is
  // neither a full format nor any data. Decoding reports this by returning false.
  cut.resize(30);
  EXPECT_FALSE(formats::DecodeWav(cut, pcm));
  EXPECT_FALSE(formats::DecodeWav({}, pcm));
}

}  // namespace
