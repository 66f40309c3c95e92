// sound_lists.cpp: which WAV file sits in which sound slot, for every built-in chart.
//
// Each list is written as a song's palette: drums by name, pitched instruments as a range of
// the song's scale ("lead:c4-f5" is every scale note from C4 to F5, one file each, named like
// "lead_as4.wav"). A token with '*n' takes n slots (independent voices of one file). When the
// palette is smaller than the list, the instruments marked '+' get extra voices, note by note,
// until the count is reached. A note beyond the scale is named as its file ("harp_cs4"). '|'
// separates groups; unused slots fall between groups so the list starts on its lowest slot and
// ends on its highest.
#include <optional>
#include <sstream>

#include "chart/chart.h"

namespace chart {

namespace {

struct PaletteList {
  int count;
  int lowest;
  int highest;
  const char* scale;    // "<tonic> major|minor"
  const char* palette;  // groups of tokens
};

// A song's lists, keyed by its folder: the normal chart's, and the alternative chart's where it
// has sounds of its own (the other alternatives play the normal chart's list).
struct SongLists {
  const char* folder;
  PaletteList normal;
  std::optional<PaletteList> alt{};
};

constexpr SongLists kLists[] = {
    {"lantern",
     {128, 2, 144, "f major",
      "kick*3 snare*3 +hat ohat crash rim shaker | bass:f2-f3 | ep:a3-d5 ep_cs4 | "
      "flute:c4-a5 | glock:c5-c6"}},
    {"copper",
     {91, 1, 91, "e minor",
      "kick*3 snare*3 snareg +hat ohat crash tomh toml ride | bass:e1-e2 | stab:e3-g4 | "
      "square:e4-g5"}},
    {"tidepool",
     {132, 1, 140, "d major",
      "kick +hat shaker crash snare*3 | sub:d2-d3 | pad:a3-d5 | marimba:d4-a5 | bells:a4-d6"}},
    {"orchard",
     {130, 1, 131, "a minor",
      "kick*3 snare*3 +hat ohat crash ride tomh tomm toml | bass:a1-a2 | power:a2-e4 | "
      "brass:a3-e5"}},
    {"ferry",
     {167, 1, 167, "c minor",
      "kick*3 snare*3 +hat ohat clap crash tomh toml | bass:c2-c3 | pad:g3-c5 | saw:c4-g5 | "
      "sparkle:c5-c6"}},
    {"comet",
     {86, 1, 88, "g major",
      "kick*3 snare*3 +hat noise crash | bass:g1-g2 | square:b3-d5 | triangle:g4-d6"}},
    {"velvet",
     {252, 1, 254, "as minor",
      "kick*3 snare*3 ghost +hat ohat crash clap tomh toml cowbell conga | bass:as1-f3 | "
      "clav:f3-as4 | brass:as3-f5 | strings:f3-f4"}},
    {"cathedral",
     {32, 1, 49, "d minor",
      "kick snare hat crash | pedal:a1-g2 | organ:a3-g4 organ_cs4 | harp_cs4 harp:d4-d5 | "
      "bells:d5-g5"},
     PaletteList{
         30, 1, 46, "d minor",
         "kick snare hat crash | pedal:a1-g2 | organ:a3-g4 organ_cs4 | harp_cs4 harp:d4-d5 | "
         "bells:d5-e5"}},
    {"kite",
     {250, 1, 250, "e major",
      "kick*3 congah congal bongo +shaker tamb clap crash | bass:e2-e3 | accordion:b3-e5 | "
      "whistle:e5-b6 | mandolin:e4-e5"},
     PaletteList{42, 20, 208, "e major",
                 "kickeve congaeve shakereve crasheve | basseve:e2-b2 | accoeve:b3-b4 | "
                 "+whistleeve:e5-e6 | harpeve:e4-e5"}},
    {"rust",
     {83, 1, 89, "fs minor",
      "kick*3 snare*3 +hat ohat clap crash noise anvil grind | bass:fs1-fs2 | stab:cs3-fs4 | "
      "lead:fs4-cs6"}},
    {"starling",
     {46, 1, 53, "a major",
      "kick*3 clap*3 +hat ohat crash | bass:a1-a2 | pad:e3-a4 | pluck:a4-e6"}},
    {"moth",
     {203, 1, 254, "ds major",
      "kick*3 snare*3 ride +hat ohat crash rim | bass:ds2-as3 bass_e2 bass_fs2 bass_a2 bass_b2 | "
      "piano:as3-ds5 | trumpet:ds4-as5 trumpet_fs4 trumpet_cs5 trumpet_fs5"}},
    {"aurora",
     {176, 2, 180, "b minor",
      "kick*3 snare*3 +hat ohat crash tom clap impact | bass:b1-b2 | pad:fs3-b4 | bell:b4-fs6 | "
      "shimmer:fs5-fs6"}},
    {"lighthouse",
     {253, 1, 255, "cs minor",
      "kick*3 snare*3 tomh tomm toml crash +hat taiko | bass:cs2-cs3 | choir:gs3-cs5 | "
      "strings:cs3-cs5 | bell:cs5-gs6"}},
};

const char* kNoteNames[12] = {"c", "cs", "d", "ds", "e", "f", "fs", "g", "gs", "a", "as", "b"};

int PitchClass(const std::string& name) {
  for (int pc = 0; pc < 12; ++pc)
    if (name == kNoteNames[pc]) return pc;
  return -1;
}

// "as3" -> 58; -1 when not a note.
int ParseNote(const std::string& text) {
  if (text.size() < 2) return -1;
  int octave = text.back() - '0';
  int pc = PitchClass(text.substr(0, text.size() - 1));
  if (pc < 0 || octave < 0 || octave > 9) return -1;
  return (octave + 1) * 12 + pc;
}

std::string NoteFileName(const std::string& inst, int midi) {
  return inst + "_" + kNoteNames[midi % 12] + std::to_string(midi / 12 - 1) + ".wav";
}

struct Token {
  std::vector<std::string> files;  // one per distinct file, in order
  int copies = 1;
  bool fill = false;
};

std::vector<std::vector<Token>> ParsePalette(const PaletteList& shape) {
  std::istringstream scaleText(shape.scale);
  std::string tonicName, modeName;
  scaleText >> tonicName >> modeName;
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  const int* steps = modeName == "major" ? kMajor : kMinor;
  int tonic = PitchClass(tonicName);
  bool inScale[12] = {};
  for (int i = 0; i < 7; ++i) inScale[(tonic + steps[i]) % 12] = true;

  std::vector<std::vector<Token>> groups(1);
  std::istringstream in(shape.palette);
  std::string word;
  while (in >> word) {
    if (word == "|") {
      groups.emplace_back();
      continue;
    }
    Token token;
    if (word[0] == '+') {
      token.fill = true;
      word = word.substr(1);
    }
    size_t star = word.find('*');
    if (star != std::string::npos) {
      token.copies = std::stoi(word.substr(star + 1));
      word = word.substr(0, star);
    }
    size_t colon = word.find(':');
    if (colon == std::string::npos) {
      token.files.push_back(word + ".wav");
    } else {
      std::string inst = word.substr(0, colon);
      std::string range = word.substr(colon + 1);
      size_t dash = range.find('-');
      int lo = ParseNote(range.substr(0, dash));
      int hi = ParseNote(range.substr(dash + 1));
      for (int m = lo; m <= hi; ++m)
        if (inScale[m % 12]) token.files.push_back(NoteFileName(inst, m));
    }
    groups.back().push_back(token);
  }
  return groups;
}

std::vector<SoundPair> Expand(const PaletteList& shape) {
  std::vector<std::vector<Token>> groups = ParsePalette(shape);
  // Each group's files in order; the extra voices are added round the marked instruments.
  std::vector<std::vector<std::string>> files(groups.size());
  int total = 0;
  for (size_t g = 0; g < groups.size(); ++g)
    for (const Token& t : groups[g])
      for (int c = 0; c < t.copies; ++c)
        for (const std::string& f : t.files) {
          files[g].push_back(f);
          ++total;
        }
  // Extra voices: one more of each marked token's files in turn, round after round.
  for (size_t round = 0; total < shape.count; ++round) {
    bool any = false;
    for (size_t g = 0; g < groups.size() && total < shape.count; ++g)
      for (const Token& t : groups[g]) {
        if (!t.fill || total >= shape.count) continue;
        files[g].push_back(t.files[round % t.files.size()]);
        ++total;
        any = true;
      }
    if (!any) break;  // nothing marked: the list stays short
  }
  // Slots: groups in order, the spare slots spread over the gaps between groups.
  int spare = (shape.highest - shape.lowest + 1) - total;
  std::vector<SoundPair> list;
  int slot = shape.lowest;
  int gaps = static_cast<int>(groups.size()) - 1;
  for (size_t g = 0; g < files.size(); ++g) {
    if (g > 0 && gaps > 0) {
      int before = spare * static_cast<int>(g - 1) / gaps;
      int after = spare * static_cast<int>(g) / gaps;
      slot += after - before;
    }
    for (size_t i = 0; i < files[g].size(); ++i) {
      // With a single group the spare slots go before its last file.
      if (gaps == 0 && g == 0 && i + 1 == files[g].size()) slot += spare;
      list.push_back({static_cast<int16_t>(slot++), files[g][i]});
    }
  }
  return list;
}

}  // namespace

std::vector<SoundPair> BuiltInSoundList(const std::string& folder, bool alt) {
  for (const SongLists& lists : kLists)
    if (folder == lists.folder) return Expand(alt && lists.alt ? *lists.alt : lists.normal);
  return {};
}

std::vector<std::string> SoundListFolders() {
  std::vector<std::string> folders;
  for (const SongLists& lists : kLists) folders.push_back(lists.folder);
  return folders;
}

}  // namespace chart
