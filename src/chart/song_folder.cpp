// song_folder.cpp: a player's song folders: song.ini read, every file it names checked, the
// charts parsed and put through the chart checks, and the songs folder scanned into the list's
// order. Nothing a folder holds can end the game: whatever is wrong becomes a reason.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "chart/chart.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace chart {

namespace {

constexpr size_t kMaxIniBytes = 1u << 20;
constexpr size_t kMaxChartBytes = 16u << 20;
constexpr size_t kBannerChars = 15;
constexpr size_t kTempoTextChars = 11;  // "BPM:" and the text fill the screen's 15 characters
constexpr size_t kMaxReasons = 100;
constexpr size_t kHeadBytes = 256;  // enough for a sound's or a picture's header

const char kSongIni[] = "song.ini";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A whole decimal number within lo..hi, blanks already trimmed; nothing else is one.
bool WholeNumber(const std::string& text, int lo, int hi, int& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last && value >= lo && value <= hi;
}

// The reasons of one folder, at most kMaxReasons; the rest are counted.
struct Reasons {
  std::vector<std::string>& list;
  size_t dropped = 0;
  void Add(const std::string& reason) {
    if (list.size() < kMaxReasons)
      list.push_back(reason);
    else
      ++dropped;
  }
  void Close() {
    if (dropped > 0) list.push_back("and " + std::to_string(dropped) + " more reasons");
  }
};

// The files of a song folder, found by their names as song.ini writes them.
class FolderFiles {
 public:
  explicit FolderFiles(const std::string& dir) : dir_(dir) {}
  bool List() { return platform::ListFolder(dir_, entries_); }
  // The path of a plain file called name (exactly, else in any letter case), or "" with why not.
  std::string Find(const std::string& name, std::string& why) const {
    if (name.empty()) return why = "names no file", "";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || name == ".")
      return why = Quoted(name) + " is not a plain file name in the song folder", "";
    const platform::FolderEntry* hit = nullptr;
    for (const platform::FolderEntry& e : entries_)
      if (e.name == name) hit = &e;
    if (hit == nullptr) {
      const std::string lower = Lower(name);
      for (const platform::FolderEntry& e : entries_)
        if (Lower(e.name) == lower) {
          hit = &e;
          break;
        }
    }
    if (hit == nullptr) return why = Quoted(name) + " is missing", "";
    if (hit->kind == platform::FolderEntry::kLink) return why = Quoted(name) + " is a link", "";
    if (hit->kind != platform::FolderEntry::kFile) return why = Quoted(name) + " is not a file", "";
    return dir_ + hit->name;
  }
  const std::vector<platform::FolderEntry>& Entries() const { return entries_; }
  // The name in the folder of a path Find gave.
  std::string NameOf(const std::string& path) const {
    return path.size() > dir_.size() ? path.substr(dir_.size()) : "";
  }

 private:
  std::string dir_;
  std::vector<platform::FolderEntry> entries_;
};

bool ReadPart(void* path, uint64_t offset, size_t size, std::vector<uint8_t>& bytes) {
  uint64_t total = 0;
  return platform::ReadFilePart(*static_cast<const std::string*>(path), offset, size, bytes, total);
}

// What is wrong with a sound file, from its header; "" when the game can play it.
std::string SoundProblem(const std::string& path) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!platform::ReadFilePart(path, 0, kHeadBytes, head, size)) return "cannot be read";
  std::string p = path;
  return formats::SoundHeaderProblem(head, size, ReadPart, &p);
}

// The values of one section, by key (letter case aside); the first of a key given twice counts.
class Section {
 public:
  bool present = false;
  void Add(const formats::IniEntry& e) {
    present = true;
    for (const formats::IniEntry& have : entries_)
      if (formats::SameIniName(have.key, e.key)) return;
    entries_.push_back(e);
  }
  const std::string* Get(const char* key) const {
    for (const formats::IniEntry& e : entries_)
      if (formats::SameIniName(e.key, key)) return &e.value;
    return nullptr;
  }

 private:
  std::vector<formats::IniEntry> entries_;
};

// Reads one chart's keys of a section into out; inherit (the [Song] chart) fills the keys the
// section leaves out.
void ReadChartKeys(const Section& s, const char* name, const PlayerChart* inherit, PlayerChart& out,
                   Reasons& r) {
  const std::string where = std::string("[") + name + "]";
  auto text = [&](const char* key, std::string PlayerChart::*field, size_t limit) {
    const std::string* v = s.Get(key);
    if (v == nullptr) {
      if (inherit != nullptr) out.*field = (*inherit).*field;
      return;
    }
    out.*field = FontText(*v);
    if ((out.*field).size() > limit) {
      r.Add(where + " " + key + " is " + std::to_string((out.*field).size()) +
            " characters long (at most " + std::to_string(limit) + ")");
    }
  };
  text("Title", &PlayerChart::title1, kBannerChars);
  text("Title2", &PlayerChart::title2, kBannerChars);
  text("Artist", &PlayerChart::artist1, kBannerChars);
  text("Artist2", &PlayerChart::artist2, kBannerChars);
  if (out.title1.empty()) r.Add(where + " has no Title");

  int value = 0;
  if (const std::string* v = s.Get("Level"); v == nullptr) {
    r.Add(where + " has no Level");
  } else if (!WholeNumber(*v, 1, 7, value)) {
    r.Add(where + " Level " + Quoted(*v) + " is not a whole number from 1 to 7");
  } else {
    out.level = static_cast<int16_t>(value);
  }
  if (const std::string* v = s.Get("Bpm"); v == nullptr) {
    if (inherit != nullptr)
      out.bpm = inherit->bpm;
    else
      r.Add(where + " has no Bpm");
  } else if (!WholeNumber(*v, 1, 32767, value)) {
    r.Add(where + " Bpm " + Quoted(*v) + " is not a whole number from 1 to 32767");
  } else {
    out.bpm = static_cast<int16_t>(value);
  }
  const std::string* tempo = s.Get("TempoText");
  if (tempo == nullptr && inherit != nullptr && s.Get("Bpm") == nullptr) {
    out.tempoText = inherit->tempoText;
  } else if (tempo != nullptr && !tempo->empty()) {
    out.tempoText = FontText(*tempo);
    if (out.tempoText.size() > kTempoTextChars)
      r.Add(where + " TempoText is " + std::to_string(out.tempoText.size()) +
            " characters long (at most " + std::to_string(kTempoTextChars) + ")");
  } else {
    out.tempoText = std::to_string(out.bpm);
  }
  if (const std::string* v = s.Get("Chart"); v == nullptr || v->empty()) {
    r.Add(where + " has no Chart");
  } else {
    out.file = *v;
  }
}

// Reads, parses and checks one chart of the song; sets its note total and its key.
void CheckPlayerChart(const FolderFiles& files, const std::vector<SoundPair>& sounds,
                      PlayerChart& c, Reasons& r) {
  const std::string where = "chart " + Quoted(c.file) + ": ";
  std::string why;
  const std::string path = files.Find(c.file, why);
  if (path.empty()) return r.Add("chart " + why);
  c.file = files.NameOf(path);
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
  if (!platform::ReadFilePart(path, 0, kMaxChartBytes + 1, bytes, size))
    return r.Add(where + "cannot be read");
  if (size > kMaxChartBytes) return r.Add(where + "is larger than 16 MiB");
  ChartData chart;
  const std::string fault = ChartFaultText(ParseChart(bytes, chart, kMaxMeasures));
  if (!fault.empty()) return r.Add(where + fault);
  c.notes = CountNotes(chart.events);
  c.key = formats::Sha256Hex(bytes);
  // The checks of a built-in chart with its table entry: the tempo and note total are the
  // chart's own, the sound list the folder's.
  const ChartEntry entry{0, "", c.file, c.bpm, c.notes, sounds};
  for (const std::string& problem : CheckChart(chart, c.bpm, &entry)) r.Add(where + problem);
}

// The [Sounds] lines, checked; every file named once is looked at once.
std::vector<SoundPair> ReadSounds(const std::vector<formats::IniEntry>& lines,
                                  const FolderFiles& files, Reasons& r) {
  std::map<int, SoundPair> bySlot;
  // A file name as written -> why it cannot be used ("" when it can) and its name on the disk.
  std::map<std::string, std::pair<std::string, std::string>> named;
  for (const formats::IniEntry& e : lines) {
    const std::string where = "[Sounds] line " + std::to_string(e.line) + ": ";
    int slot = 0;
    if (!WholeNumber(e.key, 0, kSlots - 1, slot)) {
      r.Add(where + "slot " + Quoted(e.key) + " is not a number from 0 to 255");
      continue;
    }
    if (bySlot.count(slot) != 0) {
      r.Add(where + "slot " + std::to_string(slot) + " is named twice");
      continue;
    }
    auto known = named.find(e.value);
    if (known == named.end()) {
      std::string why;
      const std::string path = files.Find(e.value, why);
      if (!path.empty()) {
        const std::string problem = SoundProblem(path);
        if (!problem.empty()) why = Quoted(e.value) + " " + problem;
      }
      known = named.emplace(e.value, std::pair{why, files.NameOf(path)}).first;
    }
    if (!known->second.first.empty()) {
      r.Add(where + "sound " + known->second.first);
      continue;
    }
    bySlot[slot] = SoundPair{static_cast<int16_t>(slot), known->second.second};
  }
  std::vector<SoundPair> sounds;
  for (auto& [slot, pair] : bySlot) sounds.push_back(std::move(pair));
  return sounds;
}

void CheckPicture(const std::string& name, const FolderFiles& files, PlayerSong& song, Reasons& r) {
  std::string why;
  const std::string path = files.Find(name, why);
  if (path.empty()) return r.Add("picture " + why);
  std::vector<uint8_t> head;
  uint64_t size = 0;
  int width = 0, height = 0;
  if (!platform::ReadFilePart(path, 0, kHeadBytes, head, size))
    return r.Add("picture " + Quoted(name) + " cannot be read");
  if (!formats::PictureSize(head, width, height))
    return r.Add("picture " + Quoted(name) + " is not a PNG or BMP picture");
  if (width != 120 || height != 160)
    return r.Add("picture " + Quoted(name) + " is " + std::to_string(width) + " x " +
                 std::to_string(height) + ", not 120 x 160");
  song.picture = path;
}

std::string WithSlash(const std::string& dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

std::string LastName(const std::string& dir) {
  std::string d = dir;
  while (!d.empty() && d.back() == '/') d.pop_back();
  size_t cut = d.find_last_of('/');
  return cut == std::string::npos ? d : d.substr(cut + 1);
}

void ReadInto(PlayerSong& song, const FolderFiles& files, Reasons& r) {
  std::string why;
  const std::string iniPath = files.Find(kSongIni, why);
  if (iniPath.empty())
    return r.Add(why == Quoted(kSongIni) + " is missing" ? "no song.ini" : "song.ini " + why);
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
  if (!platform::ReadFilePart(iniPath, 0, kMaxIniBytes + 1, bytes, size))
    return r.Add("song.ini cannot be read");
  if (size > kMaxIniBytes) return r.Add("song.ini is larger than 1 MiB");
  if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) return r.Add("song.ini is not text");

  Section songKeys, altKeys;
  std::vector<formats::IniEntry> soundLines;
  for (const formats::IniEntry& e : formats::ParseIni(std::string(bytes.begin(), bytes.end()))) {
    if (formats::SameIniName(e.section, "Song")) songKeys.Add(e);
    if (formats::SameIniName(e.section, "Alternative")) altKeys.Add(e);
    if (formats::SameIniName(e.section, "Sounds")) soundLines.push_back(e);
  }
  if (!songKeys.present) return r.Add("song.ini has no [Song] section");

  ReadChartKeys(songKeys, "Song", nullptr, song.normal, r);
  if (altKeys.present) {
    song.alt.emplace();
    ReadChartKeys(altKeys, "Alternative", &song.normal, *song.alt, r);
  }
  song.sounds = ReadSounds(soundLines, files, r);
  if (const std::string* picture = songKeys.Get("Picture"); picture != nullptr && !picture->empty())
    CheckPicture(*picture, files, song, r);
  // A chart is checked at its own tempo: without a usable one there is nothing to time it by.
  if (song.normal.bpm > 0 && !song.normal.file.empty())
    CheckPlayerChart(files, song.sounds, song.normal, r);
  if (song.alt && song.alt->bpm > 0 && !song.alt->file.empty())
    CheckPlayerChart(files, song.sounds, *song.alt, r);
}

// The list's order of two good songs: level, then title, then folder name.
bool ListedBefore(const PlayerSong& a, const PlayerSong& b) {
  if (a.normal.level != b.normal.level) return a.normal.level < b.normal.level;
  const std::string ta = Lower(a.normal.title1 + "\n" + a.normal.title2);
  const std::string tb = Lower(b.normal.title1 + "\n" + b.normal.title2);
  if (ta != tb) return ta < tb;
  return a.name < b.name;
}

}  // namespace

std::string FontText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // One '?' per character: a lead byte and its continuation bytes, when they are well-formed.
    size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (c >= 0xF5) length = 1;
    size_t n = 1;
    while (n < length && i + n < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
      ++n;
    i += n == length ? n : 1;
    out += '?';
  }
  return out;
}

namespace {

// A song folder the check refused before reading anything in it.
PlayerSong Refused(const std::string& dir, const std::string& reason) {
  PlayerSong song;
  song.dir = WithSlash(dir);
  song.name = LastName(dir);
  song.reasons.push_back(reason);
  return song;
}

// Reads a folder already listed in files.
PlayerSong ReadListedFolder(const std::string& dir, const FolderFiles& files) {
  PlayerSong song;
  song.dir = WithSlash(dir);
  song.name = LastName(dir);
  Reasons r{song.reasons};
  ReadInto(song, files, r);
  r.Close();
  return song;
}

// A folder's listing as one digest: every name with its kind, size and time of last writing.
std::string Fingerprint(std::vector<platform::FolderEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
              return a.name < b.name;
            });
  std::string listing;
  for (const platform::FolderEntry& e : entries)
    listing += e.name + '\0' + std::to_string(static_cast<int>(e.kind)) + ' ' +
               std::to_string(e.size) + ' ' + std::to_string(e.modified) + '\n';
  return formats::Sha256Hex(reinterpret_cast<const uint8_t*>(listing.data()), listing.size());
}

// The cache file's fields: tabs between them, and a tab, a line end or a backslash inside one
// written as \t, \n, \r or \\ (a file name may hold any of them).
std::string Escaped(const std::string& field) {
  std::string out;
  for (char c : field) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      fields.emplace_back();
    } else if (line[i] == '\\' && i + 1 < line.size()) {
      const char c = line[++i];
      fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

const char kCacheHeader[] = "# Kestrovan song cache 1";
constexpr size_t kChartFields = 10;

void PutChart(std::vector<std::string>& f, const PlayerChart& c) {
  for (const std::string* s : {&c.file, &c.title1, &c.title2, &c.artist1, &c.artist2, &c.tempoText})
    f.push_back(*s);
  f.push_back(std::to_string(c.level));
  f.push_back(std::to_string(c.bpm));
  f.push_back(std::to_string(c.notes));
  f.push_back(c.key);
}
bool GetChart(const std::vector<std::string>& f, size_t at, PlayerChart& c) {
  if (f.size() < at + kChartFields) return false;
  std::string* texts[] = {&c.file, &c.title1, &c.title2, &c.artist1, &c.artist2, &c.tempoText};
  for (size_t i = 0; i < 6; ++i) *texts[i] = f[at + i];
  int level = 0, bpm = 0, notes = 0;
  if (!WholeNumber(f[at + 6], 0, 7, level) || !WholeNumber(f[at + 7], 0, 32767, bpm) ||
      !WholeNumber(f[at + 8], 0, INT32_MAX, notes))
    return false;
  c.level = static_cast<int16_t>(level);
  c.bpm = static_cast<int16_t>(bpm);
  c.notes = notes;
  c.key = f[at + 9];
  return true;
}

}  // namespace

PlayerSong ReadSongFolder(const std::string& dir) {
  const std::string withSlash = WithSlash(dir);
  if (platform::KindOf(withSlash.substr(0, withSlash.size() - 1)) == platform::FolderEntry::kLink)
    return Refused(withSlash, "the folder is a symbolic link");
  FolderFiles files(withSlash);
  if (!files.List()) return Refused(withSlash, "the folder cannot be read");
  return ReadListedFolder(dir, files);
}

std::string SongCacheText(const SongCache& cache, const std::string& lineEnd) {
  std::string text = kCacheHeader + lineEnd;
  for (const auto& [name, entry] : cache.byFolder) {
    const PlayerSong& song = entry.song;
    std::vector<std::string> f = {name, entry.fingerprint};
    // The picture by its name in the folder, so a moved songs folder keeps its entries.
    f.push_back(song.picture.empty() ? "" : song.picture.substr(song.dir.size()));
    PutChart(f, song.normal);
    f.push_back(song.alt ? "alt" : "-");
    if (song.alt) PutChart(f, *song.alt);
    for (const std::string& reason : song.reasons) f.push_back(reason);
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) {
      if (i > 0) line += '\t';
      line += Escaped(f[i]);
    }
    text += line + lineEnd;
  }
  return text;
}

SongCache ParseSongCache(const std::string& text) {
  SongCache cache;
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Another version's cache, or none at all: every folder is read afresh.
    if (first && line != kCacheHeader) return SongCache{};
    if (first) {
      first = false;
      continue;
    }
    const std::vector<std::string> f = Fields(line);
    SongCache::Entry entry;
    if (f.size() < 3 + kChartFields + 1) continue;
    entry.fingerprint = f[1];
    PlayerSong& song = entry.song;
    song.name = f[0];
    song.picture = f[2];
    size_t next = 3 + kChartFields;
    if (!GetChart(f, 3, song.normal)) continue;
    if (f[next] == "alt") {
      song.alt.emplace();
      if (!GetChart(f, next + 1, *song.alt)) continue;
      next += kChartFields;
    }
    song.reasons.assign(f.begin() + static_cast<std::ptrdiff_t>(next + 1), f.end());
    cache.byFolder[f[0]] = std::move(entry);
  }
  return cache;
}

SongScan ScanSongs(const std::string& songsDir, const SongCache* last, SongCache* now) {
  SongScan scan;
  std::vector<platform::FolderEntry> entries;
  const std::string base = WithSlash(songsDir);
  if (!platform::ListFolder(base, entries)) return scan;
  std::sort(entries.begin(), entries.end(),
            [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
              return a.name < b.name;
            });
  for (const platform::FolderEntry& e : entries) {
    if (e.name.empty() || e.name[0] == '.') continue;
    if (e.kind == platform::FolderEntry::kFile || e.kind == platform::FolderEntry::kOther) continue;
    PlayerSong song;
    const std::string dir = base + e.name + "/";
    FolderFiles files(dir);
    if (e.kind == platform::FolderEntry::kLink) {
      song = Refused(dir, "the folder is a symbolic link");
    } else if (!files.List()) {
      song = Refused(dir, "the folder cannot be read");
    } else {
      const std::string fingerprint = Fingerprint(files.Entries());
      const SongCache::Entry* known = nullptr;
      if (last != nullptr) {
        auto it = last->byFolder.find(e.name);
        if (it != last->byFolder.end() && it->second.fingerprint == fingerprint)
          known = &it->second;
      }
      if (known != nullptr) {
        song = known->song;
        song.dir = dir;
        if (!song.picture.empty()) song.picture = dir + song.picture;
      } else {
        song = ReadListedFolder(dir, files);
      }
      if (now != nullptr) {
        SongCache::Entry& entry = now->byFolder[e.name];
        entry.fingerprint = fingerprint;
        entry.song = song;
        entry.song.sounds.clear();
      }
    }
    if (!song.reasons.empty()) {
      scan.bad.push_back(std::move(song));
    } else if (scan.good.size() >= kMaxPlayerSongs) {
      song.reasons.push_back("the song list is full (" + std::to_string(kMaxPlayerSongs) +
                             " songs)");
      scan.bad.push_back(std::move(song));
    } else {
      // The list needs only what it shows and what a play finds again: the sounds are read
      // once more when the song is played.
      song.sounds.clear();
      song.sounds.shrink_to_fit();
      scan.good.push_back(std::move(song));
    }
  }
  std::stable_sort(scan.good.begin(), scan.good.end(), ListedBefore);
  return scan;
}

}  // namespace chart
