// sound_lists.cpp: which WAV file sits in which sound slot, for every built-in chart, from the
// palettes of the song records (songs.cpp).
//
// Each list is written as a song's palette: drums by name, pitched instruments as a range of
// the song's scale ("lead:c4-f5" is every scale note from C4 to F5, one file each, named like
// "lead_as4.wav"). A token with '*n' takes n slots (independent voices of one file). When the
// palette is smaller than the list, the instruments marked '+' get extra voices, note by note,
// until the count is reached. A note beyond the scale is named as its file ("harp_cs4"). '|'
// separates groups; unused slots fall between groups so the list starts on its lowest slot and
// ends on its highest.
#include <sstream>

#include "chart/chart.h"

namespace chart {

namespace {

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

std::vector<std::vector<Token>> ParsePalette(const std::string& scale, const Palette& shape) {
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  const Key key = KeyOf(scale);
  const int* steps = key.minor ? kMinor : kMajor;
  bool inScale[12] = {};
  for (int i = 0; i < 7; ++i) inScale[(key.tonic + steps[i]) % 12] = true;

  std::vector<std::vector<Token>> groups(1);
  std::istringstream in(shape.tokens);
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

std::vector<SoundPair> Expand(const std::string& scale, const Palette& shape) {
  std::vector<std::vector<Token>> groups = ParsePalette(scale, shape);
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

Key KeyOf(const std::string& scale) {
  std::istringstream text(scale);
  std::string tonicName, modeName;
  text >> tonicName >> modeName;
  return {.tonic = PitchClass(tonicName), .minor = modeName != "major"};
}

std::vector<SoundPair> SoundList(const SongRecord& song, bool alt) {
  const bool own = alt && song.alt && song.alt->sounds.count > 0;
  return Expand(song.scale, own ? song.alt->sounds : song.normal.sounds);
}

}  // namespace chart
