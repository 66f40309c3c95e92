// chart.h: the chart in memory and its reader, the song records with the catalogue and chart
// table made from them, the chart loader, and the bank of 256 sound slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace chart {

// ---- chart model ------------------------------------------------------------------------

// One event, laid out as in the chart file (20 bytes).
struct ChartEvent {
  int32_t Kind;      // one of the event kinds below
  int32_t Tick;      // when it fires, in ticks (48 a beat) from the play start
  int32_t Value;     // sound slot (background, lanes), tempo in bpm, or stop length in ticks
  int32_t DrawTick;  // where a note is drawn, in ticks
  // Lane notes: 1 still to judge, -1 still to judge after an empty POOR (a miss costs nothing
  // more), 0 judged or missed. Other events: 0.
  int32_t Pending;
};
struct MeasureSpan {
  int32_t Start;   // first tick of the measure
  int32_t Length;  // in ticks
};
// The screen row of the judgement line. A chart file stores each bar line's starting row counted
// on it (bars move a row per 2 ticks), so the row belongs to the format; the play screen draws
// its judgement line on the same row.
constexpr int32_t kJudgementRow = 139;
struct BarLine {
  int32_t Reserved1;
  int32_t Tick;  // the measure's first tick
  int32_t Reserved2;
  int32_t ScreenY;  // screen row, 139 on the judgement line
  int32_t Visible;  // 1 while drawn, 0 once it went past the judgement line
};

// Event kinds.
constexpr int32_t kBackground = 0;
constexpr int32_t kTempo = 1;
constexpr int32_t kStop = 2;
constexpr int32_t kLane1 = 11;  // narrow lane, middle
constexpr int32_t kLane2 = 12;  // narrow lane, right
constexpr int32_t kLane3 = 13;  // wide lane, left

constexpr int kMaxMeasures = 1000;

// A whole chart as a value: what the parser fills for its caller.
struct ChartData {
  std::vector<ChartEvent> events;
  std::vector<MeasureSpan> measures;
  std::vector<BarLine> bars;  // one per measure
  // The tick the last measure ends on: the play ends when the clock reaches it.
  int32_t EndTick() const {
    return measures.empty() ? 0 : measures.back().Start + measures.back().Length;
  }
};

// Why bytes are not a chart: where they end early or what in them is damaged.
enum class ChartFault {
  kNone,
  kEndsInEventCount,
  kNegativeEventCount,
  kClaimsMoreEvents,  // the count claims more events than the bytes hold
  kEndsInMeasureCount,
  kNegativeMeasureCount,
  kTooManyMeasures,  // more measures than the caller has room for
  kEndsInMeasures,
  kEndsInBarLines,
};
struct ChartParse {
  ChartFault fault = ChartFault::kNone;
  int64_t count = 0;  // the event count claimed (count + 1 events) or the measure count read
};

// Parses the chart file format into out. Nothing is allocated before the counts are checked
// against the size of the bytes, so a damaged count can never ask for gigabytes. At most
// maxMeasures measures are read: the measure beyond that is kTooManyMeasures.
ChartParse ParseChart(const std::vector<uint8_t>& bytes, ChartData& out,
                      size_t maxMeasures = SIZE_MAX);

// Reads a chart file into ChartEvents, LastMeasure, MeasureSpans and BarLines. Raises a
// run-time error for a missing, short or damaged file (no trap of its own).
void ReadChartFile(const std::string& path);
// The same on the bytes of a chart file; path only names it in error descriptions.
void ReadChartBytes(const std::vector<uint8_t>& bytes, const std::string& path);

// The screen row of a bar line when the play clock stands on currentTick: 139 - (barTick -
// currentTick) / 2, the division truncating toward zero. A chart file stores the row at tick
// 0, so the opening wipe already shows the field as the first play frame does.
int32_t BarRowAt(int32_t barTick, int32_t currentTick);

// True for the three lane kinds, the notes a player strikes.
constexpr bool IsNoteKind(int32_t kind) { return kind >= kLane1 && kind <= kLane3; }
// The number of notes in a chart: what score and gauge divide by.
int32_t CountNotes(const std::vector<ChartEvent>& events);

// What is wrong with bytes that did not parse as a chart; "" when they did.
std::string ChartFaultText(const ChartParse& parse);

// Serialises a chart in the file format (used by the content generator and tests).
std::vector<uint8_t> ChartFileBytes(const std::vector<ChartEvent>& events,
                                    const std::vector<MeasureSpan>& measures,
                                    const std::vector<BarLine>& bars);

// ---- songs ------------------------------------------------------------------------------

// A chart's sound list, written as a palette of the song's scale (sound_lists.cpp says how).
struct Palette {
  int count = 0;                // files in the list: the instruments marked '+' get extra voices
  int lowest = 0, highest = 0;  // the list's first and last slot
  const char* tokens = "";      // groups of tokens
};
// One chart of a song: what the song list shows of it, what a load sets, what it plays.
struct ChartRecord {
  // The banner lines of the song list, at most 15 characters each.
  const char *title1 = "", *title2 = "", *artist1 = "", *artist2 = "";
  int16_t level = 0;         // 1 to 7 stars
  int16_t bpm = 0;           // the tempo it starts at; 0 on an alternative: the normal's
  bool tempoHidden = false;  // the song list shows "???" (for a tempo that keeps shifting)
  int32_t notes = 0;         // note total: the generator's chart cutter must pick exactly this
  Palette sounds = {};       // empty on an alternative that plays its normal chart's list
};
// A song: the one record its catalogue row, its charts, its sound lists, its picture and its
// music are made from.
struct SongRecord {
  const char* folder = "";  // its folder under "sound": its key, also in the generator
  const char* scale = "";   // "<tonic> major|minor": the sound lists' pitches, the music's key
  ChartRecord normal = {};
  std::optional<ChartRecord> alt = {};  // the alternative (harder) chart, if it has one
};
// The tempo a song's chart starts at, the clock's, the music's and the one shown: an
// alternative without a tempo of its own starts at the normal chart's.
int16_t StartTempo(const SongRecord& song, bool alt);
// Every song, in catalogue order (rows are ordered by level).
const std::vector<SongRecord>& Songs();
// The record of a song folder, or nullptr.
const SongRecord* FindSong(const std::string& folder);

// A scale's tonic (pitch class, 0 = C) and mode, from "<tonic> major|minor".
struct Key {
  int tonic = 0;
  bool minor = false;
};
Key KeyOf(const std::string& scale);

// ---- catalogue --------------------------------------------------------------------------

// A catalogue row; what a row leaves out is empty or 0 (a row without an alternative chart).
struct SongInfo {
  std::string Folder = {};  // the song's folder under "sound": its key in every list of songs
  int16_t ChartId = 0;      // the normal chart's id (even); the alternative is ChartId + 1
  std::string Title1 = {}, Title2 = {}, Artist1 = {}, Artist2 = {}, TempoText = {};
  int16_t Level = 0;   // 1 to 7 stars
  int16_t HasAlt = 0;  // 1 when the row has an alternative chart, 0 when not
  std::string AltTitle1 = {}, AltTitle2 = {}, AltArtist1 = {}, AltArtist2 = {}, AltTempoText = {};
  int16_t AltLevel = 0;
  // A player's song (a row after the built-in ones): Folder is its song folder (ending in '/'),
  // Picture its picture file ("" for the game's plain picture), and each chart file's SHA-256
  // keys that chart's record.
  bool PlayerSong = false;
  std::string Picture = {}, ChartKey = {}, AltChartKey = {};
};

// Chart ids follow the catalogue: the normal chart of row r is 2r, its alternative 2r + 1. The
// id is also the index of the chart's high-score record.
constexpr int32_t ChartIdOf(int32_t row, bool alt) { return 2 * row + (alt ? 1 : 0); }
// The catalogue row of a chart id; the row's pictures and banners sit at this index.
constexpr int32_t RowOfChart(int32_t id) { return id / 2; }

// The built-in catalogue rows, one per song record, ChartId set from each row's place.
std::vector<SongInfo> BuiltInSongs();
struct PlayerSong;
// The file in the data folder that names the song folders left out at the last start.
inline constexpr char kBadSongsFile[] = "bad-songs.txt";

// Fills SongList with the built-in rows, then a row for every good song folder in the data
// folder's "songs" (ScanSongs' order), and tells the platform which built-in song folders the
// game will ask for, in catalogue order. Names every bad folder with its reasons in
// "bad-songs.txt" in the data folder (removed when none is bad).
void FillSongList();
// Lists a good player's song after the rows there are (a tool playing a folder of its own);
// returns its row.
int32_t ListPlayerSong(const PlayerSong& song);
// The row of the player's song in folder dir (ending in '/'), or -1.
int32_t FindPlayerSong(const std::string& dir);
// The number of built-in rows: a player's songs follow them.
int32_t BuiltInRows();
// The key of a player's chart's record (its chart file's SHA-256; empty for the alternative of a
// song that has none), or nullptr for a chart id of no player's song.
const std::string* PlayerChartKey(int32_t chartId);
// The text of "bad-songs.txt" for bad song folders: one line per reason, the folder's name, a
// tab and the reason, each line ending in lineEnd.
std::string BadSongsText(const std::vector<PlayerSong>& bad, const std::string& lineEnd);
// Whether the sounds of the selected chart's song are there to load (in the browser they arrive
// after the start); when not, they are asked for first. True for a chart id without a chart.
bool SelectedSongArrived();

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

// The sound list of a song's normal or alternative chart, pairs in ascending slot order.
std::vector<SoundPair> SoundList(const SongRecord& song, bool alt);

// The built-in chart table, one entry per chart id.
const std::vector<ChartEntry>& ChartTable();
// The entry of a chart id, or nullptr when the id has none.
const ChartEntry* FindChart(int32_t id);

// ---- chart checks -----------------------------------------------------------------------

// The playability rules' limits.
struct CheckRules {
  double narrowGapMs = 50.0;  // three frames: press, release, press again
  double wideGapMs = 34.0;    // two frames: the wide lane alternates its two controls
  double endAfterLastNoteMs = 500.0;
};
// The checks a chart must pass at starting tempo bpm: ticks in order and not negative, known
// kinds, slots and tempos in range, 1..1000 measures end to end with a visible bar line on each
// that stores its row at tick 0, notes stored pending; one note per lane and tick, notes of a
// lane far enough apart, each hittable GREAT on 60 fps frames, the end late enough after the
// last note. With an entry also its tempo, its note total and a sound for every slot played.
// One line per problem (at most 200); none for a good chart.
std::vector<std::string> CheckChart(const ChartData& c, int bpm, const ChartEntry* entry,
                                    const CheckRules& rules = {});

// ---- a player's songs -------------------------------------------------------------------

// One chart of a player's song as its song.ini gives it.
struct PlayerChart {
  std::string file;  // the chart file's name in the song folder
  // The banner lines and the tempo shown, in the bitmap font's characters ('?' for the others).
  std::string title1 = {}, title2 = {}, artist1 = {}, artist2 = {}, tempoText = {};
  int16_t level = 0;  // 1 to 7 stars
  int16_t bpm = 0;    // the tempo it starts at
  int32_t notes = 0;  // the notes the chart holds: its note total
  std::string key;    // the chart file's SHA-256 in hex: the key of its record
};
// A player's song folder, read and checked.
struct PlayerSong {
  std::string dir;   // the folder, ending in '/'
  std::string name;  // the folder's own name
  PlayerChart normal;
  std::optional<PlayerChart> alt;
  std::string picture;               // the picture's path; "" for the game's plain picture
  std::vector<SoundPair> sounds;     // the [Sounds] lines, ascending slot order
  std::vector<std::string> reasons;  // why the song cannot be played; none for a good song
};

// The songs folder under the data folder.
constexpr const char* kSongsFolder = "songs";
// At most this many of a player's songs are listed (chart ids stay within 16 bits).
constexpr size_t kMaxPlayerSongs = 16000;

// Reads and checks one song folder (dir with or without its trailing '/'): its song.ini, each
// chart (parsed and checked at its starting tempo, with the note total it holds and the sounds
// named), every sound file named (its header: no sound is decoded) and the picture's size. The
// game's start, its load of a player's chart and the chart tool's check all run this.
PlayerSong ReadSongFolder(const std::string& dir);

// What a start found in each song folder, kept from one start to the next in "song-cache.txt" in
// the data folder: a folder whose listing (every name with its size and time of last writing)
// is what it was is taken as it was found then, without reading it again. The check when a
// song is played never uses it.
struct SongCache {
  struct Entry {
    std::string fingerprint;  // the folder's listing, as a SHA-256
    PlayerSong song;          // as read then, without its sounds
  };
  std::map<std::string, Entry> byFolder;  // by the folder's name
};
SongCache ParseSongCache(const std::string& text);
std::string SongCacheText(const SongCache& cache, const std::string& lineEnd);

// Every song folder directly in songsDir (names starting with a dot are passed over), read and
// checked, or taken from last where its listing is unchanged; now, when given, receives what was
// found. good comes in the list's order: by the normal chart's level, then title, then folder
// name; bad in folder-name order. A missing songsDir holds no songs.
struct SongScan {
  std::vector<PlayerSong> good;
  std::vector<PlayerSong> bad;
};
SongScan ScanSongs(const std::string& songsDir, const SongCache* last = nullptr,
                   SongCache* now = nullptr);

// A banner line or tempo text in the bitmap font's characters: printable ASCII stays, every
// other character of the UTF-8 text (or byte that is not UTF-8) becomes one '?'.
std::string FontText(const std::string& utf8);

// ---- load state and loader --------------------------------------------------------------

// The chart state: the catalogue, the chosen chart and the loaded one with the tempo in force.
// One instance, zero at process start; a reset assigns a fresh State (after emptying the sound
// bank, whose slots hold sounds of the platform's).
struct State {
  std::vector<SongInfo> SongList;  // the catalogue rows, filled by StartUp
  int16_t SelectedChart = 0;       // chart id chosen on the select screen (the score table index)
  std::vector<ChartEvent> ChartEvents;          // the loaded chart, in file order
  int16_t LastMeasure = 0;                      // index of the last measure (count - 1)
  MeasureSpan MeasureSpans[kMaxMeasures] = {};  // measures 0..LastMeasure of the loaded chart
  BarLine BarLines[kMaxMeasures] = {};          // their bar lines
  int16_t ChartBpm = 0;                         // tempo in force, beats per minute
  int32_t NoteTotal = 0;   // notes of the loaded chart (score and gauge steps divide by it)
  double MsPerTick = 0.0;  // length of a tick at ChartBpm, milliseconds
  // Why the last load of a player's chart failed ("" after a load that did not fail): the song
  // list shows it until the player moves on. LoadProblem is the whole reason, LoadMessage the
  // screen's words for it.
  std::string LoadProblem, LoadMessage;
};
extern State state;

// Chooses the chart the next load reads (the select screen's confirm).
void SelectChart(int16_t id);
// Moves bar line b to the row the clock at currentTick puts it on (BarRowAt). True when it has
// just gone past the judgement line: it is no longer drawn from then on. Error 9 for a b
// outside the bar lines.
bool MoveBarLine(int32_t b, int32_t currentTick);
// Sets the Pending mark of the event at index (0 judged or missed, -1 after an empty POOR).
// Error 9 for an index outside the loaded chart.
void MarkNote(int64_t index, int32_t pending);

// Empties the sound bank and loads chart SelectedChart (tempo, note total, sounds, chart file).
// A player's chart is checked again first; one that no longer passes (or vanished), or whose
// files fail to load, is not loaded: LoadMessage says why, and nothing raises an error.
void LoadBMS();
// Forgets the last failed load's message (the player moved on).
void ClearLoadMessage();
// The loader of one table entry from folder, which holds its sounds and its chart file and is
// empty or ends in '/' (no trap of its own).
void LoadChart(const ChartEntry& entry, const std::string& folder);

// ---- sound bank -------------------------------------------------------------------------

constexpr int kSlots = 256;

// Decodes a WAV file into slot. A missing or unplayable file leaves the slot as it was.
void CreateWavBuffer(const std::string& path, int32_t slot);
// Restarts a slot's sound from its beginning; an empty slot plays nothing.
void PlayBuffer(int16_t slot);
// Decodes a sound file into slot (0..255) without an error trap: false, the slot left as it
// was, when the file cannot be played, with why.
bool LoadSlot(const std::string& path, int32_t slot, std::string& why);
// Releases every slot, 0 to 255.
void EmptySoundBank();
// True when the slot holds a sound (tests and tools).
bool SlotFilled(int slot);
// When set, every slot passed to PlayBuffer is appended here (the replay tool's trace).
extern std::vector<int16_t>* PlayBufferLog;

void ResetState();

}  // namespace chart
