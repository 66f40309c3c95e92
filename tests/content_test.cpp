// content_test.cpp: the generated songs in the build folder against the chart table, the
// playability rules, the grading by level, the sound files and the size budget; when the chart
// tool is built, the mix goals of every chart by its mix report; and, when the replay tool is
// built, a perfect autoplay of every chart; and the song tables of docs/songs.md against the song
// records and the built charts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chartkit.h"
#include "fixture.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string SoundDir(const std::string& folder) {
  return std::string(KEST_BUILD_DIR) + "/sound/" + folder;
}

int LevelOf(int id) {
  for (const chart::SongInfo& row : chart::BuiltInSongs()) {
    if (row.ChartId == id) return row.Level;
    if (row.ChartId + 1 == id) return row.AltLevel;
  }
  return 0;
}

struct LoadedChart {
  const chart::ChartEntry* entry;
  chart::ChartData chart;
  chart::Timeline timeline;
  double seconds;
  int level;
  double Density() const { return entry->noteTotal / seconds; }
};

// Every chart of the table, read once for all tests.
const std::vector<LoadedChart>& Charts() {
  static const std::vector<LoadedChart> charts = [] {
    std::vector<LoadedChart> out;
    for (const chart::ChartEntry& e : chart::ChartTable()) {
      LoadedChart c{&e, {}, {}, 0, LevelOf(e.id)};
      std::string error;
      if (!chartkit::Load(SoundDir(e.folder) + "/" + e.chartFile, c.chart, error)) {
        ADD_FAILURE() << e.chartFile << ": " << error;
        continue;
      }
      c.timeline = chart::MakeTimeline(c.chart, e.bpm);
      c.seconds = c.timeline.LengthMs(c.chart) / 1000.0;
      out.push_back(std::move(c));
    }
    return out;
  }();
  return charts;
}

const LoadedChart* Find(int id) {
  for (const LoadedChart& c : Charts())
    if (c.entry->id == id) return &c;
  return nullptr;
}

// How long each file of a chart's list is audible (above about -44 dB), in ms; by slot.
std::vector<double> AudibleLengths(const chart::ChartEntry& e) {
  std::vector<double> out(256, 0.0);
  for (const chart::SoundPair& p : e.sounds) {
    std::vector<uint8_t> bytes;
    formats::Pcm pcm;
    if (!platform::ReadFile(SoundDir(e.folder) + "/" + p.file, bytes) ||
        !formats::DecodeWav(bytes, pcm))
      continue;
    size_t last = 0;
    for (size_t i = 0; i < pcm.samples.size(); ++i)
      if (std::abs(pcm.samples[i]) > 200) last = i + 1;
    out[static_cast<size_t>(p.slot)] = last * 1000.0 / pcm.rate / pcm.channels;
  }
  return out;
}

TEST(Content, EveryChartIsInTheBuildFolder) {
  EXPECT_EQ(Charts().size(), chart::ChartTable().size());
}

TEST(Content, ChartsMeetTheTableAndThePlayabilityRules) {
  for (const LoadedChart& c : Charts()) {
    std::vector<std::string> problems = chartkit::Check(c.chart, c.entry->bpm, c.entry);
    EXPECT_TRUE(problems.empty()) << c.entry->chartFile << ": " << problems.size()
                                  << " problems, the first: " << problems.front();
  }
}

TEST(Content, ChartsLastOneAndAHalfToTwoAndAHalfMinutes) {
  for (const LoadedChart& c : Charts()) {
    EXPECT_GE(c.seconds, 90.0) << c.entry->chartFile;
    EXPECT_LE(c.seconds, 150.0) << c.entry->chartFile;
  }
}

TEST(Content, NoteDensityNeverFallsAsTheLevelRises) {
  for (const LoadedChart& a : Charts())
    for (const LoadedChart& b : Charts()) {
      if (a.entry->id % 2 || b.entry->id % 2 || a.level >= b.level) continue;
      EXPECT_LE(a.Density(), b.Density())
          << a.entry->chartFile << " (level " << a.level << ") is denser than "
          << b.entry->chartFile << " (level " << b.level << ")";
    }
}

TEST(Content, AlternativesAreAtLeastHalfAgainAsDense) {
  for (const LoadedChart& alt : Charts()) {
    if (alt.entry->id % 2 == 0) continue;
    const LoadedChart* normal = Find(alt.entry->id - 1);
    ASSERT_NE(normal, nullptr);
    EXPECT_GE(alt.Density(), 1.5 * normal->Density()) << alt.entry->chartFile;
  }
}

TEST(Content, TempoChangesAndStopsAreUsed) {
  int withStops = 0;
  for (const LoadedChart& c : Charts()) {
    bool tempo = false, stop = false;
    for (const chart::ChartEvent& e : c.chart.events) {
      tempo |= e.Kind == chart::kTempo;
      stop |= e.Kind == chart::kStop;
    }
    withStops += stop;
    // The song list shows "???" for a chart whose tempo shifts.
    const chart::SongRecord* song = chart::FindSong(c.entry->folder);
    ASSERT_NE(song, nullptr) << c.entry->chartFile;
    const bool hidden = (c.entry->id % 2 ? song->alt->tempoHidden : song->normal.tempoHidden);
    if (c.entry->id == 17 || hidden) {
      EXPECT_TRUE(tempo) << c.entry->chartFile << " should change its tempo";
    }
  }
  EXPECT_GE(withStops, 2);
}

// Silence: the perfect play's sounds, each as long as it is audible and cut where its slot
// restarts, must leave no gap over two seconds before the end, and must have rung out by then.
TEST(Content, NoLongSilenceAndTheLastSoundRingsOutBeforeTheEnd) {
  for (const LoadedChart& c : Charts()) {
    std::vector<chartkit::Voice> voices =
        chartkit::Voices(c.chart, c.timeline, AudibleLengths(*c.entry));
    std::sort(voices.begin(), voices.end(), [](const chartkit::Voice& a, const chartkit::Voice& b) {
      return a.startMs < b.startMs;
    });
    double endMs = c.timeline.At(c.chart.EndTick());
    double heard = 0, longest = 0, at = 0;
    for (const chartkit::Voice& v : voices) {
      if (v.startMs - heard > longest) {
        longest = v.startMs - heard;
        at = heard;
      }
      heard = std::max(heard, v.endMs);
    }
    if (endMs - heard > longest) {
      longest = endMs - heard;
      at = heard;
    }
    EXPECT_LE(longest, 2000.0) << c.entry->chartFile << ": silent from " << at / 1000 << " s";
    EXPECT_LE(heard, endMs) << c.entry->chartFile << ": still sounding when the chart ends";
  }
}

TEST(Content, SoundsAre16BitMono44100) {
  std::set<std::string> seen;
  for (const chart::ChartEntry& e : chart::ChartTable())
    for (const chart::SoundPair& p : e.sounds) {
      std::string path = SoundDir(e.folder) + "/" + p.file;
      if (!seen.insert(path).second) continue;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(platform::ReadFile(path, bytes)) << path;
      ASSERT_GE(bytes.size(), 44u) << path;
      formats::Pcm pcm;
      ASSERT_TRUE(formats::DecodeWav(bytes, pcm)) << path;
      EXPECT_EQ(pcm.rate, 44100) << path;
      EXPECT_EQ(pcm.channels, 1) << path;
      EXPECT_EQ(bytes[34] | bytes[35] << 8, 16) << path << ": bits per sample";
    }
}

// What a chart load reads must stay small: it happens inside one frame.
TEST(Content, EachChartLoadsAFewMegabytesAtMost) {
  for (const chart::ChartEntry& e : chart::ChartTable()) {
    uintmax_t total = 0;
    for (const chart::SoundPair& p : e.sounds)
      total += fs::file_size(SoundDir(e.folder) + "/" + p.file);
    EXPECT_LE(total, 8u << 20) << e.chartFile;
  }
}

TEST(Content, NoTwoSongsShareASoundFile) {
  std::map<std::string, std::string> firstOwner;  // file contents -> folder/file
  std::set<std::string> folders;
  for (const chart::ChartEntry& e : chart::ChartTable()) folders.insert(e.folder);
  for (const std::string& folder : folders)
    for (const auto& item : fs::directory_iterator(SoundDir(folder))) {
      if (item.path().extension() != ".wav") continue;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(platform::ReadFile(item.path().string(), bytes));
      std::string key(bytes.begin(), bytes.end());
      std::string name = folder + "/" + item.path().filename().string();
      auto [it, fresh] = firstOwner.emplace(std::move(key), name);
      if (!fresh) {
        EXPECT_EQ(it->second.substr(0, it->second.find('/')), folder)
            << name << " is byte for byte " << it->second;
      }
    }
}

TEST(Content, AllContentFitsIn60Megabytes) {
  uintmax_t total = 0;
  for (const char* dir : {"/sound", "/image"})
    for (const auto& item : fs::recursive_directory_iterator(std::string(KEST_BUILD_DIR) + dir))
      if (item.is_regular_file()) total += item.file_size();
  EXPECT_LE(total, 60u * 1000 * 1000);
}

// A perfect autoplay by the replay tool: every chart clears with every note GREAT, and lasts
// one and a half to two and a half minutes by the game's own clock (frames of 1/60 s).
TEST(Content, AutoplayPlaysEveryChartPerfectly) {
  std::string tool = KEST_REPLAY_TOOL;
  if (!fs::exists(tool)) GTEST_SKIP() << "the replay tool is not built";
  for (const chart::ChartEntry& e : chart::ChartTable()) {
    std::string command = tool + " --builtin " + std::to_string(e.id) + " --autoplay";
    std::string trace, end;
    ASSERT_NE(testing_support::RunCommand(command, trace), -1) << command;
    size_t at = trace.rfind("\nEND ");
    if (at != std::string::npos) end = trace.substr(at + 1, trace.find('\n', at + 1) - at - 1);
    int frame = 0, lamp = 0, best = 0;
    ASSERT_EQ(std::sscanf(end.c_str(), "END F=%d by=chart lamp=%d best=%d", &frame, &lamp, &best),
              3)
        << e.chartFile << ": " << end;
    EXPECT_EQ(lamp, 4) << e.chartFile;
    EXPECT_EQ(best, 100000) << e.chartFile;
    EXPECT_GE(frame / 60.0, 90.0) << e.chartFile;
    EXPECT_LE(frame / 60.0, 150.0) << e.chartFile;
  }
}

// The chart tool's mix report of every chart, as name -> value (the first number of a line);
// two reports run at a time.
const std::map<int, std::map<std::string, double>>& MixReports() {
  static const std::map<int, std::map<std::string, double>> reports = [] {
    std::map<int, std::map<std::string, double>> out;
    std::string tool = std::string(KEST_BUILD_DIR) + "/tools/chart/kestrovan-chart";
    if (!fs::exists(tool)) return out;
    using Pipe = std::unique_ptr<FILE, int (*)(FILE*)>;
    const std::vector<chart::ChartEntry>& table = chart::ChartTable();
    for (size_t first = 0; first < table.size(); first += 2) {
      std::vector<std::pair<int, Pipe>> running;
      for (size_t i = first; i < table.size() && i < first + 2; ++i) {
        const chart::ChartEntry& e = table[i];
        std::string command = tool + " mix-report " + SoundDir(e.folder) + "/" + e.chartFile +
                              " --id " + std::to_string(e.id) + " --sounds " + SoundDir(e.folder);
        running.emplace_back(e.id, Pipe(popen(command.c_str(), "r"), pclose));
      }
      for (auto& [id, pipe] : running) {
        if (!pipe) continue;
        char line[512];
        while (std::fgets(line, sizeof line, pipe.get())) {
          std::string text = line;
          size_t colon = text.find(": ");
          if (colon == std::string::npos) continue;
          out[id][text.substr(0, colon)] = std::strtod(text.c_str() + colon + 2, nullptr);
        }
      }
    }
    return out;
  }();
  return reports;
}

// The mix goals of every chart, measured by the mix report: the player's notes carry the
// music and are heard, slots never collide or cut a sound that is still heard, nothing clicks,
// the first note scrolls in, the low end leaves room, the alternatives rise and fall.
TEST(Content, MixReportsMeetTheGoals) {
  if (MixReports().empty()) GTEST_SKIP() << "the chart tool is not built";
  struct Goal {
    const char* figure;
    bool atLeast;  // else at most
    std::function<double(int level, bool alternative)> limit;
  } goals[] = {
      {"note energy share", true, [](int level, bool) { return level >= 6 ? 35.0 : 25.0; }},
      {"loudness drop when every note is missed", true,
       [](int level, bool) { return level >= 6 ? 3.0 : 2.0; }},
      {"same-tick collisions", false, [](int, bool) { return 0.0; }},
      {"cut notes", false, [](int, bool) { return 0.0; }},
      {"restart clicks", false, [](int, bool) { return 0.0; }},
      {"dc offset", false, [](int, bool) { return -60.0; }},
      {"largest first sample", false, [](int, bool) { return 100.0; }},
      {"energy below 250 Hz", false, [](int, bool) { return 70.0; }},
      {"distinct drum bars", true, [](int, bool) { return 12.0; }},
      {"unused slots", false, [](int, bool) { return 0.0; }},
      {"loudness range", true, [](int, bool alternative) { return alternative ? 4.0 : 0.0; }},
  };
  for (const LoadedChart& c : Charts()) {
    auto it = MixReports().find(c.entry->id);
    ASSERT_NE(it, MixReports().end()) << c.entry->chartFile << ": no mix report";
    const std::map<std::string, double>& r = it->second;
    for (const Goal& g : goals) {
      ASSERT_TRUE(r.count(g.figure)) << c.entry->chartFile << ": no " << g.figure;
      double v = r.at(g.figure), limit = g.limit(c.level, c.entry->id % 2 == 1);
      if (g.atLeast)
        EXPECT_GE(v, limit) << c.entry->chartFile << ": " << g.figure;
      else
        EXPECT_LE(v, limit) << c.entry->chartFile << ": " << g.figure;
    }
    EXPECT_LE(r.at("buried notes"), 0.05 * c.entry->noteTotal) << c.entry->chartFile;
    // The first note scrolls in from the top: at least six beats after the start.
    EXPECT_GE(r.at("first note") * 1000, c.timeline.At(6 * 48) - 6) << c.entry->chartFile;
  }
}

// The hardest two seconds of a chart are never easier than those of a lower-level chart.
TEST(Content, PeakDensityNeverFallsAsTheLevelRises) {
  if (MixReports().empty()) GTEST_SKIP() << "the chart tool is not built";
  for (const LoadedChart& a : Charts())
    for (const LoadedChart& b : Charts()) {
      if (a.level >= b.level) continue;
      EXPECT_LE(MixReports().at(a.entry->id).at("peak notes in 2 s"),
                MixReports().at(b.entry->id).at("peak notes in 2 s"))
          << a.entry->chartFile << " (level " << a.level << ") peaks above " << b.entry->chartFile
          << " (level " << b.level << ")";
    }
}

// ---- the song tables of docs/songs.md ---------------------------------------------------

// The rows of the first Markdown table in text whose header starts with the given cells, each
// row's cells trimmed (the header and the rule line left out).
std::vector<std::vector<std::string>> DocTable(const std::string& text,
                                               const std::vector<std::string>& header) {
  auto cellsOf = [](const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
      if (line[i] != '|') {
        cell += line[i];
        continue;
      }
      const size_t from = cell.find_first_not_of(' '), to = cell.find_last_not_of(' ');
      cells.push_back(from == std::string::npos ? "" : cell.substr(from, to - from + 1));
      cell.clear();
    }
    return cells;
  };
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != '|') {
      if (inTable) break;
      continue;
    }
    std::vector<std::string> cells = cellsOf(line);
    if (!inTable) {
      inTable =
          cells.size() >= header.size() && std::equal(header.begin(), header.end(), cells.begin());
      if (inTable) std::getline(lines, line);  // the rule under the header
      continue;
    }
    rows.push_back(cells);
  }
  return rows;
}

// The banner's two lines as one text: the second line's indent goes.
std::string Joined(const char* first, const char* second) {
  std::string rest = second;
  rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size()
                                                                 : rest.find_first_not_of(' '));
  return rest.empty() ? first : std::string(first) + " " + rest;
}

// The credit as the docs write it: a remix credit after a comma, a credit's second line after a
// blank.
std::string Credit(const chart::ChartRecord& r) {
  const std::string second = r.artist2;
  if (second.empty()) return r.artist1;
  return std::string(r.artist1) + (second.rfind("rmx:", 0) == 0 ? ", " : " ") + second;
}

// A tempo cell without its remark: "131 (easing to 112)" is 131, "??? (168, 144 to 176)" is
// "??? 168".
std::string TempoOf(const std::string& cell) {
  if (cell.rfind("??? (", 0) == 0) return "??? " + cell.substr(5, cell.find_first_of(",)") - 5);
  return cell.substr(0, cell.find(" ("));
}

// A key as the docs write it ("F-sharp minor") as a pitch class and mode; -1 when unreadable.
chart::Key DocKey(const std::string& cell) {
  static const std::map<char, int> kNatural = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                               {'G', 7}, {'A', 9}, {'B', 11}};
  std::istringstream in(cell);
  std::string tonic, mode;
  in >> tonic >> mode;
  if (tonic.empty() || !kNatural.count(tonic[0])) return {-1, false};
  int pc = kNatural.at(tonic[0]);
  if (tonic.substr(1) == "-sharp") pc += 1;
  if (tonic.substr(1) == "-flat") pc += 11;
  return {pc % 12, mode == "minor"};
}

std::string SongsDoc() {
  return testing_support::ReadText(std::string(KEST_SOURCE_DIR) + "/docs/songs.md");
}

TEST(SongDocs, TheSongListIsTheSongRecordsAndTheBuiltCharts) {
  const std::string doc = SongsDoc();
  ASSERT_FALSE(doc.empty()) << "docs/songs.md cannot be read";
  std::vector<std::vector<std::string>> expected;
  int row = 0;
  for (const chart::SongRecord& song : chart::Songs()) {
    for (bool alt : {false, true}) {
      if (alt && !song.alt) continue;
      const chart::ChartRecord& r = alt ? *song.alt : song.normal;
      const int id = 2 * row + (alt ? 1 : 0);
      const std::string tempo = std::to_string(chart::StartTempo(song, alt));
      std::vector<std::string> cells = {std::to_string(row),
                                        std::to_string(id),
                                        Joined(r.title1, r.title2),
                                        Credit(r),
                                        r.tempoHidden ? "??? " + tempo : tempo,
                                        std::to_string(r.level),
                                        "?",
                                        std::to_string(r.notes),
                                        "?"};
      if (const LoadedChart* c = Find(id)) {
        const long seconds = std::lround(c->seconds);
        char length[48], density[48];
        std::snprintf(length, sizeof length, "%ld:%02ld", seconds / 60, seconds % 60);
        std::snprintf(density, sizeof density, "%.2f", c->Density());
        cells[6] = length;
        cells[8] = density;
      }
      expected.push_back(cells);
    }
    ++row;
  }
  std::vector<std::vector<std::string>> table =
      DocTable(doc, {"Row", "Chart", "Title", "Credit", "Tempo", "Level", "Length", "Notes"});
  for (auto& cells : table)
    if (cells.size() > 4) cells[4] = TempoOf(cells[4]);
  EXPECT_EQ(table, expected) << "docs/songs.md, the song list";
}

TEST(SongDocs, TheBriefNamesEverySongWithItsKey) {
  const std::string doc = SongsDoc();
  ASSERT_FALSE(doc.empty()) << "docs/songs.md cannot be read";
  std::vector<std::vector<std::string>> table =
      DocTable(doc, {"Row", "Title", "Credit", "Style", "Mood", "Key"});
  ASSERT_EQ(table.size(), chart::Songs().size()) << "docs/songs.md, the brief";
  for (size_t i = 0; i < table.size(); ++i) {
    const chart::SongRecord& song = chart::Songs()[i];
    const std::vector<std::string>& cells = table[i];
    SCOPED_TRACE(song.folder);
    ASSERT_GE(cells.size(), 6u);
    EXPECT_EQ(cells[0], std::to_string(i));
    EXPECT_EQ(cells[1], Joined(song.normal.title1, song.normal.title2));
    EXPECT_EQ(cells[2], Credit(song.normal));
    const chart::Key key = chart::KeyOf(song.scale), doc = DocKey(cells[5]);
    EXPECT_EQ(doc.tonic, key.tonic) << cells[5] << " against " << song.scale;
    EXPECT_EQ(doc.minor, key.minor) << cells[5] << " against " << song.scale;
  }
}

}  // namespace
