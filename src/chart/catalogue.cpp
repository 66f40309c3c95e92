// catalogue.cpp: the catalogue rows and the chart table, made from the song records, and the
// chart loader.
#include "app/app.h"
#include "chart/chart.h"
#include "chart/timeline.h"
#include "platform/platform.h"

namespace chart {

State state;

namespace {

// What the song list shows for a chart's tempo.
std::string TempoText(const SongRecord& song, bool alt) {
  return (alt ? song.alt->tempoHidden : song.normal.tempoHidden)
             ? "???"
             : std::to_string(StartTempo(song, alt));
}

}  // namespace

std::vector<SongInfo> BuiltInSongs() {
  std::vector<SongInfo> rows;
  for (const SongRecord& song : Songs()) {
    const ChartRecord& n = song.normal;
    SongInfo row{
        .Folder = song.folder,
        .ChartId = static_cast<int16_t>(ChartIdOf(static_cast<int32_t>(rows.size()), false)),
        .Title1 = n.title1,
        .Title2 = n.title2,
        .Artist1 = n.artist1,
        .Artist2 = n.artist2,
        .TempoText = TempoText(song, false),
        .Level = n.level};
    if (const std::optional<ChartRecord>& a = song.alt) {
      row.HasAlt = 1;
      row.AltTitle1 = a->title1;
      row.AltTitle2 = a->title2;
      row.AltArtist1 = a->artist1;
      row.AltArtist2 = a->artist2;
      row.AltTempoText = TempoText(song, true);
      row.AltLevel = a->level;
    }
    rows.push_back(std::move(row));
  }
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

const std::vector<ChartEntry>& ChartTable() {
  // One entry per chart, in the catalogue's order: a row's normal chart, then its alternative.
  static const std::vector<ChartEntry> table = [] {
    std::vector<ChartEntry> t;
    const std::vector<SongRecord>& songs = Songs();
    for (size_t r = 0; r < songs.size(); ++r) {
      const std::string folder = songs[r].folder;
      for (bool alt : {false, true}) {
        if (alt && !songs[r].alt) continue;
        const ChartRecord& c = alt ? *songs[r].alt : songs[r].normal;
        t.push_back({static_cast<int16_t>(ChartIdOf(static_cast<int32_t>(r), alt)), folder,
                     folder + (alt ? "_a.kvn" : ".kvn"), StartTempo(songs[r], alt), c.notes,
                     SoundList(songs[r], alt)});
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
  base::Trap("LoadBMS", [] {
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
