// music.h: how a song is described (key, sections, patterns, instruments), the arrangement
// the composer writes from it, and the chart plan that turns an arrangement into a chart.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "synth.h"

namespace music {

// What a sound does in the arrangement; the chart plan weighs parts for the lanes.
enum class Part { Lead, Counter, Arp, Bass, Chord, Kick, Snare, Hat, Perc, Fill, Crash, kCount };

// One sound of the arrangement at one tick.
struct Note {
  int32_t tick;
  std::string sound;  // file stem, e.g. "lead_f4" or "kick"
  Part part;
  int pitch;       // MIDI pitch, or -1 for a drum
  float strength;  // metric weight 0..1: downbeat 1, beat 0.7, eighth 0.4, sixteenth 0.1
};

// The arrangement of one chart: every sound in time, the measures, tempo changes and stops.
struct Arrangement {
  std::vector<Note> notes;
  std::vector<int32_t> measureLengths;              // in ticks, one per measure
  std::vector<std::pair<int32_t, int32_t>> tempos;  // (tick, bpm) after the start
  std::vector<std::pair<int32_t, int32_t>> stops;   // (tick, length in ticks)
};

// One section of the song form.
struct Section {
  std::string name;
  int bars;
  int intensity;  // 0 sparse .. 3 full; picks the pattern row
  int prog;       // index into SongDef::progressions
  char melody;    // melody phrase letter, 0 = no lead
  bool fill;      // a drum turn in the last bar (or two)
  bool crash;     // a crash on the first downbeat
  // How the section hands over when it has a turn: 'f' a fill bar, 'b' a break (the drums
  // stop after the downbeat of the last bar), 'r' a snare roll rising over the last two bars.
  char turn = 'f';
};

enum class Mode { Major, Minor, Dorian };

// A named pattern row: one sound (stem) and one string of steps ('x' hit, 'X' accent, '.').
using Pattern = std::vector<std::pair<std::string, std::string>>;

// Everything the composer needs to write one arrangement. A song writes it as one designated
// initialiser; members without a value of their own start empty ({}), so it may leave them out.
struct SongDef {
  // The key, from the song record's scale (AllSongs sets it).
  int tonic = 0;  // pitch class in the low bits: tonic % 12
  Mode mode = Mode::Major;
  int beats = 4;  // beats per bar: 4 (16 steps) or 3 (12 steps)
  bool swing = false;
  uint64_t seed = 1;
  // Chord roots as scale degrees (0 = tonic), one per bar (or two per bar with halfBar); a
  // degree + 7 is that chord borrowed from the parallel minor (its third lowered).
  std::vector<std::vector<int>> progressions{};
  bool halfBarChords = false;
  std::vector<Section> sections{};
  std::array<Pattern, 4> drums{};  // by intensity
  Pattern fill{};                  // replaces the drums in a fill bar
  std::string crash = "crash";
  // Bass steps: R root, 5 fifth, 3 third, O octave up, A approach to the next root, '.' rest.
  std::array<std::string, 4> bass{};
  // Chord hits: 'x' plays the whole voicing.
  std::array<std::string, 4> comp{};
  // Arpeggio steps: digits pick voicing notes (0 lowest); '.' rest. Uses the arp instrument.
  std::array<std::string, 4> arp{};
  // Counter line: plays chord tones in a high instrument on these steps ('x').
  std::array<std::string, 4> counter{};
  // Lead rhythms, one bar each: 'x' onset, '-' held, '.' rest.
  std::vector<std::string> leadRhythms{};
  std::vector<std::string> leadRhythmsBusy{};  // used at intensity 3
  // Instrument stems; empty = the part is not in the song.
  std::string lead = "lead", bassInst = "bass", chordInst = "pad", arpInst{}, counterInst{};
  int chordVoices = 3;  // notes in a voicing (2 = root and fifth for power chords)
  bool powerChords = false;
  // The tempo map and stops of the chart, if any (ticks from the start).
  std::vector<std::pair<int32_t, int32_t>> tempos{};
  std::vector<std::pair<int32_t, int32_t>> stops{};
  int tailBars = 1;  // empty bars after the last section so the final chord rings out
  // Harmony beyond the scale: the minor key's dominant takes the raised seventh (the leading
  // tone) as its third; blue notes bend the lead's third and seventh down on weak steps; the
  // bass walks into a chord from a half step below where the list has that note.
  bool harmonicMinor = false;
  bool blueNotes = false;
  // The last chord: 'r' rings out with a crash, 'c' a cold stop (a short hit, no crash), 's'
  // a soft close (no drums, the lead alone on the tonic over the chord).
  char ending = 'r';
};

// The sounds of a folder: a patch or a drum per instrument stem.
struct Instrument {
  bool drum = false;
  synth::Patch patch{};
  synth::Drum hit{};
};
using Kit = std::map<std::string, Instrument>;

// How a chart is cut from an arrangement.
struct ChartPlan {
  int id;
  int level;
  std::array<float, static_cast<int>(Part::kCount)> weight{};  // 0: background only
  double minGapMs;                                             // between notes on different ticks
  int maxChord;                                                // notes on one tick
  int peak2s = 0;  // at most this many notes within any two seconds (0: no limit)
  // Sounds too soft at their start to stand out of this chart's mix: notes only when the
  // chart cannot be filled without them.
  std::set<std::string> softSounds;
};

// The pitches the chart's sound list offers for an instrument stem, ascending.
using PitchSets = std::map<std::string, std::vector<int>>;

// Writes the arrangement of a song, using only the pitches the sound list offers; errors name
// the song's folder.
Arrangement Compose(const std::string& folder, const SongDef& def, const PitchSets& pitches);

// Sets a value to a change, when the change is set (a remix's parts, a drum's changes).
template <typename T>
void Take(T& value, const std::optional<T>& change) {
  if (change) value = *change;
}

// An alternative arrangement made from a song's own: the parts set here replace the song's,
// every other part stays as it is.
struct Remix {
  std::optional<int> beats{};
  std::optional<uint64_t> seed{};
  std::optional<std::vector<Section>> sections{};
  std::optional<std::array<Pattern, 4>> drums{};
  std::optional<Pattern> fill{};
  std::optional<std::array<std::string, 4>> bass{}, comp{}, arp{};
  std::optional<std::vector<std::string>> leadRhythms{}, leadRhythmsBusy{};
  std::optional<std::string> arpInst{};
  std::optional<std::vector<std::pair<int32_t, int32_t>>> tempos{}, stops{};
};

// A song: its arrangement, its alternative (a remix of the arrangement or one of its own,
// neither when the catalogue row has no alternative) and the sounds of its folder.
struct Song {
  std::string folder{};  // its key: the folder of its record under "sound"
  SongDef normal{};
  std::optional<Remix> remix{};
  std::optional<SongDef> alt{};
  Kit kit{};
};
// Every song, each once.
std::vector<Song> AllSongs();
// The arrangement a song's alternative chart is cut from.
SongDef Alternative(const Song& song);

// Default part weights, gaps and chord sizes for a level; alternatives get level 7 with
// the hardest settings.
ChartPlan PlanFor(int id, int level, bool alternative);

// File stem helpers: "lead_as4" <-> ("lead", 70); drums have no pitch.
std::string NoteName(int midi);
bool ParseStem(const std::string& stem, std::string& inst, int& midi);

}  // namespace music
