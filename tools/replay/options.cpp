// options.cpp: the command line of kestrovan-replay and its input-script format.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "chart/chart.h"
#include "replay.h"

namespace replay {

namespace {

// A whole word as a decimal integer within lo..hi; nothing else is accepted.
bool ParseInt(const std::string& word, int64_t lo, int64_t hi, int64_t& value) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last && value >= lo && value <= hi;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// "FRAME:REST" with FRAME a frame number of at least 1.
bool SplitFrameValue(const std::string& word, int32_t& frame, std::string& rest) {
  size_t colon = word.find(':');
  int64_t f;
  if (colon == std::string::npos || !ParseInt(word.substr(0, colon), 1, INT32_MAX, f)) return false;
  frame = static_cast<int32_t>(f);
  rest = word.substr(colon + 1);
  return true;
}

// Reads one script line's words into a change; returns the complaint, empty when it is fine.
std::string ParseChange(const std::vector<std::string>& w, InputChange& change) {
  int64_t n;
  if (!ParseInt(w[0], 1, INT32_MAX, n)) return "the frame must be a number from 1";
  change.frame = static_cast<int32_t>(n);
  if (w.size() < 2) return "a frame needs 'key', 'button' or 'axis' after it";
  if (w.size() != 4) return "expected four words";
  const std::string& what = w[1];
  if (what == "key" || what == "button") {
    const bool key = what == "key";
    if (!ParseInt(w[2], 0, key ? 255 : 31, n))
      return key ? "a key code is a number from 0 to 255" : "a button is a number from 0 to 31";
    if (w[3] != "down" && w[3] != "up") return "the last word must be 'down' or 'up'";
    change.kind = key ? InputChange::kKey : InputChange::kButton;
    change.index = static_cast<int32_t>(n);
    change.value = w[3] == "down" ? 1 : 0;
    return "";
  }
  if (what == "axis") {
    if (w[2] != "x" && w[2] != "y") return "the axis is 'x' or 'y'";
    if (!ParseInt(w[3], -1000, 1000, n)) return "an axis value is a number from -1000 to 1000";
    change.kind = w[2] == "x" ? InputChange::kAxisX : InputChange::kAxisY;
    change.index = 0;
    change.value = static_cast<int32_t>(n);
    return "";
  }
  return "expected 'key', 'button' or 'axis' after the frame";
}

// Records a complaint; returns false for the caller to pass on.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, const std::string& name,
                 std::vector<InputChange>& changes, std::string& error) {
  changes.clear();
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::string body = line.substr(0, line.find('#'));
    std::vector<std::string> w = Words(body);
    if (w.empty()) continue;
    InputChange change{};
    std::string complaint = ParseChange(w, change);
    if (!complaint.empty()) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      error = name + ":" + std::to_string(lineNo) + ": " + complaint + ": \"" + line + "\"";
      return false;
    }
    changes.push_back(change);
  }
  std::stable_sort(changes.begin(), changes.end(),
                   [](const InputChange& a, const InputChange& b) { return a.frame < b.frame; });
  return true;
}

std::string FormatScript(const std::vector<InputChange>& changes) {
  std::string out;
  for (const InputChange& c : changes) {
    out += std::to_string(c.frame);
    switch (c.kind) {
      case InputChange::kKey:
      case InputChange::kButton:
        out += c.kind == InputChange::kKey ? " key " : " button ";
        out += std::to_string(c.index) + (c.value != 0 ? " down" : " up");
        break;
      case InputChange::kAxisX:
      case InputChange::kAxisY:
        out += c.kind == InputChange::kAxisX ? " axis x " : " axis y ";
        out += std::to_string(c.value);
        break;
    }
    out += '\n';
  }
  return out;
}

std::string UsageText() {
  return "usage: kestrovan-replay --from-title [common options]\n"
         "       kestrovan-replay --chart FILE --bpm B --notes N [--chart-id ID] [play options]\n"
         "       kestrovan-replay --builtin ID [play options]\n"
         "       kestrovan-replay --song FOLDER [--alt] [play options]\n"
         "common options: --input FILE, --max-frames N, --appdir DIR, --shot FRAME:FILE,\n"
         "                --clock-start MS, --stall FRAME:MS\n"
         "play options:   --autoplay [--print-input FILE] (instead of --input)\n";
}

namespace {

// The command line read one option at a time. A missing or bad value leaves its complaint, which
// names the option, in error.
class ArgReader {
 public:
  ArgReader(const std::vector<std::string>& args, std::string& error)
      : args_(args), error_(error) {}

  bool Done() const { return next_ >= args_.size(); }
  // The next option word.
  const std::string& Option() {
    option_ = args_[next_++];
    return option_;
  }
  // The option's value, or a complaint when it is missing.
  bool Value(std::string& v) {
    if (Done()) return Fail(error_, option_ + " needs a value");
    v = args_[next_++];
    return true;
  }
  // The option's value as a whole number within lo..hi.
  bool Number(int64_t lo, int64_t hi, int64_t& n) {
    std::string v;
    if (!Value(v)) return false;
    if (!ParseInt(v, lo, hi, n))
      return Fail(error_, option_ + " takes a number from " + std::to_string(lo) + " to " +
                              std::to_string(hi) + ", not \"" + v + "\"");
    return true;
  }

 private:
  const std::vector<std::string>& args_;
  std::string& error_;
  size_t next_ = 0;
  std::string option_;
};

// The options that choose what is played: a chart file, a built-in chart, a song folder, and
// how it is played. Empty when opt is none of them.
std::optional<bool> ParsePlayOption(const std::string& opt, ArgReader& in, Options& o,
                                    std::string& error) {
  int64_t n = 0;
  if (opt == "--from-title") {
    o.fromTitle = true;
  } else if (opt == "--chart") {
    if (!in.Value(o.chartFile)) return false;
    if (o.chartFile.empty()) return Fail(error, "--chart needs a file name");
  } else if (opt == "--bpm") {
    // A tempo of 0 or less would never let the play clock catch up.
    if (!in.Number(1, INT16_MAX, n)) return false;
    o.bpm = static_cast<int32_t>(n);
  } else if (opt == "--notes") {
    if (!in.Number(INT32_MIN, INT32_MAX, n)) return false;
    o.notes = static_cast<int32_t>(n);
    o.notesGiven = true;
  } else if (opt == "--chart-id") {
    if (!in.Number(INT16_MIN, INT16_MAX, n)) return false;
    o.chartId = static_cast<int16_t>(n);
  } else if (opt == "--builtin") {
    if (!in.Number(INT16_MIN, INT16_MAX, n)) return false;
    if (!chart::FindChart(static_cast<int32_t>(n)))
      return Fail(error, "there is no built-in chart " + std::to_string(n));
    o.builtin = static_cast<int16_t>(n);
  } else if (opt == "--song") {
    if (!in.Value(o.song)) return false;
    if (o.song.empty()) return Fail(error, "--song needs a song folder");
  } else if (opt == "--alt") {
    o.alt = true;
  } else if (opt == "--autoplay") {
    o.autoplay = true;
  } else if (opt == "--print-input") {
    if (!in.Value(o.printInput)) return false;
  } else {
    return std::nullopt;
  }
  return true;
}

// --shot FRAME:FILE and --stall FRAME:MS.
bool ParseFrameOption(const std::string& opt, ArgReader& in, Options& o, std::string& error) {
  std::string v;
  if (!in.Value(v)) return false;
  int32_t frame;
  std::string rest;
  if (!SplitFrameValue(v, frame, rest))
    return Fail(error, opt + " takes FRAME:" + (opt == "--shot" ? "FILE" : "MS") +
                           " with FRAME from 1, not \"" + v + "\"");
  if (opt == "--shot") {
    if (rest.empty()) return Fail(error, "--shot needs a file name after the colon");
    o.shots.emplace(frame, rest);
    return true;
  }
  int64_t n = 0;
  if (!ParseInt(rest, 0, UINT32_MAX, n))
    return Fail(error, "--stall takes milliseconds from 0 to 4294967295, not \"" + rest + "\"");
  o.stalls[frame] = static_cast<uint32_t>(n);
  return true;
}

// The options of every run: the input, its length, the program folder, shots, the clock. Empty
// when opt is none of them.
std::optional<bool> ParseRunOption(const std::string& opt, ArgReader& in, Options& o,
                                   std::string& error) {
  int64_t n = 0;
  if (opt == "--input") {
    if (!in.Value(o.inputFile)) return false;
  } else if (opt == "--max-frames") {
    if (!in.Number(0, INT32_MAX, n)) return false;
    o.maxFrames = n;
  } else if (opt == "--appdir") {
    if (!in.Value(o.appDir)) return false;
    if (o.appDir.empty()) return Fail(error, "--appdir needs a folder");
  } else if (opt == "--shot" || opt == "--stall") {
    return ParseFrameOption(opt, in, o, error);
  } else if (opt == "--clock-start") {
    // Any 32-bit value: unsigned, or negative as its two's complement.
    if (!in.Number(INT32_MIN, UINT32_MAX, n)) return false;
    o.clockStart = static_cast<uint32_t>(n);
  } else {
    return std::nullopt;
  }
  return true;
}

// The options that only make sense together: one mode, and what belongs to which.
bool CheckCombination(const Options& o, std::string& error) {
  const bool chartMode = !o.chartFile.empty();
  const int modes =
      (o.fromTitle ? 1 : 0) + (chartMode ? 1 : 0) + (o.builtin ? 1 : 0) + (o.song.empty() ? 0 : 1);
  if (modes != 1) return Fail(error, "choose one of --from-title, --chart, --builtin or --song");
  if (o.alt && o.song.empty()) return Fail(error, "--alt belongs to --song");
  if (chartMode && (o.bpm == 0 || !o.notesGiven))
    return Fail(error, "--chart needs --bpm and --notes");
  if (!chartMode && (o.bpm != 0 || o.notesGiven || o.chartId != 0))
    return Fail(error, "--bpm, --notes and --chart-id belong to --chart");
  if (o.autoplay && !o.PlayMode()) return Fail(error, "--autoplay needs a chart to play");
  if (o.autoplay && !o.inputFile.empty())
    return Fail(error, "--autoplay plays instead of --input; give one of them");
  if (!o.printInput.empty() && !o.autoplay) return Fail(error, "--print-input needs --autoplay");
  return true;
}

}  // namespace

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  o = Options{};
  ArgReader in(args, error);
  while (!in.Done()) {
    const std::string opt = in.Option();
    std::optional<bool> parsed = ParsePlayOption(opt, in, o, error);
    if (!parsed) parsed = ParseRunOption(opt, in, o, error);
    if (!parsed) return Fail(error, "unknown option \"" + opt + "\"");
    if (!*parsed) return false;
  }
  return CheckCombination(o, error);
}

}  // namespace replay
