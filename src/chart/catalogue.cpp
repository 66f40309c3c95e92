// catalogue.cpp: the 14 catalogue rows, the chart table and the chart loader.
#include "app/app.h"
#include "chart/chart.h"
#include "chart/timeline.h"

namespace chart {

std::vector<SongInfo> SongList;
int16_t ChartBpm = 0;
int32_t NoteTotal = 0;
double MsPerTick = 0.0;
int16_t SelectedChart = 0;

std::vector<SongInfo> BuiltInSongs() {
  // Folder, ChartId, Title1, Title2, Artist1, Artist2, TempoText, Level, HasAlt,
  // AltTitle1, AltTitle2, AltArtist1, AltArtist2, AltTempoText, AltLevel
  return {
      {"lantern", 0, "Paper Lanterns", "", "Mirela Osk", "", "106", 1, 0, "", "", "", "", "", 0},
      {"copper", 2, "Copper Rush", "", "Team Vantrel", "", "172", 2, 0, "", "", "", "", "", 0},
      {"tidepool", 4, "Tidepool", "  Lullaby", "Ana Freyling", "", "115", 2, 1, "Tidepool",
       "  Lullaby -EX-", "Ana Freyling", "rmx: Kovo Lamm", "115", 7},
      {"orchard", 6, "Iron Orchard", "  Overture", "Halvard Brix", "& The Lumens", "155", 3, 0, "",
       "", "", "", "", 0},
      {"ferry", 8, "Neon Ferry", "  to Midnight", "Sola Drift", "", "152", 3, 0, "", "", "", "", "",
       0},
      {"comet", 10, "Sugar Comet", "", "Pixie Unit", "", "170", 3, 0, "", "", "", "", "", 0},
      {"velvet", 12, "Velvet Static", "", "Orin Marsh", "", "112", 4, 0, "", "", "", "", "", 0},
      {"cathedral", 14, "Glass Cathedral", "  Bells", "Ilse Navarro", "", "153", 4, 1,
       "Glass Cathedral", "  Bells -MAX-", "Ilse Navarro", "", "153", 7},
      {"kite", 16, "Kite Festival", "  Morning", "Ren Takahara", "", "147", 4, 1, "Kite Festival",
       "  Evening Wind", "Ren Takahara", "rmx: Oslo Kade", "131", 7},
      {"rust", 18, "Rust Engine", "", "Gearbox Nine", "", "156", 5, 1, "Rust Engine", "  Overdrive",
       "Gearbox Nine", "rmx: Vantrel", "156", 7},
      {"starling", 20, "Starling", "", "Nia Calder", "", "160", 5, 1, "Starling", "  Murmuration",
       "Nia Calder", "rmx: Teo Lind", "???", 7},
      {"moth", 22, "Moth Parade", "  at Dusk", "Quill & Ember", "", "122", 6, 0, "", "", "", "", "",
       0},
      {"aurora", 24, "Aurora Shift", "", "Kaito Brenn", "", "115", 6, 1, "Aurora Shift",
       "  Polar Night", "Kaito Brenn", "", "???", 7},
      {"lighthouse", 26, "Last Lighthouse", "", "Vantrel Crew", "", "123", 7, 0, "", "", "", "", "",
       0},
  };
}

void FillSongList() { SongList = BuiltInSongs(); }

const std::vector<ChartEntry>& ChartTable() {
  struct Row {
    int16_t id;
    const char* folder;
    bool alt;
    int16_t bpm;
    int32_t notes;
  };
  static const Row rows[] = {
      {0, "lantern", false, 106, 211},    {2, "copper", false, 172, 177},
      {4, "tidepool", false, 115, 181},   {5, "tidepool", true, 115, 590},
      {6, "orchard", false, 155, 338},    {8, "ferry", false, 152, 386},
      {10, "comet", false, 170, 356},     {12, "velvet", false, 112, 395},
      {14, "cathedral", false, 153, 391}, {15, "cathedral", true, 153, 688},
      {16, "kite", false, 147, 422},      {17, "kite", true, 131, 516},
      {18, "rust", false, 156, 450},      {19, "rust", true, 156, 729},
      {20, "starling", false, 160, 450},  {21, "starling", true, 168, 653},
      {22, "moth", false, 122, 683},      {24, "aurora", false, 115, 631},
      {25, "aurora", true, 115, 942},     {26, "lighthouse", false, 123, 777},
  };
  static const std::vector<ChartEntry> table = [] {
    std::vector<ChartEntry> t;
    for (const Row& r : rows) {
      std::string folder = r.folder;
      t.push_back({r.id, folder, folder + (r.alt ? "_a.kvn" : ".kvn"), r.bpm, r.notes,
                   BuiltInSoundList(folder, r.alt)});
    }
    return t;
  }();
  return table;
}

const ChartEntry* FindChart(int32_t id) {
  for (const ChartEntry& e : ChartTable())
    if (e.id == id) return &e;
  return nullptr;
}

void LoadChart(const ChartEntry& entry, const std::string& folder) {
  MsPerTick = TickLength(entry.bpm);
  ChartBpm = entry.bpm;
  NoteTotal = entry.noteTotal;
  // Sounds first, then the chart file: a damaged chart fails after all sounds loaded.
  for (const SoundPair& pair : entry.sounds) CreateWavBuffer(folder + pair.file, pair.slot);
  ReadChartFile(folder + entry.chartFile);
}

void LoadBMS() {
  app::Trap("LoadBMS", [] {
    EmptySoundBank();
    if (const ChartEntry* entry = FindChart(SelectedChart))
      LoadChart(*entry, app::AppDir + "sound/" + entry->folder + "/");
  });
}

void ResetState() {
  EmptySoundBank();
  ChartEvents.clear();
  LastMeasure = 0;
  for (auto& m : MeasureSpans) m = MeasureSpan{};
  for (auto& b : BarLines) b = BarLine{};
  SongList.clear();
  ChartBpm = 0;
  NoteTotal = 0;
  MsPerTick = 0.0;
  SelectedChart = 0;
  PlayBufferLog = nullptr;
}

}  // namespace chart
