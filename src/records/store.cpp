// store.cpp: the settings file "kest.ini" (profile format) and the score file "score.ini"
// (32 binary records), both replaced crash-safely when written.
#include "records/store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "platform/platform.h"

namespace app {

// Holds the key bindings and score records in one global store and moves them between memory and
// three files in the data folder. LoadSettings checks a marker, reads the bindings and then the
// score table; when that fails it writes the defaults and loads once more. RecordOf and KeepRecord
// send a chart either to the fixed table or, by its key, to the map of player records, and a
// changed record is written at once. Loading has to come before saving, because it sets the flags
// that let a save replace a score file.
Store store;

namespace {

// Whether this load already wrote the defaults once (the retry is bounded to one).
bool gDefaultsWritten = false;

std::string IniPath() { return platform::folders.DataDir + "kest.ini"; }
std::string ScorePath() { return platform::folders.DataDir + "score.ini"; }

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A line ends at LF, and one CR before it is dropped, so both line endings read alike. A last line
// without LF still counts, but nothing is added after a final LF: "a\r\nb\n" gives two lines, and
// rewriting a file does not make it grow.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : bytes) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  if (!current.empty()) {
    if (current.back() == '\r') current.pop_back();
    lines.push_back(current);
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path, bool& ok) {
  std::vector<uint8_t> bytes;
  ok = platform::ReadFile(path, bytes);
  if (!ok) return {};
  return SplitLines(std::string(bytes.begin(), bytes.end()));
}

// "[name]" -> name, or false when the line is no section header.
bool SectionName(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // Text after the first closing bracket is ignored, so "[Main] x" still names Main.
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits at the first '=' only, so a value may contain more of them: "a=b=c" gives key a and value
// "b=c".
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// A binding as a number: decimal text, fractions rounded half to even; error 5 otherwise.
int32_t BindingValue(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) base::Raise(base::kInvalidArgument, "Binding is not a number");
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so the end must be the terminator: "12x" is
  // refused. A number too large for a double comes back infinite and is refused as well.
  double value = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(value))
    base::Raise(base::kInvalidArgument, "Binding is not a number: " + t);
  return base::ToInt32(value);
}

// The table is cleared first, so a failure further down leaves empty records and not those of an
// earlier load.
void ReadScoreFile() {
  for (auto& r : store.ScoreTable) r = ScoreRecord{};
  std::string path = ScorePath();
  if (!platform::FileExists(path)) {
    // A missing score file is created empty, as a fresh start.
    if (!platform::WriteFileAtomic(path, {}))
      base::Raise(base::kFileNotFound, "Cannot create " + path);
    // Reached only once the empty file exists; if creating it fails, the flag keeps its former
    // value.
    store.ScoreFileUsable = true;
    return;
  }
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, bytes)) {
    // Never overwrite a score file this run could not read.
    store.ScoreFileUsable = false;
    base::Raise(base::kFileNotFound, "Cannot read " + path);
  }
  store.ScoreFileUsable = true;
  ParseScoreTable(bytes.data(), bytes.size());
}

}  // namespace

// Reads the whole file again on each call. When no bytes come in, the empty text has no match and
// the default is returned.
std::string ReadIni(const std::string& section, const std::string& key,
                    const std::string& defaultValue) {
  std::vector<uint8_t> bytes;
  platform::ReadFile(IniPath(), bytes);
  return IniValue(std::string(bytes.begin(), bytes.end()), section, key, defaultValue);
}

std::string IniValue(const std::string& text, const std::string& section, const std::string& key,
                     const std::string& defaultValue) {
  std::vector<std::string> lines = SplitLines(text);
  std::string result = defaultValue;
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string name, k, v;
    if (SectionName(line, name)) {
      // A section name that occurs twice is searched in both places, and the first matching key
      // wins.
      inSection = SameName(name, section);
    } else if (inSection && KeyValue(line, k, v) && SameName(k, key)) {
      // One pair of quotes is removed, so the marker reads the same whether SaveSettings wrote it
      // with quotes or WriteDefaultSettings without. The size check keeps a lone quote from
      // counting as both ends.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      result = v;
      break;
    }
  }
  // At most 127 characters come back, and nothing from the first NUL on.
  if (result.size() > 127) result.resize(127);
  // The default passes through the same two cuts as a value from the file.
  size_t nul = result.find('\0');
  if (nul != std::string::npos) result.resize(nul);
  return result;
}

// Changes one entry by rewriting the whole file: the matching line is replaced, or a new one is
// inserted, and all other lines keep their text and order. A missing file starts from no lines and
// is created.
bool WriteIni(const std::string& section, const std::string& key, const std::string& value) {
  bool ok;
  std::vector<std::string> lines = ReadLines(IniPath(), ok);
  if (!ok && platform::FileExists(IniPath())) return false;  // never replace what we cannot read
  std::string entry = key + "=" + value;
  int sectionLine = -1;
  int insertAt = -1;
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name, k, v;
    if (SectionName(lines[i], name)) {
      // Only the first section of this name is searched. A key inserted there stands before any
      // later section of the same name, so IniValue finds it first.
      if (sectionLine >= 0) break;
      if (SameName(name, section)) {
        sectionLine = static_cast<int>(i);
        insertAt = static_cast<int>(i) + 1;
      }
    } else if (sectionLine >= 0) {
      if (KeyValue(lines[i], k, v) && SameName(k, key)) {
        lines[i] = entry;
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        insertAt = static_cast<int>(i) + 1;
      }
    }
  }
  if (!done) {
    if (sectionLine < 0) {
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + insertAt, entry);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + platform::TextLineEnd();
  return platform::WriteFileAtomic(IniPath(), std::vector<uint8_t>(text.begin(), text.end()));
}

// Short data is padded with zeros, so records beyond its end read as zero; bytes past the table
// are ignored here and kept by SaveScoreTable.
void ParseScoreTable(const uint8_t* data, size_t size) {
  uint8_t raw[kScoreFileBytes] = {};
  if (size > 0) std::memcpy(raw, data, std::min<size_t>(size, kScoreFileBytes));
  for (int n = 0; n < kScoreRecords; ++n) {
    const uint8_t* r = raw + n * kScoreRecordBytes;
    auto i32 = [&](int at) {
      // The lowest byte comes first whatever the machine's own order: 10 27 00 00 in hexadecimal
      // is 0x2710, or 10000. The top byte is shifted as unsigned to stay clear of the sign bit.
      return static_cast<int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) |
                                  (static_cast<uint32_t>(r[at + 3]) << 24));
    };
    ScoreRecord& rec = store.ScoreTable[n];
    rec.BestScore = i32(0);
    rec.BestGreat = i32(4);
    rec.BestGood = i32(8);
    rec.BestBad = i32(12);
    rec.BestPoor = i32(16);
    // The spare bytes are carried along unchanged, so a save writes back what the load found.
    std::memcpy(rec.Spare, r + 20, 4);
    std::memcpy(rec.SpareText, r + 24, 4);
    rec.ClearLamp = static_cast<int16_t>(r[28] | (r[29] << 8));
  }
}

// The counterpart of ParseScoreTable; both must keep the same field order. A record takes 5 x 4 +
// 4 + 4 + 2 = 30 bytes, with the lamp at offset 28.
std::string ScoreTableBytes() {
  std::string out;
  out.reserve(kScoreFileBytes);
  auto put32 = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  };
  for (const ScoreRecord& rec : store.ScoreTable) {
    put32(rec.BestScore);
    put32(rec.BestGreat);
    put32(rec.BestGood);
    put32(rec.BestBad);
    put32(rec.BestPoor);
    out.append(reinterpret_cast<const char*>(rec.Spare), 4);
    out.append(reinterpret_cast<const char*>(rec.SpareText), 4);
    out += static_cast<char>(rec.ClearLamp & 0xFF);
    out += static_cast<char>((rec.ClearLamp >> 8) & 0xFF);
  }
  return out;
}

// A missing or different marker counts as no settings at all and leads straight to the defaults. A
// single missing binding is no failure: it takes the default of its slot.
void LoadSettings() {
  try {
    if (ReadIni("Main", "Key", "") != "KESTROVAN") {
      WriteDefaultSettings();
      return;
    }
    // Gathered aside and copied only when every slot has passed, so one bad value cannot leave
    // KeyConfig half replaced.
    int32_t bindings[kBindingSlots];
    for (int i = 0; i < kBindingSlots; ++i) {
      bindings[i] = BindingValue(
          ReadIni("KeyConfig", std::to_string(i), std::to_string(kDefaultKeyConfig[i])));
      // A binding outside its array counts as unreadable: all six go back to the defaults.
      int32_t limit = IsButtonSlot(i) ? 31 : 255;
      if (bindings[i] < 0 || bindings[i] > limit)
        base::Raise(base::kInvalidArgument, "Binding " + std::to_string(i) + " out of range");
    }
    std::copy(bindings, bindings + kBindingSlots, store.KeyConfig);
    ReadScoreFile();
    store.SettingsLoaded = true;
  } catch (const base::RuntimeError&) {
    WriteDefaultSettings();
  }
}

// Calls LoadSettings, which calls back here if it fails again. The flag sends that second call
// into the branch below, which does not load the settings again, so the recursion ends there.
void WriteDefaultSettings() {
  if (gDefaultsWritten) {
    // The defaults were written once and loading still fails (a folder we cannot write, a
    // score file we cannot read): run with the default bindings, keep whatever scores could be
    // read, and let the save at exit try again.
    std::copy(kDefaultKeyConfig, kDefaultKeyConfig + kBindingSlots, store.KeyConfig);
    try {
      ReadScoreFile();
    } catch (const base::RuntimeError&) {
      for (auto& r : store.ScoreTable) r = ScoreRecord{};
    }
    store.SettingsLoaded = true;
    // Cleared so that a later load gets its own attempt at writing the defaults.
    gDefaultsWritten = false;
    return;
  }
  gDefaultsWritten = true;
  // The results of these writes are not checked: if the marker did not reach the file, the reload
  // below fails to find it and comes back here.
  WriteIni("Main", "Key", "KESTROVAN");
  for (int i = 0; i < kBindingSlots; ++i)
    WriteIni("KeyConfig", std::to_string(i), std::to_string(kDefaultKeyConfig[i]));
  LoadSettings();
  gDefaultsWritten = false;
}

// The reference points into the store, or to a shared zero record for a player's chart without an
// entry. Copy the record before calling KeepRecord: a successful save rebuilds the player map, and
// references into it then dangle. A chart without a key must have an id within the table, which
// CheckIndex enforces.
const ScoreRecord& RecordOf(int32_t chartId) {
  if (const std::string* key = chart::PlayerChartKey(chartId)) {
    static const ScoreRecord kNeverPlayed{};
    auto it = store.PlayerRecords.find(*key);
    return it == store.PlayerRecords.end() ? kNeverPlayed : it->second;
  }
  return store.ScoreTable[base::CheckIndex(chartId, 0, kScoreRecords - 1)];
}

void KeepRecord(int32_t chartId, const ScoreRecord& record) {
  if (const std::string* key = chart::PlayerChartKey(chartId)) {
    // A chart with an empty key gets no record, and an unchanged record costs no write.
    if (key->empty() || RecordOf(chartId) == record) return;
    store.PlayerRecords[*key] = record;
    // A failed save leaves the record in memory and marked, and SaveSettings tries again.
    store.PlayerRecordsUnsaved = !SavePlayerRecords();
    return;
  }
  ScoreRecord& held = store.ScoreTable[base::CheckIndex(chartId, 0, kScoreRecords - 1)];
  if (held == record) return;
  held = record;
  SaveScoreTable();
}

namespace {

std::string PlayerRecordsPath() { return platform::folders.DataDir + "song-records.txt"; }

// A record line: the key (64 hexadecimal digits) and six whole numbers. False for any other line.
bool RecordLine(const std::string& line, std::string& key, ScoreRecord& record) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t begin = line.find_first_not_of(" \t", at);
    if (begin == std::string::npos) break;
    size_t end = line.find_first_of(" \t", begin);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(begin, end - begin));
    at = end;
  }
  // The key, five counts and the lamp make seven words. Comments and damaged lines fail here or
  // below, but PlayerRecordsText still copies them back as they stand.
  if (words.size() != 7 || words[0].size() != 64) return false;
  key = words[0];
  for (char& c : key) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Lower case makes keys that differ only in case the same entry.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  int64_t v[6];
  for (int i = 0; i < 6; ++i) {
    char* end = nullptr;
    const char* text = words[static_cast<size_t>(i) + 1].c_str();
    v[i] = std::strtoll(text, &end, 10);
    // The sixth number, the lamp, must fit 16 bits, the others 32: a lamp of 40000 refuses the
    // line. strtoll returns its 64-bit limit on overflow, which fails the same range check.
    const int64_t lo = i == 5 ? INT16_MIN : INT32_MIN, hi = i == 5 ? INT16_MAX : INT32_MAX;
    if (end == text || *end != '\0' || v[i] < lo || v[i] > hi) return false;
  }
  record = ScoreRecord{};
  record.BestScore = static_cast<int32_t>(v[0]);
  record.BestGreat = static_cast<int32_t>(v[1]);
  record.BestGood = static_cast<int32_t>(v[2]);
  record.BestBad = static_cast<int32_t>(v[3]);
  record.BestPoor = static_cast<int32_t>(v[4]);
  record.ClearLamp = static_cast<int16_t>(v[5]);
  return true;
}

// The order must match what RecordLine reads. The spare fields have no place in the line and
// return to their defaults on reading.
std::string FormatRecord(const std::string& key, const ScoreRecord& r) {
  return key + " " + std::to_string(r.BestScore) + " " + std::to_string(r.BestGreat) + " " +
         std::to_string(r.BestGood) + " " + std::to_string(r.BestBad) + " " +
         std::to_string(r.BestPoor) + " " + std::to_string(r.ClearLamp);
}

}  // namespace

void ParsePlayerRecords(const std::string& text, std::map<std::string, ScoreRecord>& records,
                        std::vector<std::string>& lines) {
  records.clear();
  lines = SplitLines(text);
  for (const std::string& line : lines) {
    std::string key;
    ScoreRecord record;
    // Of a key written twice the first line counts.
    if (RecordLine(line, key, record)) records.emplace(key, record);
  }
}

// Updates known records where they stand, copies other lines as they are and appends new records
// in key order. With the lines comment, A, A again and the records A and B, the result is comment,
// new A, the second A untouched, then B.
std::string PlayerRecordsText(const std::vector<std::string>& lines,
                              const std::map<std::string, ScoreRecord>& records,
                              const std::string& lineEnd) {
  std::string text;
  std::map<std::string, bool> written;
  if (lines.empty() && !records.empty())
    text +=
        "# Kestrovan: records of the player's songs (chart SHA-256, score, GREAT, GOOD, BAD, "
        "POOR, lamp)" +
        lineEnd;
  for (const std::string& line : lines) {
    std::string key;
    ScoreRecord old;
    // Only the first line of a key is updated, the same one ParsePlayerRecords takes. A key
    // without a record in the map keeps its line.
    auto it = RecordLine(line, key, old) && !written[key] ? records.find(key) : records.end();
    if (it != records.end()) {
      written[key] = true;
      text += FormatRecord(key, it->second) + lineEnd;
    } else {
      text += line + lineEnd;
    }
  }
  for (const auto& [key, record] : records)
    if (!written[key]) text += FormatRecord(key, record) + lineEnd;
  return text;
}

// A missing file counts as usable and gives no records, so the first save can create it.
void LoadPlayerRecords() {
  store.PlayerRecords.clear();
  store.PlayerRecordLines.clear();
  store.PlayerRecordsUnsaved = false;
  const std::string path = PlayerRecordsPath();
  std::vector<uint8_t> bytes;
  // A file that is there but cannot be read is never replaced in this run.
  store.PlayerRecordsUsable = !platform::FileExists(path) || platform::ReadFile(path, bytes);
  ParsePlayerRecords(std::string(bytes.begin(), bytes.end()), store.PlayerRecords,
                     store.PlayerRecordLines);
}

// After a successful write the map and lines are rebuilt from the text, so a key must have the
// form RecordLine accepts or its record drops out of memory here.
bool SavePlayerRecords() {
  if (!store.PlayerRecordsUsable) return false;
  const std::string text =
      PlayerRecordsText(store.PlayerRecordLines, store.PlayerRecords, platform::TextLineEnd());
  if (!platform::WriteFileAtomic(PlayerRecordsPath(),
                                 std::vector<uint8_t>(text.begin(), text.end())))
    return false;
  // What the file holds now is what a later save keeps.
  ParsePlayerRecords(text, store.PlayerRecords, store.PlayerRecordLines);
  return true;
}

bool SaveScoreTable() {
  if (!store.ScoreFileUsable) return false;
  std::string path = ScorePath();
  std::string table = ScoreTableBytes();
  std::vector<uint8_t> bytes(table.begin(), table.end());
  std::vector<uint8_t> old;
  // The old file is read first because the write replaces it whole. With 32 records of 30 bytes
  // the table is 960 bytes, so a file of 1000 keeps its last 40. If the old file cannot be read,
  // nothing is written.
  if (platform::FileExists(path)) {
    if (!platform::ReadFile(path, old)) return false;
    // A longer file keeps the bytes beyond the table.
    if (old.size() > bytes.size())
      bytes.insert(bytes.end(), old.begin() + kScoreFileBytes, old.end());
  }
  return platform::WriteFileAtomic(path, bytes);
}

void SaveSettings() {
  WriteIni("Main", "Key", "\"KESTROVAN\"");
  for (int i = 0; i < kBindingSlots; ++i)
    WriteIni("KeyConfig", std::to_string(i), std::to_string(store.KeyConfig[i]));
  SaveScoreTable();
  // KeepRecord has already written player records as they changed, so only a save that failed is
  // repeated here, while the score table is written each time.
  if (store.PlayerRecordsUnsaved) store.PlayerRecordsUnsaved = !SavePlayerRecords();
}

// What the close path saves, for a session end that may stop the process before the next frame.
void SaveAtSessionEnd() {
  // Until loading has finished, the store does not hold the player's bindings, and saving would
  // write whatever stands there over them.
  if (!store.SettingsLoaded) return;
  try {
    SaveSettings();
  } catch (const std::exception&) {
  }
}

}  // namespace app
