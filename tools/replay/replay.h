// replay.h: kestrovan-replay runs the game's own frame code on the headless backend from an
// input script (or the autoplayer) and prints what happened, frame by frame.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace replay {

// One change of the input state, applied before KeyMain of its frame.
struct InputChange {
  enum Kind { kKey, kButton, kAxisX, kAxisY };
  int32_t frame;
  Kind kind;
  int32_t index;  // scan code (kKey) or button number (kButton); unused for the axes
  int32_t value;  // 1 down / 0 up for keys and buttons, -1000..1000 for the axes
};

// Parses an input script. Changes come back sorted by frame, in file order within a frame.
// False with a message naming the line when a line is not understood.
bool ParseScript(const std::string& text, const std::string& name,
                 std::vector<InputChange>& changes, std::string& error);

// Writes changes back in the script format, one line each.
std::string FormatScript(const std::vector<InputChange>& changes);

struct Options {
  bool fromTitle = false;
  // Play mode: a chart file with its tempo and note total, or a built-in chart.
  std::string chartFile;
  int32_t bpm = 0;
  int32_t notes = 0;
  bool notesGiven = false;
  int16_t chartId = 0;
  std::optional<int16_t> builtin;
  std::string song;  // a player's song folder
  bool alt = false;  // its alternative chart
  bool autoplay = false;
  std::string printInput;

  std::string inputFile;
  int64_t maxFrames = -1;  // -1: no limit
  std::string appDir;      // empty: a fresh temporary folder
  std::multimap<int32_t, std::string> shots;
  uint32_t clockStart = 0;
  std::map<int32_t, uint32_t> stalls;

  bool PlayMode() const { return !chartFile.empty() || builtin.has_value() || !song.empty(); }
};

// Parses the command-line words after the program name. False with a message on misuse.
bool ParseArgs(const std::vector<std::string>& args, Options& options, std::string& error);

// The one-paragraph usage text printed with a usage error.
std::string UsageText();

// Runs the tool: the trace goes to out, complaints to err. Returns the exit status: 0 for a run
// that ended normally, 1 for an error exit of the game, 2 for a misuse of the tool.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace replay
