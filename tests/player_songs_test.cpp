// player_songs_test.cpp: a player's song folders: what the folder check accepts and refuses (a
// row per kind of bad input), the songs folder's scan into the list, bad-songs.txt, the records
// file, the formats beneath (profile text, SHA-256, sound and picture headers), the list's jumps,
// a song that changed or vanished before its play, and the tools on a song folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "fixture.h"
#include "flow/flow.h"
#include "input/input.h"
#include "input_scenario.h"
#include "menus/menus.h"
#include "platform/common/formats.h"
#include "platform/headless/headless.h"
#include "play/play.h"
#include "records/store.h"
#include "render/render.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Writes a file by its UTF-8 path on every system.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return platform::WriteFileAtomic(path, bytes);
}
bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, Bytes(text));
}

// A small chart that passes every check at 120 BPM: four measures, three notes on slots 1 and 2
// and a background sound on slot 2. extra events go in at their ticks.
std::vector<uint8_t> SmallChart(std::vector<chart::ChartEvent> extra = {}) {
  // In each event the second value is the tick and the third the sound slot, or the length when
  // the event is a kStop. The three notes fall in the second measure, ticks 192 to 383.
  std::vector<chart::ChartEvent> events = {{chart::kBackground, 0, 2, 0, 0},
                                           {chart::kLane1, 192, 1, 192, 1},
                                           {chart::kLane2, 240, 2, 240, 1},
                                           {chart::kLane3, 288, 1, 288, 1}};
  events.insert(events.end(), extra.begin(), extra.end());
  // The extras were added at the end, so the events have to be put back in tick order. The sort is
  // stable, so an extra on the same tick as one of the four basic events stays behind it.
  std::stable_sort(
      events.begin(), events.end(),
      [](const chart::ChartEvent& a, const chart::ChartEvent& b) { return a.Tick < b.Tick; });
  std::vector<chart::MeasureSpan> measures;
  std::vector<chart::BarLine> bars;
  for (int32_t i = 0; i < 4; ++i) {
    // The measures start at ticks 0, 192, 384 and 576 and the last ends at 768. An extra event at
    // tick 700, as some tests add, therefore still lies inside the chart.
    measures.push_back({i * 192, 192});
    bars.push_back({0, i * 192, 0, chart::BarRowAt(i * 192, 0), 1});
  }
  return chart::ChartFileBytes(events, measures, bars);
}

// A silent sound of the given length, in whatever layout a default Pcm has. Zero frames gives a
// well-formed header with nothing to play, which the check has to refuse.
std::vector<uint8_t> SmallWav(int frames = 100) {
  formats::Pcm pcm;
  pcm.samples.assign(static_cast<size_t>(frames), 0);
  return formats::EncodeWav(pcm);
}

const char kGoodIni[] =
    "[Song]\n"
    "Title=Harbour Lights\n"
    "Artist=The Quay Band\n"
    "Level=3\n"
    "Bpm=120\n"
    "Chart=song.kvn\n"
    "[Sounds]\n"
    "001=one.wav\n"
    "002=two.wav\n";

// Writes a good song folder: song.ini (the text given), its chart and its two sounds.
void WriteSong(const std::string& dir, const std::string& ini = kGoodIni,
               const std::vector<uint8_t>& chartBytes = SmallChart()) {
  // Existing folders are fine here, so a second call on the same folder puts the four files back
  // to good ones. A failing ASSERT below leaves this helper alone; the calling test is marked
  // failed but runs on.
  fs::create_directories(fs::u8path(dir));
  ASSERT_TRUE(WriteText(dir + "/song.ini", ini));
  ASSERT_TRUE(WriteBytes(dir + "/song.kvn", chartBytes));
  ASSERT_TRUE(WriteBytes(dir + "/one.wav", SmallWav()));
  ASSERT_TRUE(WriteBytes(dir + "/two.wav", SmallWav()));
}

// Changes the first match and no other. When from is not found the text comes back as it was, so a
// misspelt from leaves a good song.ini, and a test that expects a refusal then fails.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each reason ends with a line break, so a search for part of a reason cannot match across the end
// of one and the start of the next.
std::string Joined(const std::vector<std::string>& reasons) {
  std::string all;
  for (const std::string& r : reasons) all += r + "\n";
  return all;
}

// The song folders go in songs under the test's own directory. The files the game writes about
// them, bad-songs.txt, song-records.txt and song-cache.txt, sit beside songs, not in it.
class PlayerSongs : public testing_support::GameTest {
 protected:
  std::string Songs() const { return dir.path + "/songs"; }
  std::string Folder(const std::string& name) const { return Songs() + "/" + name; }
};

TEST_F(PlayerSongs, AGoodFolderReadsWhole) {
  // Written the way an editor on another system might: a byte-order mark, CR LF, blanks,
  // quotes, keys in other letter cases, a comment, an alternative taking what it leaves out.
  const std::string ini =
      "\xEF\xBB\xBF; my song\r\n"
      "[song]\r\n"
      "  TITLE = \"Harbour Lights\" \r\n"
      "title2=\"  at Dawn\"\r\n"
      "Artist=Qu\xC3\xA4y Band\r\n"
      "level=3\r\nBPM=120\r\nTempoText=???\r\nchart=SONG.KVN\r\n"
      "[Alternative]\r\nLevel=7\r\nChart=song.kvn\r\nTitle2=\r\n"
      "[Sounds]\r\n001=one.wav\r\n2=TWO.WAV\r\n"
      "[Later]\r\nAnything=goes\r\n";
  // WriteSong names its files in small letters, while this text asks for SONG.KVN and TWO.WAV. The
  // folder reads whole only if names are matched without regard to letter case.
  WriteSong(Folder("good"), ini);
  const chart::PlayerSong song = chart::ReadSongFolder(Folder("good"));
  // Compared with an empty list rather than tested with empty(), so that a failure prints the
  // reasons themselves.
  EXPECT_EQ(song.reasons, std::vector<std::string>{});
  EXPECT_EQ(song.dir, Folder("good") + "/");
  EXPECT_EQ(song.normal.title1, "Harbour Lights");
  // The quotes keep the two leading blanks, which would be trimmed from a bare value.
  EXPECT_EQ(song.normal.title2, "  at Dawn");
  EXPECT_EQ(song.normal.artist1, "Qu?y Band") << "a character the font lacks shows as one '?'";
  EXPECT_EQ(song.normal.tempoText, "???");
  EXPECT_EQ(song.normal.level, 3);
  EXPECT_EQ(song.normal.bpm, 120);
  EXPECT_EQ(song.normal.notes, 3) << "the note total is the chart's own notes";
  EXPECT_EQ(song.normal.file, "song.kvn") << "found in any letter case";
  // The key is the digest of the chart file's bytes, so neither the folder's name nor the text of
  // song.ini has a part in it.
  EXPECT_EQ(song.normal.key, formats::Sha256Hex(SmallChart()));
  ASSERT_TRUE(song.alt.has_value());
  EXPECT_EQ(song.alt->title1, "Harbour Lights") << "left out: the [Song] value";
  EXPECT_EQ(song.alt->title2, "") << "given empty: empty";
  EXPECT_EQ(song.alt->level, 7);
  EXPECT_EQ(song.alt->tempoText, "???");
  // The keys 001 and 2 are read as numbers, so leading zeros make no difference: they give slots 1
  // and 2.
  ASSERT_EQ(song.sounds.size(), 2u);
  EXPECT_EQ(song.sounds[1].slot, 2);
  EXPECT_EQ(song.sounds[1].file, "two.wav") << "the name on the disk";
}

// Every kind of bad input, each a folder beside a good one: the bad folder is refused with its
// reason, the good one listed, and the records stay as they were.
TEST_F(PlayerSongs, BadInputIsAReasonNeverACrash) {
  // One row per fault. make gets a folder that WriteSong has just filled and spoils one thing in
  // it, so the expected reason can be traced to that change.
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> make;
    const char* reason;  // a part of one of the reasons
  } cases[] = {
      {"no song.ini", [](const std::string& d) { fs::remove(fs::u8path(d + "/song.ini")); },
       "no song.ini"},
      {"empty song.ini", [](const std::string& d) { WriteText(d + "/song.ini", ""); },
       "song.ini has no [Song] section"},
      {"binary song.ini",
       [](const std::string& d) {
         WriteBytes(d + "/song.ini", {0x7F, 'E', 'L', 'F', 0, 1, 2});
       },
       "song.ini is not text"},
      {"missing chart", [](const std::string& d) { fs::remove(fs::u8path(d + "/song.kvn")); },
       "chart \"song.kvn\" is missing"},
      {"truncated chart",
       [](const std::string& d) {
         // The bar lines come last in the file, so taking 30 bytes off the end cuts into them and
         // leaves the parts before them whole.
         std::vector<uint8_t> c = SmallChart();
         c.resize(c.size() - 30);
         WriteBytes(d + "/song.kvn", c);
       },
       "file ends inside the bar lines"},
      {"chart failing the checks",
       [](const std::string& d) {
         // A second note on lane 1 two ticks after the one at tick 192. Both are valid alone; it
         // is their distance that breaks the rule.
         WriteBytes(d + "/song.kvn", SmallChart({{chart::kLane1, 194, 1, 194, 1}}));
       },
       "ms apart"},
      {"a tick hours away",
       [](const std::string& d) {
         // The tick still fits a signed 32-bit number, whose limit is 2147483647, so it reaches
         // the check as a positive value. It has to be refused for its size before anything is
         // built up to that length.
         WriteBytes(d + "/song.kvn", SmallChart({{chart::kBackground, 2100000000, 1, 0, 0}}));
       },
       "beyond the longest chart there can be"},
      {"a stop of days",
       [](const std::string& d) {
         WriteBytes(d + "/song.kvn", SmallChart({{chart::kStop, 300, 2000000000, 300, 0}}));
       },
       "longer than the longest chart there can be"},
      {"a slot with no sound",
       [](const std::string& d) {
         // song.ini names slots 1 and 2, so the chart asks for a sound that the folder never
         // gives.
         WriteBytes(d + "/song.kvn", SmallChart({{chart::kBackground, 10, 9, 10, 0}}));
       },
       "slot 9 has no sound"},
      {"level out of range",
       [](const std::string& d) {
         WriteText(d + "/song.ini", Replace(kGoodIni, "Level=3", "Level=8"));
       },
       "Level \"8\" is not a whole number from 1 to 7"},
      {"tempo out of range",
       [](const std::string& d) {
         // One above the upper limit of 32767, which is also the largest signed 16-bit number.
         WriteText(d + "/song.ini", Replace(kGoodIni, "Bpm=120", "Bpm=32768"));
       },
       "Bpm \"32768\" is not a whole number from 1 to 32767"},
      {"tempo not a number",
       [](const std::string& d) {
         // A reader of floating-point numbers would take this as 100, which is in range. The check
         // wants digits alone.
         WriteText(d + "/song.ini", Replace(kGoodIni, "Bpm=120", "Bpm=1e2"));
       },
       "Bpm \"1e2\""},
      {"title too long",
       [](const std::string& d) {
         // Harbour Lights has 14 characters and fits the limit of 15. The added blank and Long
         // make it 19.
         WriteText(d + "/song.ini",
                   Replace(kGoodIni, "Title=Harbour Lights", "Title=Harbour Lights Long"));
       },
       "Title is 19 characters long (at most 15)"},
      {"sound missing", [](const std::string& d) { fs::remove(fs::u8path(d + "/two.wav")); },
       "sound \"two.wav\" is missing"},
      {"sound empty", [](const std::string& d) { WriteText(d + "/two.wav", ""); },
       "sound \"two.wav\" is empty"},
      {"sound not audio", [](const std::string& d) { WriteText(d + "/two.wav", "hello, world"); },
       "sound \"two.wav\" is not a WAV or Ogg Vorbis sound"},
      {"sound without samples",
       [](const std::string& d) { WriteBytes(d + "/two.wav", SmallWav(0)); },
       "is a WAV file without samples"},
      {"slot out of range",
       [](const std::string& d) {
         // The good text ends inside [Sounds], so the added line is read as one more slot. 256 is
         // the first number past the range.
         WriteText(d + "/song.ini", std::string(kGoodIni) + "256=one.wav\n");
       },
       "slot \"256\" is not a number from 0 to 255"},
      {"slot named twice",
       [](const std::string& d) {
         // 01 and the 001 already in the text are the same number, so the clash is found by value
         // and not by spelling.
         WriteText(d + "/song.ini", std::string(kGoodIni) + "01=two.wav\n");
       },
       "slot 1 is named twice"},
      {"'..' in a file name",
       [](const std::string& d) {
         WriteText(d + "/song.ini", Replace(kGoodIni, "002=two.wav", "002=../other/two.wav"));
       },
       "is not a plain file name in the song folder"},
      {"picture of another size",
       [](const std::string& d) {
         // The picture is a proper BMP that decodes, so its size is the one thing left to refuse.
         platform::Image small{60, 80, std::vector<uint32_t>(60 * 80, 0xFF204060u)};
         WriteBytes(d + "/pic.bmp", formats::EncodeBmp(small));
         // The Picture line has to stand in [Song]. The text therefore opens with its own [Song]
         // header and goes on with kGoodIni from byte 7, just past the header there, so the
         // section is not opened twice.
         WriteText(d + "/song.ini", std::string("[Song]\nPicture=pic.bmp\n") + (kGoodIni + 7));
       },
       "picture \"pic.bmp\" is 60 x 80, not 120 x 160"},
  };
  // A comment and a line that is no record. If loading rewrote or tidied the file, the comparison
  // at the end of each case would show it.
  const std::string records = "# mine\nnot a record line\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty directory, so no folder, cache or bad-songs.txt of the case
    // before can decide this one.
    dir.Clear();
    ASSERT_TRUE(WriteText(dir.File("song-records.txt"), records));
    WriteSong(Folder("good"));
    WriteSong(Folder("bad"));
    c.make(Folder("bad"));
    const chart::PlayerSong bad = chart::ReadSongFolder(Folder("bad"));
    // Looks for a part of the joined reasons because one fault may bring several: a missing sound,
    // for example, also leaves the chart's events on that slot without one.
    EXPECT_NE(Joined(bad.reasons).find(c.reason), std::string::npos) << Joined(bad.reasons);

    chart::FillSongList();
    app::LoadPlayerRecords();
    // One row more than the built-in songs: the good folder is in, the bad one is not.
    ASSERT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()) + 1);
    EXPECT_EQ(chart::state.SongList.back().Folder, Folder("good") + "/");
    // rfind with position 0 asks whether the text begins with this. A line holds the folder's
    // name, a tab and then the reason.
    EXPECT_EQ(ReadText(dir.File("bad-songs.txt")).rfind("bad\t", 0), 0u);
    EXPECT_EQ(ReadText(dir.File("song-records.txt")), records);
  }
}

// Links never take the check outside the songs folder: a song folder that is one, a sound that
// is one; nor does a folder the system will not list.
TEST_F(PlayerSongs, FoldersTheCheckNeverReadsThrough) {
#ifdef _WIN32
  GTEST_SKIP() << "links here are reparse points, which the Linux run's links stand for";
#endif
  WriteSong(dir.File("elsewhere"));
  fs::create_directories(fs::u8path(Songs()));
  std::error_code ec;
  // The error code form does not throw, so a system that refuses links leads to the skip below
  // instead of a failed test.
  fs::create_directory_symlink(fs::u8path(dir.File("elsewhere")), fs::u8path(Folder("linked")), ec);
  if (ec) GTEST_SKIP() << "this system makes no symbolic links here";
  WriteSong(Folder("sound link"));
  fs::remove(fs::u8path(Folder("sound link/two.wav")));
  fs::create_symlink(fs::u8path(dir.File("elsewhere/two.wav")),
                     fs::u8path(Folder("sound link/two.wav")), ec);
  EXPECT_NE(Joined(chart::ReadSongFolder(Folder("sound link")).reasons)
                .find("sound \"two.wav\" is a link"),
            std::string::npos);
  // Taken away so that the scan below meets just three entries: the linked folder, the dot folder
  // and the loose file.
  fs::remove_all(fs::u8path(Folder("sound link")));
  // This folder holds a complete good song, so its leading dot is the sole reason for it to be
  // missing from scan.good.
  WriteSong(Folder(".building"));
  WriteText(Folder("loose.txt"), "a file, not a folder");
  const chart::SongScan scan = chart::ScanSongs(Songs());
  EXPECT_TRUE(scan.good.empty()) << "a dot folder is passed over";
  // The loose file counts neither as good nor as bad; the linked folder alone is reported.
  ASSERT_EQ(scan.bad.size(), 1u);
  EXPECT_EQ(scan.bad[0].name, "linked");
  EXPECT_EQ(scan.bad[0].reasons, std::vector<std::string>{"the folder is a symbolic link"});

  // elsewhere is a good song in a real folder, so the reason can come from nothing but the failing
  // read.
  platform::Faults().failRead = true;
  EXPECT_EQ(chart::ReadSongFolder(dir.File("elsewhere")).reasons,
            std::vector<std::string>{"the folder cannot be read"});
}

TEST_F(PlayerSongs, TenThousandSoundLinesStayBounded) {
  std::string ini = kGoodIni;
  // The lines land in [Sounds]. i % 300 gives slots 0 to 299: 256 and up are out of range, the
  // others come round again after 300 lines, and no missing file exists. So the reasons run far
  // past the limit.
  for (int i = 0; i < 10000; ++i)
    ini += std::to_string(i % 300) + "=missing" + std::to_string(i) + ".wav\n";
  WriteSong(Folder("many"), ini);
  const chart::PlayerSong song = chart::ReadSongFolder(Folder("many"));
  ASSERT_EQ(song.reasons.size(), 101u) << "a hundred reasons, then how many more";
  EXPECT_EQ(song.reasons.back().rfind("and ", 0), 0u);
}

TEST_F(PlayerSongs, TheListFollowsTheBuiltInRowsByLevelThenTitle) {
  // Writes a song whose folder name, title and level are chosen apart, so that the order of the
  // list can be told from the order of the folders.
  auto song = [&](const std::string& folder, const std::string& title, int level) {
    std::string ini = Replace(kGoodIni, "Title=Harbour Lights", "Title=" + title);
    WriteSong(Folder(folder), Replace(ini, "Level=3", "Level=" + std::to_string(level)));
  };
  song("c", "beta", 2);
  song("a", "Alpha", 5);
  song("b", "alpha", 2);
  song("\xE6\xAD\x8C \xC3\x9C", "Zeta", 1);  // a folder name in other scripts
  chart::FillSongList();
  const std::vector<chart::SongInfo> builtIn = chart::BuiltInSongs();
  ASSERT_EQ(chart::state.SongList.size(), builtIn.size() + 4);
  for (size_t r = 0; r < builtIn.size(); ++r) {
    EXPECT_EQ(chart::state.SongList[r].Title1, builtIn[r].Title1);
    EXPECT_EQ(chart::state.SongList[r].ChartId, builtIn[r].ChartId);
    EXPECT_FALSE(chart::state.SongList[r].PlayerSong);
  }
  std::vector<std::string> titles;
  for (size_t r = builtIn.size(); r < chart::state.SongList.size(); ++r) {
    titles.push_back(chart::state.SongList[r].Title1);
    // Chart ids go up by two from one row to the next, and the row's normal chart has the even
    // one: row 14 has id 28.
    EXPECT_EQ(chart::state.SongList[r].ChartId, static_cast<int16_t>(2 * r));
  }
  // The levels are 1, 2, 2 and 5. Level decides first, which puts Zeta ahead and Alpha last; the
  // title settles the two songs of level 2. The folder names a, b and c would have given another
  // order.
  EXPECT_EQ(titles, (std::vector<std::string>{"Zeta", "alpha", "beta", "Alpha"}));
  // The file exists only while there is a refused folder to name, and all four here are good.
  EXPECT_FALSE(platform::FileExists(dir.File("bad-songs.txt")));
}

TEST_F(PlayerSongs, NoSongsFolderWritesNothingNew) {
  ASSERT_TRUE(WriteText(dir.File("bad-songs.txt"), "old\treason\n"));
  chart::FillSongList();
  EXPECT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()));
  EXPECT_FALSE(platform::FileExists(dir.File("bad-songs.txt"))) << "rewritten at each start";
  EXPECT_FALSE(platform::FileExists(dir.File("song-records.txt")));
  // The built-in songs fill rows 0 to 13, so 28 is the first id past them. With no player's song
  // in the list it has no key, and the answer is null.
  EXPECT_EQ(chart::PlayerChartKey(28), nullptr);
  // Compares addresses, not values: RecordOf has to hand out the table's own entry, since an equal
  // copy would lose whatever is written to it.
  EXPECT_EQ(&app::RecordOf(28), &app::store.ScoreTable[28]) << "the spare records stay score.ini's";
}

// Records: by the chart's SHA-256, shared by two folders with the same chart, written at once,
// kept crash-safe, with lines the game does not understand left as they are.
TEST_F(PlayerSongs, RecordsAreKeptByTheChartsDigest) {
  WriteSong(Folder("one"));
  WriteSong(Folder("two"));  // the same chart
  const std::string key = formats::Sha256Hex(SmallChart());
  // Has the form of a digest but belongs to no song in the list. The line for a song that is
  // absent now must outlive a rewrite, or its record would be lost.
  const std::string other(64, 'a');
  const std::string before = "# a note of my own\r\n" + other + " 5 1 2 3 4 1\r\nnonsense 1 2\r\n";
  ASSERT_TRUE(WriteText(dir.File("song-records.txt"), before));
  chart::FillSongList();
  app::LoadPlayerRecords();
  // Both songs have the same level and title, and nothing below relies on which folder gets which
  // row, because both rows lead to the same key.
  const int32_t one = chart::ChartIdOf(chart::BuiltInRows(), false);
  const int32_t two = chart::ChartIdOf(chart::BuiltInRows() + 1, false);
  EXPECT_EQ(app::RecordOf(one).BestScore, 0);

  // The line expected further down shows what is stored: the five numbers and then the lamp, 2 for
  // cleared. The two empty members in between are not written.
  const app::ScoreRecord best{91234, 377, 12, 3, 0, {}, {}, app::kLampCleared};
  app::KeepRecord(one, best);
  EXPECT_EQ(app::RecordOf(two), best) << "one chart, one record";
  const std::string end = platform::TextLineEnd();
  // The lines already there keep their place and wording and the new record follows them. Only the
  // line ends change, from the CR LF of the old text to those of the platform.
  EXPECT_EQ(ReadText(dir.File("song-records.txt")), "# a note of my own" + end + other +
                                                        " 5 1 2 3 4 1" + end + "nonsense 1 2" +
                                                        end + key + " 91234 377 12 3 0 2" + end);
  EXPECT_EQ(app::store.ScoreTable[28], app::ScoreRecord{}) << "never in score.ini";

  // A failed write keeps the old file whole; the exit writes it again.
  platform::Faults().failRename = true;
  app::ScoreRecord better = best;
  better.BestScore = 95000;
  app::KeepRecord(two, better);
  EXPECT_NE(ReadText(dir.File("song-records.txt")).find(" 91234 "), std::string::npos);
  platform::Faults().failRename = false;
  app::store.SettingsLoaded = true;
  app::SaveSettings();
  EXPECT_NE(ReadText(dir.File("song-records.txt")).find(key + " 95000 "), std::string::npos);

  // A renamed folder keeps its record; an edited chart starts afresh.
  fs::rename(fs::u8path(Folder("one")), fs::u8path(Folder("renamed")));
  // The added sound at tick 700 breaks no rule, so the song is still listed. It does change the
  // file's bytes, and with them the key that its record is looked up by.
  WriteBytes(Folder("two") + "/song.kvn", SmallChart({{chart::kBackground, 700, 1, 700, 0}}));
  // Stands for a new start of the game: what is in memory goes, and the records can come back from
  // the file alone. The reset also makes it necessary to name the data folder again before the
  // songs are read.
  app::ResetAllState();
  platform::folders.DataDir = dir.path + "/";
  chart::FillSongList();
  app::LoadPlayerRecords();
  ASSERT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()) + 2);
  // Tells the two songs apart by folder, since their equal level and title say nothing about which
  // comes first.
  for (size_t r = chart::BuiltInRows(); r < chart::state.SongList.size(); ++r) {
    const chart::SongInfo& row = chart::state.SongList[r];
    const int32_t score = app::RecordOf(row.ChartId).BestScore;
    EXPECT_EQ(score, row.Folder == Folder("renamed") + "/" ? 95000 : 0) << row.Folder;
  }
}

TEST_F(PlayerSongs, AnUnreadableRecordsFileIsNeverReplaced) {
  WriteSong(Folder("one"));
  ASSERT_TRUE(WriteText(dir.File("song-records.txt"), "precious\n"));
  chart::FillSongList();
  // The fault lasts for the load alone. It is off again before KeepRecord, so a write would
  // succeed; the old text survives only if the failed load itself holds the write back.
  platform::Faults().failRead = true;
  app::LoadPlayerRecords();
  platform::Faults().failRead = false;
  app::KeepRecord(chart::ChartIdOf(chart::BuiltInRows(), false),
                  app::ScoreRecord{1, 1, 0, 0, 0, {}, {}, app::kLampPlayed});
  EXPECT_EQ(ReadText(dir.File("song-records.txt")), "precious\n");
}

// A later start takes an unchanged folder as the last one found it: only its listing is read.
TEST_F(PlayerSongs, UnchangedFoldersComeFromTheCache) {
  WriteSong(Folder("one"));
  // The chart's time of last writing on a whole second, which a test can set back exactly on
  // every system (the Windows build's library reads and sets file times to the second).
  const fs::path chartFile = fs::u8path(Folder("one") + "/song.kvn");
  const auto written = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(chartFile));
  fs::last_write_time(chartFile, written);
  chart::FillSongList();
  ASSERT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()) + 1);
  const std::string cache = ReadText(dir.File("song-cache.txt"));
  // The line break in front means that the song's line is not the first: a heading line stands
  // above it.
  EXPECT_NE(cache.find("\none\t"), std::string::npos);

  // Same size, same time of last writing: not read again (the check at play reads it).
  std::vector<uint8_t> broken(SmallChart().size(), 0xFF);
  WriteBytes(Folder("one") + "/song.kvn", broken);
  // Writing the file gave it a new time, which alone would make it count as changed, so the old
  // time has to be set back.
  fs::last_write_time(chartFile, written);
  chart::FillSongList();
  EXPECT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()) + 1);
  EXPECT_EQ(ReadText(dir.File("song-cache.txt")), cache) << "nothing new to write";

  // Another time of last writing: read again, and found broken.
  fs::last_write_time(chartFile, written + std::chrono::seconds(5));
  chart::FillSongList();
  EXPECT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()));
  EXPECT_NE(ReadText(dir.File("bad-songs.txt")).find("one\tchart"), std::string::npos);

  // A cache of another version, or damaged, counts as none.
  for (const char* text : {"# Kestrovan song cache 0\none\tx\n", "garbage\t\\\n"}) {
    // Puts the good chart back in place of the broken one, so the folder passes once it is really
    // read.
    WriteSong(Folder("one"));
    WriteText(dir.File("song-cache.txt"), text);
    chart::FillSongList();
    EXPECT_EQ(chart::state.SongList.size(), static_cast<size_t>(chart::BuiltInRows()) + 1);
  }
  fs::remove_all(fs::u8path(Songs()));
  chart::FillSongList();
  EXPECT_FALSE(platform::FileExists(dir.File("song-cache.txt"))) << "no songs, no cache";
}

TEST(PlayerSongFormats, TheCacheKeepsEveryFieldWhateverItHolds) {
  chart::SongCache cache;
  // Tab, line break and backslash are what the cache's own text is built from. A folder name that
  // holds them must be escaped on the way out and restored on the way in, or one entry would fall
  // apart into several.
  chart::SongCache::Entry& entry = cache.byFolder["tab\there\nnew line \\ back"];
  entry.fingerprint = std::string(64, 'f');
  chart::PlayerSong& song = entry.song;
  song.name = "tab\there\nnew line \\ back";
  // The values stand in the order file, two titles, two artists, tempo text, level, tempo, notes
  // and key. The empty second artist checks that an empty field keeps its place and does not shift
  // those after it.
  song.normal = {"a\tb.kvn", "T1", "  T2", "A1", "", "???", 3, 120, 42, std::string(64, '1')};
  song.alt = chart::PlayerChart{"c.kvn", "T1", "", "", "rmx", "140", 7, 140, 99, ""};
  song.reasons = {"first \"reason\"", "second\treason"};
  // Written with CR LF on purpose: the carriage return must not stick to the last field of a line
  // when it is read back.
  const chart::SongCache back = chart::ParseSongCache(chart::SongCacheText(cache, "\r\n"));
  ASSERT_EQ(back.byFolder.size(), 1u);
  const chart::SongCache::Entry& read = back.byFolder.begin()->second;
  EXPECT_EQ(back.byFolder.begin()->first, song.name);
  EXPECT_EQ(read.fingerprint, entry.fingerprint);
  EXPECT_EQ(read.song.normal.file, "a\tb.kvn");
  EXPECT_EQ(read.song.normal.title2, "  T2");
  EXPECT_EQ(read.song.normal.notes, 42);
  EXPECT_EQ(read.song.normal.key, song.normal.key);
  ASSERT_TRUE(read.song.alt.has_value());
  EXPECT_EQ(read.song.alt->artist2, "rmx");
  EXPECT_EQ(read.song.alt->level, 7);
  EXPECT_EQ(read.song.reasons, song.reasons);
}

TEST(PlayerSongFormats, ProfileTextIsReadForgivingly) {
  const std::vector<formats::IniEntry> entries = formats::ParseIni(
      "\xEF\xBB\xBF"
      "before=section\r\n[ Song ]\r\n Title = \"A B\" \r\n; Title=comment\r\n#x=y\n"
      "no equals sign\nEmpty=\n[x]\nkey=\"\"\"\n");
  // Three entries remain: Title, Empty and key. The line before the first section, the two comment
  // lines and the line without an equals sign are dropped without an error.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].section, "Song");
  EXPECT_EQ(entries[0].key, "Title");
  EXPECT_EQ(entries[0].value, "A B");
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[1].value, "");
  EXPECT_EQ(entries[2].value, "\"") << "one pair of quotes comes off";
  EXPECT_TRUE(formats::SameIniName("sounds", "SOUNDS"));
}

TEST(PlayerSongFormats, Sha256MatchesTheStandardsExamples) {
  // The million letters are 15625 full blocks of 64 bytes, so there the padding takes a whole
  // block to itself. The empty message is the other extreme, with nothing but padding.
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the block, the padding takes a second one.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formats::Sha256Hex(Bytes(c.message)), c.digest) << c.message.size() << " bytes";
}

// Sound headers, as the check reads them without decoding a sample.
TEST(PlayerSongFormats, SoundHeadersTellWhatPlays) {
  // Makes a WAV by changing single bytes of a good one: the format tag at byte 20, the channels at
  // 22 and the bits per sample at 34. The numbers are little-endian, so the low byte is enough for
  // values this small.
  auto wav = [](uint16_t format, uint16_t channels, uint16_t bits, bool listFirst, int frames) {
    std::vector<uint8_t> w = SmallWav(frames);
    w[20] = static_cast<uint8_t>(format);
    w[22] = static_cast<uint8_t>(channels);
    w[34] = static_cast<uint8_t>(bits);
    // Has to come after the changes above, because putting a chunk in at byte 12 moves the format
    // chunk. With the 8-byte chunk header and 5000 bytes of filling it starts at byte 5020, far
    // beyond the 256 bytes that the test reads first.
    if (listFirst) {
      // A 5000-byte chunk before the format: the check reads past the first bytes for it.
      std::vector<uint8_t> list = Bytes("LIST");
      for (uint32_t n = 5000, i = 0; i < 4; ++i) list.push_back(static_cast<uint8_t>(n >> (8 * i)));
      list.resize(list.size() + 5000, 'x');
      w.insert(w.begin() + 12, list.begin(), list.end());
    }
    return w;
  };
  // Builds the first page of an Ogg stream by hand: a header of 27 bytes with the segment count at
  // byte 26, one segment length at byte 27, and the packet from byte 28 on.
  std::vector<uint8_t> ogg = Bytes("OggS");
  ogg.insert(ogg.end(), {0, 0x02});
  ogg.resize(26, 0);
  ogg.push_back(1);   // one segment
  ogg.push_back(30);  // of 30 bytes
  for (uint8_t b : Bytes("\x01vorbis")) ogg.push_back(b);
  // After the 7 bytes of the packet's mark come four for the version, one for two channels and
  // four for the rate, 0xAC44 or 44100. The 14 zeros added next bring the packet to the 30 bytes
  // promised above: 7 + 9 + 14.
  ogg.insert(ogg.end(), {0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0});
  ogg.resize(ogg.size() + 14, 0);
  std::vector<uint8_t> oggNoChannels = ogg;
  // The channel count is byte 11 of the packet, after the mark (7) and the version (4), and the
  // packet starts at byte 28 of the page.
  oggNoChannels[28 + 11] = 0;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  } cases[] = {
      {"16-bit mono", wav(1, 1, 16, false, 100), ""},
      {"8-bit stereo", wav(1, 2, 8, false, 100), ""},
      {"a chunk before the format", wav(1, 1, 16, true, 100), ""},
      {"floating point", wav(3, 1, 16, false, 100), "not 8 or 16-bit PCM"},
      {"no samples", wav(1, 1, 16, false, 0), "without samples"},
      {"Ogg Vorbis", ogg, ""},
      {"Ogg without channels", oggNoChannels, "without channels"},
      {"Ogg of another codec", Bytes("OggS\0\x02" + std::string(40, 'z')), "starts no Vorbis"},
      {"empty", {}, "is empty"},
      {"text", Bytes("RIFF, but only in words"), "not a WAV or Ogg Vorbis"},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("sound");
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    std::vector<uint8_t> head;
    uint64_t size = 0;
    // head gets at most the first 256 bytes, while size is that of the whole file. The header
    // check needs both.
    ASSERT_TRUE(platform::ReadFilePart(path, 0, 256, head, size));
    EXPECT_EQ(size, c.bytes.size());
    std::string p = path;
    // What lies beyond head is fetched through this callback, with the file handed over as a plain
    // pointer. Here that pointer is to the path, in a copy that is not const because void* cannot
    // point to a const string.
    const std::string problem = formats::SoundHeaderProblem(
        head, size,
        [](void* file, uint64_t offset, size_t n, std::vector<uint8_t>& bytes) {
          uint64_t total;
          return platform::ReadFilePart(*static_cast<std::string*>(file), offset, n, bytes, total);
        },
        &p);
    // An expected empty text needs its own comparison: find("") succeeds in any string, so a sound
    // refused by mistake would go unnoticed.
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(PlayerSongFormats, PicturesDecodeFromPngAndBmp) {
  platform::Image image{120, 160, std::vector<uint32_t>(120 * 160, 0xFF336699u)};
  // One pixel differs from the rest, so a picture decoded upside down or mirrored would not equal
  // the original. The other colour has unequal parts, which does the same for swapped channels.
  image.pixels[0] = 0xFFFF0000u;
  const std::vector<uint8_t> bmp = formats::EncodeBmp(image);
  // The name is split after \x9C because b is a hexadecimal digit: in one literal the escape would
  // swallow it. Neighbouring literals are joined only after their escapes are read.
  std::vector<uint8_t> png = testing_support::ReadBytes(testing_support::BuildDir() +
                                                        "/example-songs/Tidepool \xC3\x9C"
                                                        "bung/picture.png");
  ASSERT_FALSE(png.empty()) << "the generator writes the example song";
  for (const auto& [name, bytes] : {std::pair{"bmp", bmp}, std::pair{"png", png}}) {
    SCOPED_TRACE(name);
    int w = 0, h = 0;
    // The size has to come from the first 64 bytes alone, without the picture being decoded.
    EXPECT_TRUE(formats::PictureSize({bytes.begin(), bytes.begin() + 64}, w, h));
    // Puts both measures in one number, 120 * 1000 + 160, so a failure shows width and height
    // together.
    EXPECT_EQ(w * 1000 + h, 120160);
    platform::Image decoded;
    ASSERT_TRUE(formats::DecodePicture(bytes, decoded));
    EXPECT_EQ(decoded.width * 1000 + decoded.height, 120160);
  }
  platform::Image decoded;
  ASSERT_TRUE(formats::DecodePicture(bmp, decoded));
  EXPECT_EQ(decoded.pixels, image.pixels);
  // Half of the PNG still begins like a good one, so the decoder must notice the missing end and
  // not return half a picture.
  std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
  EXPECT_FALSE(formats::DecodePicture(cut, decoded));
  EXPECT_FALSE(formats::DecodePicture(Bytes("GIF89a"), decoded));
}

// The list with a player's songs after the built-in ones, driven by whole frames.
class PlayerSongList : public input_scenario::MenuScenario {
 protected:
  // The base class sets up first, as the songs are written under its dir. The list is filled only
  // after the folders exist. The titles a to e follow the order of level, so the songs take rows
  // 14 to 18 in that order.
  void SetUp() override {
    MenuScenario::SetUp();
    for (auto [name, level] : {std::pair{"a", 1}, {"b", 1}, {"c", 4}, {"d", 4}, {"e", 6}})
      WriteSong(dir.File("songs/") + name,
                Replace(Replace(kGoodIni, "Level=3", "Level=" + std::to_string(level)),
                        "Title=Harbour Lights", std::string("Title=") + name));
    chart::FillSongList();
    app::LoadPlayerRecords();
  }
  // A frame with the key down and another with it up. Without the second, a following Tap of the
  // same key would look like one long press.
  static void Tap(int key) {
    Press(key);
    Frame();
    Release(key);
    Frame();
  }
  // Finds a row by title so that tests need no fixed numbers. A title that is not listed gives -1,
  // which matches no cursor position.
  static int32_t Row(const char* title) {
    for (size_t r = 0; r < chart::state.SongList.size(); ++r)
      if (chart::state.SongList[r].Title1 == title) return static_cast<int32_t>(r);
    return -1;
  }
};

TEST_F(PlayerSongList, JumpsGoByLevelAndToTheEnds) {
  // Built-in levels 1 2 2 3 3 3 4 4 4 5 5 6 6 7 (rows 0..13), then a b (1) c d (4) e (6).
  struct Case {
    // Page Down goes to the next row where the level changes, even to a lower one: from row 13
    // (level 7) to a (level 1). Page Up goes first to the top of its own level, 2 to 1, and from
    // there to the top of the level before, 1 to 0. At either end the cursor stays.
    int32_t from;
    int key;
    int32_t to;
  } cases[] = {
      {0, input::kKeyPageDown, 1},
      {1, input::kKeyPageDown, 3},
      {2, input::kKeyPageDown, 3},
      {13, input::kKeyPageDown, Row("a")},
      {Row("a"), input::kKeyPageDown, Row("c")},
      {Row("e"), input::kKeyPageDown, Row("e")},
      {2, input::kKeyPageUp, 1},
      {1, input::kKeyPageUp, 0},
      {Row("d"), input::kKeyPageUp, Row("c")},
      {Row("c"), input::kKeyPageUp, Row("a")},
      {Row("a"), input::kKeyPageUp, 13},
      {0, input::kKeyPageUp, 0},
      {5, input::kKeyHome, 0},
      {5, input::kKeyEnd, Row("e")},
  };
  for (bool viewer : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << (viewer ? "viewer" : "select") << " from " << c.from << " key " << c.key);
      // The scene and cursor are set directly instead of being reached through the menus.
      // ScrollTarget must agree with the cursor at 120 a row, and JumpHeld is cleared so that the
      // press counts as a new one.
      flow::state.SceneState = viewer ? flow::HiScore : flow::Select;
      menus::state.MenuCursor = c.from;
      menus::state.ScrollTarget = c.from * 120;
      menus::state.JumpHeld = 0;
      Press(c.key);
      Frame();
      EXPECT_EQ(menus::state.MenuCursor, c.to);
      EXPECT_EQ(menus::state.ScrollTarget, c.to * 120);
      Frame();  // still held: once per press
      EXPECT_EQ(menus::state.MenuCursor, c.to);
      Release(c.key);
      Frame();
    }
  }
}

TEST_F(PlayerSongList, ADistantRowOfALongListDrawsAndPlays) {
  render::LoadSheets(testing_support::BuildDir() + "/");
  EnterSelect();
  Tap(input::kKeyEnd);
  ASSERT_EQ(menus::state.MenuCursor, Row("e"));
  for (int i = 0; i < 120; ++i) Frame();  // the strip comes to rest on the row
  // The row's own banner carries its title; the plain picture is behind it.
  const std::vector<uint32_t> frame = headless::S().lastFrame;
  const layout::Rect plain = layout::sheet::SongPicture(layout::sheet::kPlayerSongPicture);
  // The last pixel of the 120 x 160 frame, its bottom right corner, against the same corner of the
  // plain picture. The rectangle's right and bottom lie one past its edge, hence the two
  // subtractions.
  EXPECT_EQ(frame[159 * 120 + 119],
            render::state.SelectSurface
                .pixels[static_cast<size_t>(plain.bottom - 1) * render::state.SelectSurface.width +
                        plain.right - 1]);
  Tap(input::kKeyReturn);
  ASSERT_TRUE(RunUntilScene(flow::Play));
  EXPECT_EQ(chart::state.SelectedChart, chart::ChartIdOf(Row("e"), false));
  EXPECT_EQ(chart::state.NoteTotal, 3);
  EXPECT_TRUE(chart::SlotFilled(1) && chart::SlotFilled(2));
}

TEST_F(PlayerSongList, ASongThatChangedOrVanishedGoesBackToTheList) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> change;
    const char* message;
  } cases[] = {
      {"vanished", [](const std::string& d) { fs::remove_all(fs::u8path(d)); }, "SONG IS GONE"},
      {"chart broken", [](const std::string& d) { WriteText(d + "/song.kvn", "not a chart"); },
       "SONG CHANGED"},
      {"sound gone", [](const std::string& d) { fs::remove(fs::u8path(d + "/one.wav")); },
       "SONG CHANGED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    EnterSelect();
    Tap(input::kKeyEnd);
    // Taken from the cursor and not from a title, so the check that the player is back on the same
    // row holds for whichever song is last.
    const int32_t row = menus::state.MenuCursor;
    // The list was filled before this, so the row is still offered although the files behind it
    // have changed. The difference has to be found when the song is chosen.
    c.change(chart::state.SongList[static_cast<size_t>(row)].Folder);
    Tap(input::kKeyReturn);
    // The wipe closes, and opens on the song list again, which says why.
    ASSERT_TRUE(RunUntilScene(flow::PlayToSelectOpening, 40));
    ASSERT_TRUE(RunUntilScene(flow::Select, 40));
    EXPECT_EQ(chart::state.LoadMessage, c.message);
    EXPECT_FALSE(chart::state.LoadProblem.empty());
    EXPECT_EQ(menus::state.MenuCursor, row);
    EXPECT_FALSE(platform::FileExists(dir.File("song-records.txt"))) << "nothing recorded";
    // A song that cannot be played is no error of the game: its exit number stays 0.
    EXPECT_EQ(app::state.LastExit.number, 0);
    Tap(input::kKeyUp);
    EXPECT_EQ(chart::state.LoadMessage, "") << "until the player moves on";
  }
}

TEST_F(PlayerSongList, AChartThatChangedAndStillPassesPlaysUnderItsNewKey) {
  EnterSelect();
  Tap(input::kKeyEnd);
  const chart::SongInfo& row = chart::state.SongList[static_cast<size_t>(menus::state.MenuCursor)];
  const std::vector<uint8_t> edited = SmallChart({{chart::kBackground, 700, 1, 700, 0}});
  // The folder in the row already ends with a slash, so the file name follows directly.
  WriteBytes(row.Folder + "song.kvn", edited);
  Tap(input::kKeyReturn);
  ASSERT_TRUE(RunUntilScene(flow::Play));
  // The list was filled with the old chart, so this digest can only have come from reading the
  // file again for the play. A record made now belongs to the edited chart, not to the one before.
  EXPECT_EQ(*chart::PlayerChartKey(chart::state.SelectedChart), formats::Sha256Hex(edited));
}

// The tools on a song folder: the chart tool's check prints every reason, the replay tool plays
// a player's song exactly as the built-in chart it was made from.
TEST(PlayerSongTools, CheckAndReplayTakeASongFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows tools are held to the Linux ones by the trace comparison";
#endif
  const std::string example = testing_support::BuildDir() +
                              "/example-songs/Tidepool \xC3\x9C"
                              "bung";
  std::string out;
  EXPECT_EQ(
      testing_support::RunCommand(std::string(KEST_CHART_TOOL) + " check \"" + example + "\"", out),
      0);
  EXPECT_EQ(out, example + ": ok\n");

  testing_support::TempDir dir;
  WriteSong(dir.File("bad"), Replace(kGoodIni, "Level=3", "Level=0"));
  fs::remove(fs::u8path(dir.File("bad/two.wav")));
  EXPECT_EQ(
      testing_support::RunCommand(std::string(KEST_CHART_TOOL) + " check " + dir.File("bad"), out),
      1);
  // Two faults give four lines. Without two.wav slot 2 has no sound, so the chart is also reported
  // at tick 0, for its background sound, and at tick 240, for the note on lane 2. The notes at 192
  // and 288 use slot 1 and pass.
  EXPECT_EQ(out, dir.File("bad") + ": [Song] Level \"0\" is not a whole number from 1 to 7\n" +
                     dir.File("bad") + ": [Sounds] line 9: sound \"two.wav\" is missing\n" +
                     dir.File("bad") +
                     ": chart \"song.kvn\": tick 0: slot 2 has no sound in the "
                     "chart's list\n" +
                     dir.File("bad") +
                     ": chart \"song.kvn\": tick 240: slot 2 has no sound in "
                     "the chart's list\n");

  std::string song, builtin;
  const std::string replay = KEST_REPLAY_TOOL;
  ASSERT_EQ(
      testing_support::RunCommand(replay + " --song \"" + example + "\" --alt --autoplay", song),
      0);
  ASSERT_EQ(testing_support::RunCommand(replay + " --builtin 5 --autoplay", builtin), 0);
  // Compares the traces up to their closing END line, which is left out. If a trace had no such
  // line, find would return npos and the whole text would be compared.
  auto withoutEnd = [](const std::string& trace) { return trace.substr(0, trace.find("END ")); };
  EXPECT_EQ(withoutEnd(song), withoutEnd(builtin));
  EXPECT_NE(song.find("END F=7138 by=chart lamp=4 best=100000 counts=590,0,0,0"),
            std::string::npos);
  // The replay tool answers a refused song with status 2, where the chart tool's check gave 1, and
  // it names the reason as well.
  EXPECT_EQ(
      testing_support::RunCommand(replay + " --song " + dir.File("bad") + " --autoplay", out, true),
      2);
  EXPECT_NE(out.find("Level \"0\""), std::string::npos);
}

}  // namespace
