// catalogue.cpp: the catalogue rows and the chart table, made from the song records, and the
// chart loader.
#include "base/errors.h"
#include "chart/chart.h"
#include "chart/timeline.h"
#include "platform/common/formats.h"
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

namespace {

// A player's song as a row of the list.
SongInfo PlayerRow(const PlayerSong& song, int32_t row) {
  const PlayerChart& n = song.normal;
  SongInfo info{.Folder = song.dir,
                .ChartId = static_cast<int16_t>(ChartIdOf(row, false)),
                .Title1 = n.title1,
                .Title2 = n.title2,
                .Artist1 = n.artist1,
                .Artist2 = n.artist2,
                .TempoText = n.tempoText,
                .Level = n.level};
  if (song.alt) {
    const PlayerChart& a = *song.alt;
    info.HasAlt = 1;
    info.AltTitle1 = a.title1;
    info.AltTitle2 = a.title2;
    info.AltArtist1 = a.artist1;
    info.AltArtist2 = a.artist2;
    info.AltTempoText = a.tempoText;
    info.AltLevel = a.level;
    info.AltChartKey = a.key;
  }
  info.PlayerSong = true;
  info.Picture = song.picture;
  info.ChartKey = n.key;
  return info;
}

// The row of a player's chart id, or nullptr.
SongInfo* PlayerRowOf(int32_t chartId) {
  if (chartId < 0) return nullptr;
  const int32_t row = RowOfChart(chartId);
  if (row < BuiltInRows() || row >= static_cast<int32_t>(state.SongList.size())) return nullptr;
  SongInfo& info = state.SongList[static_cast<size_t>(row)];
  return info.PlayerSong ? &info : nullptr;
}

}  // namespace

void FillSongList() {
  state.SongList = BuiltInSongs();
  // In catalogue order: the first song is the one a player most likely plays first.
  std::vector<std::string> folders;
  for (const SongInfo& row : state.SongList) folders.push_back(row.Folder);
  platform::ExpectContent(folders);

  // What the last start found: folders unchanged since are not read again.
  const std::string cachePath = platform::folders.DataDir + "song-cache.txt";
  std::vector<uint8_t> cached;
  if (platform::FileExists(cachePath)) platform::ReadFile(cachePath, cached);
  const SongCache last = ParseSongCache(std::string(cached.begin(), cached.end()));
  SongCache now;
  SongScan scan = ScanSongs(platform::folders.DataDir + kSongsFolder, &last, &now);
  const std::string cache = SongCacheText(now, platform::TextLineEnd());
  if (now.byFolder.empty()) {
    if (!cached.empty()) platform::RemoveFile(cachePath);
  } else if (cache != std::string(cached.begin(), cached.end())) {
    platform::WriteFileAtomic(cachePath, std::vector<uint8_t>(cache.begin(), cache.end()));
  }
  for (const PlayerSong& song : scan.good)
    state.SongList.push_back(PlayerRow(song, static_cast<int32_t>(state.SongList.size())));
  // Written at every start, so it names what is wrong now; a failed write only loses the list.
  const std::string badSongs = platform::folders.DataDir + kBadSongsFile;
  if (scan.bad.empty()) {
    if (platform::FileExists(badSongs)) platform::RemoveFile(badSongs);
  } else {
    const std::string text = BadSongsText(scan.bad, platform::TextLineEnd());
    platform::WriteFileAtomic(badSongs, std::vector<uint8_t>(text.begin(), text.end()));
  }
}

std::string BadSongsText(const std::vector<PlayerSong>& bad, const std::string& lineEnd) {
  std::string text;
  for (const PlayerSong& song : bad)
    for (const std::string& reason : song.reasons) text += song.name + "\t" + reason + lineEnd;
  return text;
}

int32_t ListPlayerSong(const PlayerSong& song) {
  const int32_t row = static_cast<int32_t>(state.SongList.size());
  state.SongList.push_back(PlayerRow(song, row));
  return row;
}

int32_t FindPlayerSong(const std::string& dir) {
  for (size_t row = 0; row < state.SongList.size(); ++row)
    if (state.SongList[row].PlayerSong && state.SongList[row].Folder == dir)
      return static_cast<int32_t>(row);
  return -1;
}

int32_t BuiltInRows() { return static_cast<int32_t>(Songs().size()); }

const std::string* PlayerChartKey(int32_t chartId) {
  const SongInfo* row = PlayerRowOf(chartId);
  if (row == nullptr) return nullptr;
  // A song without an alternative has no such chart: its empty key has no record.
  return chartId % 2 == 1 ? &row->AltChartKey : &row->ChartKey;
}

bool SelectedSongArrived() {
  // A player's songs are in the data folder from the start.
  const ChartEntry* entry = FindChart(state.SelectedChart);
  return entry == nullptr || PlayerRowOf(state.SelectedChart) != nullptr ||
         platform::ContentArrived(entry->folder);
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

namespace {

// Loads a player's chart after checking its folder again: the song may have changed or gone
// since the start. False, with the reason, when it cannot be played; the bank is empty then.
bool LoadPlayerChart(SongInfo& row, bool alt, std::string& problem) {
  const PlayerSong song = ReadSongFolder(row.Folder);
  if (!song.reasons.empty()) {
    problem = song.reasons.front();
    return false;
  }
  if (alt && !song.alt) {
    problem = "the song has no [Alternative] chart any more";
    return false;
  }
  const PlayerChart& c = alt ? *song.alt : song.normal;
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(song.dir + c.file, bytes) || formats::Sha256Hex(bytes) != c.key) {
    problem = "the chart changed while it was loaded";
    return false;
  }
  for (const SoundPair& pair : song.sounds) {
    std::string why;
    if (!LoadSlot(song.dir + pair.file, pair.slot, why)) {
      EmptySoundBank();
      problem = "sound " + pair.file + ": " + why;
      return false;
    }
  }
  state.MsPerTick = TickLength(c.bpm);
  state.ChartBpm = c.bpm;
  state.NoteTotal = c.notes;
  ReadChartBytes(bytes, song.dir + c.file);
  // A chart that changed and still passes is played, and keeps its record under its new key.
  (alt ? row.AltChartKey : row.ChartKey) = c.key;
  return true;
}

}  // namespace

void LoadBMS() {
  base::Trap("LoadBMS", [] {
    EmptySoundBank();
    ClearLoadMessage();
    if (SongInfo* row = PlayerRowOf(state.SelectedChart)) {
      std::string problem;
      if (!LoadPlayerChart(*row, state.SelectedChart % 2 == 1, problem)) {
        state.LoadProblem = problem;
        const bool gone = problem == "no song.ini" || problem == "the folder cannot be read";
        state.LoadMessage = gone ? "SONG IS GONE" : "SONG CHANGED";
      }
      return;
    }
    if (const ChartEntry* entry = FindChart(state.SelectedChart))
      LoadChart(*entry, platform::folders.AppDir + "sound/" + entry->folder + "/");
  });
}

void ClearLoadMessage() {
  state.LoadProblem.clear();
  state.LoadMessage.clear();
}

void ResetState() {
  EmptySoundBank();
  state = State{};
  PlayBufferLog = nullptr;
}

}  // namespace chart
