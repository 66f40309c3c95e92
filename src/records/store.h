// store.h: the settings and score store: the key bindings in "kest.ini" (profile format) and
// the high-score table in "score.ini", with their load and save paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace app {

// One high-score record as stored in "score.ini" (30 bytes on disk).
struct ScoreRecord {
  int32_t BestScore;  // points, 0 for a chart never played
  int32_t BestGreat;  // the judgement counts of the best play
  int32_t BestGood;
  int32_t BestBad;
  int32_t BestPoor;
  uint8_t Spare[4];
  uint8_t SpareText[4];
  int16_t ClearLamp;  // one of the lamp values below
  bool operator==(const ScoreRecord&) const = default;
};

// Clear lamps: what the best play of a chart reached. A lamp only ever rises.
constexpr int16_t kLampNone = 0;      // never played
constexpr int16_t kLampPlayed = 1;    // played
constexpr int16_t kLampCleared = 2;   // the gauge ended at 80 or more
constexpr int16_t kLampNoMiss = 3;    // no BAD and no POOR
constexpr int16_t kLampAllGreat = 4;  // every note GREAT

constexpr int kScoreRecords = 32;
constexpr int kScoreRecordBytes = 30;
constexpr int kScoreFileBytes = kScoreRecords * kScoreRecordBytes;

// The binding slots of KeyConfig, also the keys "0".."5" of "kest.ini": scan codes of lane 1,
// lane 2, lane 3 down and up, then the joystick buttons of lanes 1 and 2.
enum BindingSlot : int {
  kBindLane1Key = 0,
  kBindLane2Key = 1,
  kBindLane3DownKey = 2,
  kBindLane3UpKey = 3,
  kBindLane1Button = 4,
  kBindLane2Button = 5,
};
constexpr int kBindingSlots = 6;
// Key slots hold a scan code 0..255, button slots a joystick button 0..31.
constexpr bool IsButtonSlot(int slot) { return slot >= kBindLane1Button; }

// Default bindings: Z, X, left Shift, Space, joystick buttons 1 and 2.
constexpr int32_t kDefaultKeyConfig[kBindingSlots] = {44, 45, 42, 57, 1, 2};

// The store's state: the files as the game holds them. One instance, zero at process start
// (with the score files usable); a reset assigns a fresh Store.
struct Store {
  int32_t KeyConfig[kBindingSlots] = {};       // the lane bindings, by binding slot
  ScoreRecord ScoreTable[kScoreRecords] = {};  // indexed by chart id
  bool SettingsLoaded = false;  // LoadSettings completed: the exit may save the two files
  bool ScoreFileUsable = true;  // false when "score.ini" exists but could not be read
  // The records of a player's charts, by the chart file's SHA-256 (hex), from
  // "song-records.txt"; its lines as read, which a save keeps, those it rewrites included.
  std::map<std::string, ScoreRecord> PlayerRecords;
  std::vector<std::string> PlayerRecordLines;
  bool PlayerRecordsUsable = true;    // false when "song-records.txt" exists but could not be read
  bool PlayerRecordsUnsaved = false;  // a record changed that the file does not hold yet
};
extern Store store;

// The high-score record of a chart id: a player's chart's from its own records (a chart never
// played reads as zeros), any other from the score table, where an id outside it is error 9.
const ScoreRecord& RecordOf(int32_t chartId);
// Keeps record as the chart's high-score record. A record that differs from the one held is
// written at once ("score.ini", or "song-records.txt" for a player's chart), so a later crash
// cannot lose it; a failed write is retried by the save at exit. Error 9 for an id outside the
// table that is no player's chart.
void KeepRecord(int32_t chartId, const ScoreRecord& record);

// Reads "song-records.txt" from the data folder (none there: no records yet).
void LoadPlayerRecords();
// Writes "song-records.txt" (crash-safe), keeping every line it does not rewrite. False on
// failure, or when the file could not be read at the start.
bool SavePlayerRecords();
// The records file's text for the records and the lines read (tests, and SavePlayerRecords).
std::string PlayerRecordsText(const std::vector<std::string>& lines,
                              const std::map<std::string, ScoreRecord>& records,
                              const std::string& lineEnd);
// Reads the records file's text into records and lines.
void ParsePlayerRecords(const std::string& text, std::map<std::string, ScoreRecord>& records,
                        std::vector<std::string>& lines);

// Profile-file access to DataDir + "kest.ini".
std::string ReadIni(const std::string& section, const std::string& key,
                    const std::string& defaultValue);
bool WriteIni(const std::string& section, const std::string& key, const std::string& value);
// The value ReadIni would return for a file holding text.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key,
                     const std::string& defaultValue);

// Reads the bindings and the score table; writes defaults when the file lacks the marker.
void LoadSettings();
// Writes the marker and the six default bindings, then loads again (once).
void WriteDefaultSettings();
// Writes the bindings and the score table; called on the way out.
void SaveSettings();
// Saves both files when they were loaded, ignoring failures: the system is ending the session.
void SaveAtSessionEnd();
// Writes the score table to "score.ini" (crash-safe). False on failure.
bool SaveScoreTable();

// Serialises and parses the 960-byte table (a shorter input reads as zeros past its end).
std::string ScoreTableBytes();
void ParseScoreTable(const uint8_t* data, size_t size);

}  // namespace app
