// app.h: the application shell: the frame loop, start-up, the one exit, and the settings and
// score files, with the shell's shared state.
#pragma once

#include <cstdint>
#include <string>

#include "app/errors.h"

namespace app {

// One high-score record as stored in "score.ini" (30 bytes on disk).
struct ScoreRecord {
  int32_t BestScore;
  int32_t BestGreat;
  int32_t BestGood;
  int32_t BestBad;
  int32_t BestPoor;
  uint8_t Spare[4];
  uint8_t SpareText[4];
  int16_t ClearLamp;
};

constexpr int kScoreRecords = 32;
constexpr int kScoreRecordBytes = 30;
constexpr int kScoreFileBytes = kScoreRecords * kScoreRecordBytes;

// Default bindings: Z, X, left Shift, Space, joystick buttons 1 and 2.
constexpr int32_t kDefaultKeyConfig[6] = {44, 45, 42, 57, 1, 2};

extern std::string AppDir;       // program folder (pictures and sounds), ending in '/'
extern std::string DataDir;      // folder of the files the game writes, ending in '/'
extern std::string BaseCaption;  // "Kestrovan VANTREL"
extern int32_t KeyConfig[6];
extern ScoreRecord ScoreTable[kScoreRecords];
extern uint32_t FrameStartTime;
extern bool SettingsLoaded;   // LoadSettings completed: the exit may save the two files
extern bool ScoreFileUsable;  // false when "score.ini" exists but could not be read
extern bool StartUpDone;

// What the last ErrorExit was given (read by tools and tests after the process "ended").
struct ExitRecord {
  int32_t number = 0;
  std::string description;
  std::string procedure;
};
extern ExitRecord LastExit;

// Entry procedure: StartUp, then one frame after another until ErrorExit ends the process.
void Main();

// One frame of the loop (yield, count, KeyMain, CountMain, DrawMain, pace). Used by Main.
void RunFrame();

// Runs once before the first frame: single instance, folder, window, settings, devices,
// surfaces and sheets, sound device, catalogue.
void StartUp();

// Waits at least ms milliseconds, yielding to the window system all the while: it sleeps in
// short steps while more than the last millisecond is left and polls the clock through that.
void WaitMs(int32_t ms);

// Yields to the window system; a pending close request ends the program here.
void YieldToSystem();

// The frame budget in ms for the FrameCounter value after the dispatchers: 16 or 17.
int32_t FrameBudget(int32_t frameCounter);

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

// The report line appended to "error.txt" (without the CR LF).
std::string ErrorReportLine(const std::string& date, const std::string& time, int32_t number,
                            const std::string& description, const std::string& procedure);

// Restores process-start state in every room (for tests and tools).
void ResetAllState();

}  // namespace app
