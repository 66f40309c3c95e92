// store.h: the settings and score store: the key bindings in "kest.ini" (profile format) and
// the high-score table in "score.ini", with their load and save paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  // 0 never played, 1 played, 2 cleared (gauge 80 or more), 3 no BAD or POOR, 4 all GREAT
  int16_t ClearLamp;
};

constexpr int kScoreRecords = 32;
constexpr int kScoreRecordBytes = 30;
constexpr int kScoreFileBytes = kScoreRecords * kScoreRecordBytes;

// Default bindings: Z, X, left Shift, Space, joystick buttons 1 and 2.
constexpr int32_t kDefaultKeyConfig[6] = {44, 45, 42, 57, 1, 2};

// Lane bindings: scan codes of lane 1, lane 2, lane 3 down and up, then the joystick buttons
// of lanes 1 and 2.
extern int32_t KeyConfig[6];
extern ScoreRecord ScoreTable[kScoreRecords];  // indexed by chart id
extern bool SettingsLoaded;   // LoadSettings completed: the exit may save the two files
extern bool ScoreFileUsable;  // false when "score.ini" exists but could not be read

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
