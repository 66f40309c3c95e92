// chart.h: the chart in memory and its reader, the song catalogue and chart table, the chart
// loader, and the bank of 256 sound slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chart {

// ---- chart model ------------------------------------------------------------------------

// One event, laid out as in the chart file (20 bytes).
struct ChartEvent {
  int32_t Kind;
  int32_t Tick;
  int32_t Value;
  int32_t DrawTick;
  int32_t Pending;
};
struct MeasureSpan {
  int32_t Start;
  int32_t Length;
};
struct BarLine {
  int32_t Reserved1;
  int32_t Tick;
  int32_t Reserved2;
  int32_t ScreenY;
  int32_t Visible;
};

// Event kinds.
constexpr int32_t kBackground = 0;
constexpr int32_t kTempo = 1;
constexpr int32_t kStop = 2;
constexpr int32_t kLane1 = 11;  // narrow lane, middle
constexpr int32_t kLane2 = 12;  // narrow lane, right
constexpr int32_t kLane3 = 13;  // wide lane, left

constexpr int kMaxMeasures = 1000;

extern std::vector<ChartEvent> ChartEvents;
extern int16_t LastMeasure;
extern MeasureSpan MeasureSpans[kMaxMeasures];
extern BarLine BarLines[kMaxMeasures];

// Reads a chart file into ChartEvents, LastMeasure, MeasureSpans and BarLines. Raises a
// run-time error for a missing, short or damaged file (no trap of its own).
void ReadChartFile(const std::string& path);
// The same on the bytes of a chart file; path only names it in error descriptions.
void ReadChartBytes(const std::vector<uint8_t>& bytes, const std::string& path);

// The screen row of a bar line when the play clock stands on currentTick: 139 - (barTick -
// currentTick) / 2, the division truncating toward zero. A chart file stores the row at tick
// 0, so the opening wipe already shows the field as the first play frame does.
int32_t BarRowAt(int32_t barTick, int32_t currentTick);

// Serialises a chart in the file format (used by the content generator and tests).
std::vector<uint8_t> ChartFileBytes(const std::vector<ChartEvent>& events,
                                    const std::vector<MeasureSpan>& measures,
                                    const std::vector<BarLine>& bars);

// ---- catalogue --------------------------------------------------------------------------

struct SongInfo {
  std::string Folder;  // the song's folder under "sound": its key in every list of songs
  int16_t ChartId;
  std::string Title1, Title2, Artist1, Artist2, TempoText;
  int16_t Level;
  int16_t HasAlt;
  std::string AltTitle1, AltTitle2, AltArtist1, AltArtist2, AltTempoText;
  int16_t AltLevel;
};

extern std::vector<SongInfo> SongList;  // 14 rows, filled by StartUp

// The 14 built-in catalogue rows.
std::vector<SongInfo> BuiltInSongs();
// Fills SongList with the built-in rows.
void FillSongList();

struct SoundPair {
  int16_t slot;
  std::string file;  // WAV file name in the chart's folder
};

// One built-in chart: where its files are and what a load sets.
struct ChartEntry {
  int16_t id;
  std::string folder;     // folder under "sound"
  std::string chartFile;  // "<folder>.kvn" or "<folder>_a.kvn"
  int16_t bpm;
  int32_t noteTotal;
  std::vector<SoundPair> sounds;  // ascending slot order
};

// The sound list of a song's normal or alternative chart (pairs in ascending slot order), by
// the song's folder; empty for a folder with no lists.
std::vector<SoundPair> BuiltInSoundList(const std::string& folder, bool alt);
// The folders that have sound lists, in the lists' order.
std::vector<std::string> SoundListFolders();

// The built-in chart table, one entry per chart id.
const std::vector<ChartEntry>& ChartTable();
// The entry of a chart id, or nullptr when the id has none.
const ChartEntry* FindChart(int32_t id);

// ---- load state and loader --------------------------------------------------------------

extern int16_t ChartBpm;
extern int32_t NoteTotal;
extern double MsPerTick;
extern int16_t SelectedChart;

// Empties the sound bank and loads chart SelectedChart (tempo, note total, sounds, chart file).
void LoadBMS();
// The loader of one table entry (no trap of its own).
void LoadChart(const ChartEntry& entry);

// ---- sound bank -------------------------------------------------------------------------

constexpr int kSlots = 256;

// Decodes a WAV file into slot. A missing or unplayable file leaves the slot as it was.
void CreateWavBuffer(const std::string& path, int32_t slot);
// Restarts a slot's sound from its beginning; an empty slot plays nothing.
void PlayBuffer(int16_t slot);
// Releases every slot, 0 to 255.
void EmptySoundBank();
// True when the slot holds a sound (tests and tools).
bool SlotFilled(int slot);
// When set, every slot passed to PlayBuffer is appended here (the replay tool's trace).
extern std::vector<int16_t>* PlayBufferLog;

void ResetState();

}  // namespace chart
