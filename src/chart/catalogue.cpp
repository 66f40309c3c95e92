// catalogue.cpp: the 14 catalogue rows, the chart table and the chart loader.
#include "app/app.h"
#include "chart/chart.h"
#include "chart/timeline.h"
#include "platform/platform.h"

namespace chart {

State state;

std::vector<SongInfo> BuiltInSongs() {
  std::vector<SongInfo> rows = {
      {.Folder = "lantern",
       .Title1 = "Paper Lanterns",
       .Artist1 = "Mirela Osk",
       .TempoText = "106",
       .Level = 1},
      {.Folder = "copper",
       .Title1 = "Copper Rush",
       .Artist1 = "Team Vantrel",
       .TempoText = "172",
       .Level = 2},
      {.Folder = "tidepool",
       .Title1 = "Tidepool",
       .Title2 = "  Lullaby",
       .Artist1 = "Ana Freyling",
       .TempoText = "115",
       .Level = 2,
       .HasAlt = 1,
       .AltTitle1 = "Tidepool",
       .AltTitle2 = "  Lullaby -EX-",
       .AltArtist1 = "Ana Freyling",
       .AltArtist2 = "rmx: Kovo Lamm",
       .AltTempoText = "115",
       .AltLevel = 7},
      {.Folder = "orchard",
       .Title1 = "Iron Orchard",
       .Title2 = "  Overture",
       .Artist1 = "Halvard Brix",
       .Artist2 = "& The Lumens",
       .TempoText = "155",
       .Level = 3},
      {.Folder = "ferry",
       .Title1 = "Neon Ferry",
       .Title2 = "  to Midnight",
       .Artist1 = "Sola Drift",
       .TempoText = "152",
       .Level = 3},
      {.Folder = "comet",
       .Title1 = "Sugar Comet",
       .Artist1 = "Pixie Unit",
       .TempoText = "170",
       .Level = 3},
      {.Folder = "velvet",
       .Title1 = "Velvet Static",
       .Artist1 = "Orin Marsh",
       .TempoText = "112",
       .Level = 4},
      {.Folder = "cathedral",
       .Title1 = "Glass Cathedral",
       .Title2 = "  Bells",
       .Artist1 = "Ilse Navarro",
       .TempoText = "153",
       .Level = 4,
       .HasAlt = 1,
       .AltTitle1 = "Glass Cathedral",
       .AltTitle2 = "  Bells -MAX-",
       .AltArtist1 = "Ilse Navarro",
       .AltTempoText = "153",
       .AltLevel = 7},
      {.Folder = "kite",
       .Title1 = "Kite Festival",
       .Title2 = "  Morning",
       .Artist1 = "Ren Takahara",
       .TempoText = "147",
       .Level = 4,
       .HasAlt = 1,
       .AltTitle1 = "Kite Festival",
       .AltTitle2 = "  Evening Wind",
       .AltArtist1 = "Ren Takahara",
       .AltArtist2 = "rmx: Oslo Kade",
       .AltTempoText = "131",
       .AltLevel = 7},
      {.Folder = "rust",
       .Title1 = "Rust Engine",
       .Artist1 = "Gearbox Nine",
       .TempoText = "156",
       .Level = 5,
       .HasAlt = 1,
       .AltTitle1 = "Rust Engine",
       .AltTitle2 = "  Overdrive",
       .AltArtist1 = "Gearbox Nine",
       .AltArtist2 = "rmx: Vantrel",
       .AltTempoText = "156",
       .AltLevel = 7},
      {.Folder = "starling",
       .Title1 = "Starling",
       .Artist1 = "Nia Calder",
       .TempoText = "160",
       .Level = 5,
       .HasAlt = 1,
       .AltTitle1 = "Starling",
       .AltTitle2 = "  Murmuration",
       .AltArtist1 = "Nia Calder",
       .AltArtist2 = "rmx: Teo Lind",
       .AltTempoText = "???",
       .AltLevel = 7},
      {.Folder = "moth",
       .Title1 = "Moth Parade",
       .Title2 = "  at Dusk",
       .Artist1 = "Quill & Ember",
       .TempoText = "122",
       .Level = 6},
      {.Folder = "aurora",
       .Title1 = "Aurora Shift",
       .Artist1 = "Kaito Brenn",
       .TempoText = "115",
       .Level = 6,
       .HasAlt = 1,
       .AltTitle1 = "Aurora Shift",
       .AltTitle2 = "  Polar Night",
       .AltArtist1 = "Kaito Brenn",
       .AltTempoText = "???",
       .AltLevel = 7},
      {.Folder = "lighthouse",
       .Title1 = "Last Lighthouse",
       .Artist1 = "Vantrel Crew",
       .TempoText = "123",
       .Level = 7},
  };
  for (size_t r = 0; r < rows.size(); ++r)
    rows[r].ChartId = static_cast<int16_t>(ChartIdOf(static_cast<int32_t>(r), false));
  return rows;
}

void FillSongList() {
  state.SongList = BuiltInSongs();
  // In catalogue order: the first song is the one a player most likely plays first.
  std::vector<std::string> folders;
  for (const SongInfo& row : state.SongList) folders.push_back(row.Folder);
  platform::ExpectContent(folders);
}

bool SelectedSongArrived() {
  const ChartEntry* entry = FindChart(state.SelectedChart);
  return entry == nullptr || platform::ContentArrived(entry->folder);
}

namespace {

// What loading one chart sets: the tempo it starts at and its note total.
struct ChartNumbers {
  int16_t bpm = 0;
  int32_t notes = 0;
};
// A song's charts by its folder; the alternative counts only on rows that have one.
struct SongCharts {
  const char* folder = "";
  ChartNumbers normal = {}, alt = {};
};
constexpr SongCharts kSongCharts[] = {
    {.folder = "lantern", .normal = {.bpm = 106, .notes = 211}},
    {.folder = "copper", .normal = {.bpm = 172, .notes = 177}},
    {.folder = "tidepool", .normal = {.bpm = 115, .notes = 181}, .alt = {.bpm = 115, .notes = 590}},
    {.folder = "orchard", .normal = {.bpm = 155, .notes = 338}},
    {.folder = "ferry", .normal = {.bpm = 152, .notes = 386}},
    {.folder = "comet", .normal = {.bpm = 170, .notes = 356}},
    {.folder = "velvet", .normal = {.bpm = 112, .notes = 395}},
    {.folder = "cathedral",
     .normal = {.bpm = 153, .notes = 391},
     .alt = {.bpm = 153, .notes = 688}},
    {.folder = "kite", .normal = {.bpm = 147, .notes = 422}, .alt = {.bpm = 131, .notes = 516}},
    {.folder = "rust", .normal = {.bpm = 156, .notes = 450}, .alt = {.bpm = 156, .notes = 729}},
    {.folder = "starling", .normal = {.bpm = 160, .notes = 450}, .alt = {.bpm = 168, .notes = 653}},
    {.folder = "moth", .normal = {.bpm = 122, .notes = 683}},
    {.folder = "aurora", .normal = {.bpm = 115, .notes = 631}, .alt = {.bpm = 115, .notes = 942}},
    {.folder = "lighthouse", .normal = {.bpm = 123, .notes = 777}},
};

}  // namespace

const std::vector<ChartEntry>& ChartTable() {
  // One entry per chart, in the catalogue's order: a row's normal chart, then its alternative.
  static const std::vector<ChartEntry> table = [] {
    std::vector<ChartEntry> t;
    const std::vector<SongInfo> rows = BuiltInSongs();
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::string& folder = rows[r].Folder;
      for (const SongCharts& song : kSongCharts) {
        if (folder != song.folder) continue;
        for (bool alt : {false, true}) {
          if (alt && rows[r].HasAlt != 1) continue;
          const ChartNumbers& n = alt ? song.alt : song.normal;
          t.push_back({static_cast<int16_t>(ChartIdOf(static_cast<int32_t>(r), alt)), folder,
                       folder + (alt ? "_a.kvn" : ".kvn"), n.bpm, n.notes,
                       BuiltInSoundList(folder, alt)});
        }
      }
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

void SelectChart(int16_t id) { state.SelectedChart = id; }

void LoadChart(const ChartEntry& entry, const std::string& folder) {
  state.MsPerTick = TickLength(entry.bpm);
  state.ChartBpm = entry.bpm;
  state.NoteTotal = entry.noteTotal;
  // Sounds first, then the chart file: a damaged chart fails after all sounds loaded.
  for (const SoundPair& pair : entry.sounds) CreateWavBuffer(folder + pair.file, pair.slot);
  ReadChartFile(folder + entry.chartFile);
}

void LoadBMS() {
  app::Trap("LoadBMS", [] {
    EmptySoundBank();
    if (const ChartEntry* entry = FindChart(state.SelectedChart))
      LoadChart(*entry, app::state.AppDir + "sound/" + entry->folder + "/");
  });
}

void ResetState() {
  EmptySoundBank();
  state = State{};
  PlayBufferLog = nullptr;
}

}  // namespace chart
