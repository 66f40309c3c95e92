// music_songs.cpp: the music of every song: form, patterns and sounds, and the alternative
// arrangements (remixes) that the harder charts are cut from; the key and the tempos come from
// the song's record (src/chart/songs.cpp). Each song is one initialiser, found by its folder in
// AllSongs; each tonal patch is one initialiser too, its length, where it sets none, the gate
// and three releases. `beat` is the song's beat in seconds, so sounds fit the tempo.
#include <algorithm>
#include <stdexcept>

#include "chart/chart.h"
#include "chart/timeline.h"
#include "music.h"
#include "music_kit.h"

namespace music {

namespace {

using namespace kit;
using synth::Osc;
using synth::Patch;

// Writes out the music of fourteen songs as data: sections made by S, pattern strings and a kit of
// instruments. AllSongs walks a table of folders, hands each builder the beat lengths from the
// song's record and writes folder, tonic and mode into the result. Alternative then gives a song's
// second arrangement: one of its own, the normal one with a remix laid over it, or the normal one
// as it is. It needs a song that AllSongs has finished, because a remix takes its key from the
// normal arrangement. PlanFor stands apart and sets how a chart of a level weighs the parts.
Section S(const char* name, int bars, int intensity, int prog, char melody, bool fill = false,
          bool crash = false, char turn = 'f') {
  // The values are positional, so their order has to follow the members of Section. A melody of 0
  // is the null character, not the digit '0'; otherwise the songs pass 'A', 'B' or 'C'. Intensity
  // and prog stay between 0 and 3 in every song here, and the drum, bass, comp and progression
  // lists have four entries each, so a new section has to keep to that range.
  return {name, bars, intensity, prog, melody, fill, crash, turn};
}

// Tempo changes and stops are placed in ticks, not seconds, so they stay on their bar when a tempo
// changes. Bars count from 0: BarTick(40) is 160 beats, and BarTick(40) - kBeat is the last beat
// before bar 40. One stop uses kBeat / 2 in whole numbers, so the value has to be even.
constexpr int32_t kBeat = chart::kTicksPerBeat;

// A song's beat in seconds at the tempo its normal and its alternative chart start at (the
// record's): sound lengths written in beats fit the tempo.
struct Beats {
  // A tempo of 120 beats a minute gives 0.5. AllSongs sets both members before it calls a builder;
  // the zeros are only a start value, and with them a gate such as beat * 1.5 would shrink to
  // nothing. KiteKit is the only kit that reads alt.
  double normal = 0, alt = 0;
};

// Ticks of a bar start in a form, for tempo changes and stops placed by bar number.
int32_t BarTick(int bar, int beats = 4, int beat = 0) { return bar * beats * kBeat + beat * kBeat; }

// ---- Paper Lanterns: lo-fi pop --------------------------------------------------------
// The arrangement of the normal chart.
SongDef LanternsNormal() {
  // Sixty bars in ten sections. The 10 in the progressions is the borrowed minor iv: it stands in
  // lists 2 and 3, which chorus, climax and bridge use, and not in 0 and 1, which carry the other
  // sections. Moving a section to another list therefore moves that colour with it. A row has
  // sixteen cells for a bar of four beats, four cells to the beat, so the snare in cells 5 and 13
  // falls on beats two and four.
  return {
      .seed = 11,
      // The minor iv (B-flat minor) borrowed into the chorus and the bridge: the warm turn
      // home.
      .progressions = {{0, 5, 3, 4}, {3, 4, 2, 5}, {5, 3, 10, 4}, {0, 2, 3, 10}},
      .sections = {S("intro", 4, 0, 0, 0), S("verse", 8, 1, 0, 'A'),
                   S("pre", 4, 1, 1, 'B', true, false, 'r'), S("chorus", 8, 2, 2, 'C', true, true),
                   S("verse", 8, 1, 0, 'A'), S("pre", 4, 1, 1, 'B', true, false, 'b'),
                   S("chorus", 8, 2, 2, 'C', true, true), S("bridge", 6, 1, 3, 'B', true),
                   S("climax", 8, 3, 2, 'C', true, true), S("outro", 2, 0, 0, 'A')},
      .drums = {Pattern{{"hat", "x...x...x...x..."}, {"rim", "............x..."}},
                Pattern{{"kick", "x.....x...x....."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.....x...x....."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."},
                        {"shaker", "..x...x...x...x."}},
                Pattern{{"kick", "x.....x.x.x....."},
                        {"snare", "....x.......x..x"},
                        {"hat", "xxx.xxx.xxx.xxx."},
                        {"ohat", "..............x."}}},
      .fill = {{"kick", "x.......x......."}, {"snare", "....x...x.x.xxxx"}},
      .bass = {"R.......5.......", "R.......5.......", "R.....R.5...3...", "R.....R.5.R.A..."},
      .comp = {"x.......x.......", "x.....x.........", "x.....x...x.....", "x..x..x...x..x.."},
      .counter = {"x.......x.......", "", "........x.......", "x...x...x...x..."},
      .leadRhythms = {"x...x...x.x.x...", "x.x...x.x...x...", "x...x.x.x.......",
                      "x.......x.x.x.x.", "x..x..x.x...x..."},
      .leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.x.xx.."},
      .lead = "flute",
      .chordInst = "ep",
      .counterInst = "glock",
      .ending = 's',
  };
}

// The instruments of both arrangements.
Kit LanternsKit(const Beats& beats) {
  // Gates written in beats follow the tempo. At 120 beats a minute the bass gate of 1.5 beats is
  // 0.75 s, and as the patch sets no length it sounds for 0.75 + 3 * 0.12 = 1.11 s. At a slower
  // tempo the gate grows while the three releases stay the same.
  const double beat = beats.normal;
  // A name used by a drum row, by the fill or by lead, chordInst and counterInst needs an entry
  // here, so names have to change in both places. The glock patch is a struck sound: with no
  // sustain and a gate of 0.02 s, decay and release alone shape it. Its partials lie at 1, 2.76
  // and 5.4 times the note instead of at whole multiples, as in a metal bar: a note of 440 Hz also
  // rings near 1214 and 2376 Hz.
  return {
      {"kick", D(Kick(110, 48, 0.16, 0.2, 0.3, 0.6))},
      {"snare", D(Snare(190, 0.09, 1500, 7000, 0.25, 0.35))},  // brushed: soft noise
      {"hat", D(Hat(0.022, 0.12))},
      {"ohat", D(Hat(0.18, 0.12))},
      {"crash", D(Crash(0.8, 0.2))},
      {"rim", D(Woody(1700, 0.02, 1.0, 0.25))},
      {"shaker", D(Shaker(0.05, 0.12))},
      {"bass", T(Patch{.osc = Osc::Triangle,
                       .subLevel = 0.6,
                       .decay = 0.4,
                       .sustain = 0.6,
                       .release = 0.12,
                       .gate = beat * 1.5,
                       .cutoff = 700,
                       .gain = 0.42})},
      {"ep", T(Patch{.osc = Osc::Fm,
                     .fmRatio = 1.0,
                     .fmIndex = 2.2,
                     .fmIndexEnd = 0.3,
                     .fmIndexDecay = 0.35,
                     .attack = 0.003,
                     .decay = 0.9,
                     .sustain = 0.25,
                     .release = 0.3,
                     .gate = beat * 1.2,
                     .vibratoRate = 4.5,
                     .vibratoCents = 4,  // a slow tremble, like a worn tape
                     .gain = 0.18})},
      {"flute", T(Patch{.osc = Osc::Organ,
                        .partials = {1.0, 0.25, 0.08},
                        .attack = 0.04,
                        .sustain = 0.85,
                        .release = 0.12,
                        .gate = beat * 0.8,
                        .vibratoCents = 14,
                        .vibratoDelay = 0.12,
                        .noiseLevel = 0.06,
                        .noiseCutoff = 2500,
                        .gain = 0.3})},
      {"glock", T(Patch{.osc = Osc::Organ,
                        .partials = {1.0, 0.35, 0.15},
                        .partialRatios = {1.0, 2.76, 5.4},
                        .partialDecay = 2.5,
                        .attack = 0.001,
                        .decay = 0.5,
                        .sustain = 0.0,
                        .release = 0.35,
                        .gate = 0.02,
                        .gain = 0.13})},
  };
}

// With neither alt nor remix set, Alternative hands back a plain copy of the normal arrangement,
// so both arrangements of this song are the same music.
Song Lanterns(const Beats& beats) {
  return {.normal = LanternsNormal(), .kit = LanternsKit(beats)};
}

// ---- Copper Rush: breakbeat -----------------------------------------------------------
// The arrangement of the normal chart.
SongDef CopperNormal() {
  // Eighty bars. One break runs through all four drum patterns: the kick in cells 1, 3 and 11 and
  // the snare in 5, 8, 10 and 13 stay where they are, and the busier patterns only add strokes and
  // change the cymbal around them. Keep those cells when editing, or the groove jumps where the
  // intensity changes. The two drops differ on purpose of form: sixteen bars at intensity 2 over
  // progression 2, then eight bars at intensity 3 over progression 1.
  return {
      .seed = 23,
      .progressions = {{0, 0, 5, 6}, {0, 3, 5, 4}, {5, 6, 0, 0}, {3, 4, 0, 6}},
      .sections = {S("intro", 8, 0, 0, 0, true), S("a", 16, 1, 0, 'A', true),
                   S("break", 8, 1, 3, 'B', true, false, 'b'),
                   S("a", 8, 2, 0, 'A', true, false, 'r'), S("drop", 16, 2, 2, 'C', true, true),
                   S("breakdown", 8, 0, 3, 'B', true), S("drop", 8, 3, 1, 'C', true, true),
                   S("outro", 8, 1, 0, 0)},
      .drums = {Pattern{{"kick", "x.x.......x....."},
                        {"snare", "....x..x.x..x..."},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.x.......x....."},
                        {"snare", "....x..x.x..x..."},
                        {"snareg", "......x.......x."},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.x.......xx...."},
                        {"snare", "....x..x.x..x..."},
                        {"snareg", "......x....x..x."},
                        {"ride", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.x...x...xx...."},
                        {"snare", "....x..x.x..x..x"},
                        {"snareg", ".x....x....x..x."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"ohat", "......x.......x."}}},
      .fill = {{"kick", "x.x............."},
               {"snare", "....x.x.x.xxxxxx"},
               {"tomh", "........x.x....."},
               {"toml", "............x.x."}},
      .bass = {"R.........R.....", "R..R......R..5..", "R..R..R...R..5.O", "R.RR..R.R.R..5.O"},
      .comp = {"", "......x.........", "...x......x.....", "...x..x...x...x."},
      .leadRhythms = {"x.x.x...x.x.x...", "x...x.x.x...x.x.", "x.x...x.x.x.x..."},
      .leadRhythmsBusy = {"x.xxx.x.x.xxx.x.", "x.x.xxx.x.x.x.x."},
      .lead = "square",
      .chordInst = "stab",
      .ending = 'c',
  };
}

// The instruments of both arrangements.
Kit CopperKit() {
  // The gates are in seconds, not beats, so a new tempo in the record leaves these sounds as they
  // are. snare and snareg are separate voices, so that soft strokes can stand in the same bar as
  // loud ones: their gains of 0.6 and 0.25 become 0.84 and 0.35 in the Snare recipe. The ride is a
  // Hat with a long decay: 0.35 s gives a sound of 0.35 * 4 + 0.01 = 1.41 s.
  return {
      {"kick", D(Kick(160, 52, 0.12, 0.5, 1.2, 0.7))},
      {"snare", D(Snare(210, 0.11, 1200, 9000, 0.5, 0.6))},
      {"snareg", D(Snare(230, 0.05, 1800, 8000, 0.3, 0.25))},
      {"hat", D(Hat(0.025, 0.16, 450))},
      {"ohat", D(Hat(0.2, 0.16, 450))},
      {"ride", D(Hat(0.35, 0.12, 300))},
      {"crash", D(Crash(0.7, 0.25))},
      {"tomh", D(Tom(200, 0.15))},
      {"toml", D(Tom(120, 0.2))},
      {"bass", T(Patch{.osc = Osc::Saw,
                       .unison = 2,
                       .detuneCents = 10,
                       .release = 0.06,
                       .gate = 0.18,
                       .cutoff = 260,
                       .cutoffEnv = 2200,
                       .cutoffDecay = 0.1,
                       .resonance = 0.55,
                       .drive = 2.0,  // the growl
                       .gain = 0.42})},
      {"stab", T(Patch{.osc = Osc::Saw,
                       .unison = 3,
                       .detuneCents = 16,
                       .release = 0.08,
                       .gate = 0.1,
                       .cutoff = 1200,
                       .cutoffEnv = 3500,
                       .cutoffDecay = 0.07,
                       .gain = 0.2})},
      {"square", T(Patch{.osc = Osc::Square,
                         .release = 0.08,
                         .gate = 0.16,
                         .cutoff = 3800,
                         .vibratoCents = 12,
                         .vibratoDelay = 0.1,
                         .gain = 0.24})},
  };
}

// The argument has no name because nothing in this song depends on the tempo. It stays in the
// signature so that the function fits the table of builders in AllSongs, which calls them all the
// same way.
Song Copper(const Beats&) { return {.normal = CopperNormal(), .kit = CopperKit()}; }

// ---- Tidepool Lullaby: ambient chiptune in three --------------------------------------
// The arrangement of the normal chart.
SongDef TidepoolNormal() {
  // With three beats to a bar a row has twelve cells, not sixteen, and each pattern string here
  // keeps that length. The kick row 'x.......x...' strikes on beats one and three. The form has 72
  // bars, which makes 216 beats. The bass, chord and arp lines play sub, pad and bells, named here
  // because the kit has no entry called bass.
  return {
      .beats = 3,
      .seed = 37,
      .progressions = {{0, 3, 5, 4}, {0, 4, 5, 3}, {3, 0, 4, 4}, {5, 3, 0, 4}},
      .sections = {S("intro", 4, 0, 0, 0), S("a", 12, 1, 0, 'A'),
                   S("b", 6, 2, 3, 'B', true, false, 'r'), S("a", 12, 1, 0, 'A'),
                   S("c", 12, 2, 2, 'C', true, true), S("pool", 8, 0, 1, 'B', true, false, 'b'),
                   S("c", 12, 3, 2, 'C', true, true), S("outro", 6, 0, 0, 0)},
      .drums = {Pattern{{
                    "shaker",
                    "....x.......",
                }},
                Pattern{{"kick", "x..........."}, {"hat", "....x...x..."}},
                Pattern{
                    {"kick", "x.......x..."}, {"snare", "....x......."}, {"hat", "x.x.x.x.x.x."}},
                Pattern{{"kick", "x.....x....."},
                        {"snare", "....x.....x."},
                        {"hat", "xxx.xxx.xxx."},
                        {"shaker", "..x...x...x."}}},
      .fill = {{"kick", "x..........."}, {"snare", "....x.x.xxxx"}},
      .bass = {"R...........", "R...........", "R.......5...", "R...5...O..."},
      .comp = {"x...........", "x...........", "x...........", "x.....x....."},
      .arp = {"0...1...2...", "0.1.2.3.2.1.", "0.2.1.3.2.4.", "0.1.2.3.4.3."},
      .leadRhythms = {"x...x...x...", "x.x.x...x...", "x.......x.x.", "x...x.x.x.x."},
      .leadRhythmsBusy = {"x.x.x.x.x.x.", "xxx.x.x.xxx."},
      .lead = "marimba",
      .bassInst = "sub",
      .chordInst = "pad",
      .arpInst = "bells",
      .ending = 's',
  };
}

// -EX- (remix): the same sounds in a driving four with sixteenth bells and broken drums.
Remix TidepoolRemix() {
  // A bar grows from three beats to four, and the twelve-cell rows of the normal arrangement would
  // no longer fill it. So each rhythm list that TidepoolNormal sets is replaced by one of sixteen
  // cells: drums, fill, bass, comp, arp and both lead lists. What is not named stays, such as the
  // progressions, the instruments and the ending. The fields can be left unset, hence the second
  // pair of braces around a list. The form has 56 bars, 224 beats against 216.
  return {
      .beats = 4,
      .seed = 41,
      .sections = {{S("intro", 4, 1, 0, 0, true), S("a", 8, 2, 0, 'A', true),
                    S("b", 8, 3, 3, 'B', true, true), S("a", 8, 2, 0, 'A', true),
                    S("c", 12, 3, 2, 'C', true, true), S("pool", 4, 1, 1, 0, true),
                    S("c", 8, 3, 2, 'C', true, true), S("outro", 4, 1, 0, 'A')}},
      .drums = {{Pattern{{"kick", "x.......x......."}, {"hat", "..x...x...x...x."}},
                 Pattern{{"kick", "x.....x...x....."},
                         {"snare", "....x.......x..."},
                         {"hat", "x.x.x.x.x.x.x.x."}},
                 Pattern{{"kick", "x.....x.x.x....."},
                         {"snare", "....x..x....x..."},
                         {"hat", "xxx.xxx.xxx.xxx."},
                         {"shaker", "..x...x...x...x."}},
                 Pattern{{"kick", "x.x...x.x.x...x."},
                         {"snare", "....x..x.x..x..x"},
                         {"hat", "xxxxxxxxxxxxxxxx"},
                         {"shaker", "..x...x...x...x."}}}},
      .fill = {{{"kick", "x.x.....x......."}, {"snare", "....x.x.xxxxxxxx"}}},
      .bass = {{"R.......R.......", "R..R..R...R..5..", "R.RR..R.R.R..5.O", "R.RR.RR.R.RR.5.O"}},
      .comp = {{"x.......x.......", "x.......x.......", "x.....x...x.....", "x..x..x...x..x.."}},
      .arp = {{"0.1.2.3.2.1.2.3.", "0.1.2.3.4.3.2.1.", "0121012101210121", "0123432101234321"}},
      .leadRhythms = {{"x.x.x.x.x.x.x...", "x..x..x.x.x.x.x.", "x.x...x.x.xxx..."}},
      .leadRhythmsBusy = {{"x.xxx.x.xxx.x.x.", "xx.x.xx.x.xx.xx."}},
  };
}

// The instruments of both arrangements.
Kit TidepoolKit(const Beats& beats) {
  // Both arrangements share this kit and it reads only the normal beat, so the remix plays the
  // same gates and echo times, whatever tempo it starts at.
  const double beat = beats.normal;
  // The marimba and the bells are struck sounds: sustain 0 and a gate of 0.02 s leave the shape to
  // decay and release. The bells set a length of 1.2 s, where the gate and three releases would
  // give 0.02 + 1.8 = 1.82 s. Their echo follows after three quarters of a beat, which is three
  // cells of a pattern, so the repeats fall on the grid. An fmRatio of 3.01, just off a whole
  // number, puts the overtones slightly out of tune with the note.
  return {
      {"kick", D(Kick(90, 45, 0.14, 0.0, 0.0, 0.5))},
      {"snare", D(With(Snare(300, 0.06, 2500, 9000, 0.2, 0.25), {.chip = true}))},
      {"hat", D(With(Hat(0.02, 0.09, 500), {.chip = true}))},
      {"shaker", D(Shaker(0.04, 0.09))},
      {"crash", D(Crash(1.0, 0.14, 300))},
      {"sub", T(Patch{.osc = Osc::Sine,
                      .attack = 0.02,
                      .sustain = 0.8,
                      .release = 0.2,
                      .gate = beat * 1.5,
                      .gain = 0.45})},
      {"pad", T(Patch{.osc = Osc::Triangle,
                      .unison = 3,
                      .detuneCents = 9,
                      .attack = 0.35,
                      .sustain = 0.9,
                      .release = 0.3,
                      .gate = beat * 1.8,
                      .bitCrush = 48,  // a soft chip grain
                      .gain = 0.09})},
      {"marimba", T(Patch{.osc = Osc::Organ,
                          .partials = {1.0, 0.25, 0.06},
                          .partialRatios = {1.0, 3.93, 9.2},
                          .partialDecay = 6,
                          .attack = 0.001,
                          .decay = 0.3,
                          .sustain = 0,
                          .release = 0.3,
                          .gate = 0.02,
                          .gain = 0.3})},
      {"bells", T(Patch{.osc = Osc::Fm,
                        .fmRatio = 3.01,
                        .fmIndex = 2.5,
                        .fmIndexEnd = 0.2,
                        .fmIndexDecay = 0.4,
                        .attack = 0.001,
                        .decay = 0.7,
                        .sustain = 0,
                        .release = 0.6,
                        .gate = 0.02,
                        .echoTime = beat * 0.75,
                        .echoFeedback = 0.3,
                        .echoLevel = 0.35,
                        .length = 1.2,
                        .gain = 0.12})},
  };
}

// Alternative lays the remix over the normal arrangement, so a change to the normal progressions
// or to an instrument name there reaches the remix too.
Song Tidepool(const Beats& beats) {
  return {.normal = TidepoolNormal(), .remix = TidepoolRemix(), .kit = TidepoolKit(beats)};
}

// ---- Iron Orchard Overture: synth rock ------------------------------------------------
// The arrangement of the normal chart.
SongDef OrchardNormal() {
  // Eighty-eight bars. The fill is a run handed from drum to drum: tomh in cells 1 and 3, tomm in
  // 5 and 7, toml in 9 and 11, then the snare in 13 to 16, with a single kick under the first
  // stroke. Moving one row leaves a hole or a double stroke in the run. Two chord voices go with
  // powerChords and the hard-driven power patch: strong drive turns fuller chords to mud, while
  // two notes stay clear.
  return {
      .seed = 53,
      .progressions = {{0, 5, 2, 6}, {0, 6, 5, 4}, {5, 6, 0, 0}, {3, 5, 4, 4}},
      .sections = {S("intro", 8, 0, 0, 0, true, true), S("verse", 16, 1, 0, 'A', true),
                   S("pre", 4, 2, 3, 'B', true, false, 'r'), S("chorus", 16, 2, 2, 'C', true, true),
                   S("verse", 8, 1, 1, 'A', true, false, 'b'),
                   S("pre", 4, 2, 3, 'B', true, false, 'r'), S("chorus", 16, 2, 2, 'C', true, true),
                   S("solo", 8, 3, 2, 'C', true, true), S("outro", 8, 1, 0, 0)},
      .drums = {Pattern{{"kick", "x.......x......."}, {"ride", "x...x...x...x..."}},
                Pattern{{"kick", "x.......x.x....."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.......x.x....."},
                        {"snare", "....x.......x..."},
                        {"ride", "x.x.x.x.x.x.x.x."},
                        {"ohat", "..............x."}},
                Pattern{{"kick", "x.x.....x.x.x..."},
                        {"snare", "....x.......x..."},
                        {"ride", "x.x.x.x.x.x.x.x."},
                        {"ohat", "......x.......x."}}},
      .fill = {{"kick", "x..............."},
               {"tomh", "x.x............."},
               {"tomm", "....x.x........."},
               {"toml", "........x.x....."},
               {"snare", "............xxxx"}},
      .bass = {"R.......R.......", "R.R.R.R.R.R.R.R.", "R.R.R.R.5.5.R.R.", "RRR.RRR.R.R.5.5."},
      .comp = {"x...............", "x.......x.......", "x.....x...x.....", "x.x...x.x.x...x."},
      .leadRhythms = {"x...x.x.x.......", "x.x.x...x...x...", "x...x...x.x.x.x."},
      .leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "x.xxx.x.xxx.x.x."},
      .lead = "brass",
      .chordInst = "power",
      .chordVoices = 2,
      .powerChords = true,
      .ending = 'c',
  };
}

// The instruments of both arrangements.
Kit OrchardKit() {
  // The toms fall in pitch, 190, 145 and 100 Hz, in the order in which the fill plays them, and
  // each starts at 1.5 times its pitch, so the first begins at 285 Hz. The bass is let go after
  // 0.16 s, which keeps running eighths apart at tempos below about 187 beats a minute. The power
  // patch holds much longer: 0.5 s and three releases of 0.12 s make 0.86 s.
  return {
      {"kick", D(Kick(140, 50, 0.14, 0.4, 0.8, 0.75))},
      {"snare", D(Snare(200, 0.14, 900, 8000, 0.6, 0.6))},
      {"hat", D(Hat(0.022, 0.15, 400))},
      {"ohat", D(Hat(0.22, 0.15, 400))},
      {"ride", D(Hat(0.4, 0.12, 330))},
      {"crash", D(Crash(1.0, 0.28, 340))},
      {"tomh", D(Tom(190))},
      {"tomm", D(Tom(145))},
      {"toml", D(Tom(100, 0.3))},
      {"bass", T(Patch{.osc = Osc::Saw,
                       .subLevel = 0.3,
                       .release = 0.06,
                       .gate = 0.16,
                       .cutoff = 900,
                       .drive = 4,
                       .gain = 0.4})},
      {"power", T(Patch{.osc = Osc::Saw,
                        .unison = 2,
                        .detuneCents = 12,
                        .decay = 0.5,
                        .sustain = 0.8,
                        .release = 0.12,
                        .gate = 0.5,
                        .cutoff = 2600,
                        .drive = 5,
                        .gain = 0.14})},
      {"brass", T(Patch{.osc = Osc::Saw,
                        .unison = 2,
                        .detuneCents = 7,
                        .attack = 0.03,
                        .release = 0.1,
                        .gate = 0.22,
                        .cutoff = 900,
                        .cutoffEnv = 2800,
                        .cutoffDecay = 0.18,
                        .vibratoCents = 10,
                        .gain = 0.26})},
  };
}

Song Orchard(const Beats&) { return {.normal = OrchardNormal(), .kit = OrchardKit()}; }

// ---- Neon Ferry to Midnight: synthwave ------------------------------------------------
// The arrangement of the normal chart.
SongDef FerryNormal() {
  // Eighty-eight bars, with the night section at intensity 0 as the rest before the verse returns.
  // The turn letter is the last argument of S, so night has to spell out crash as false, its
  // default, to reach it. In the first two patterns the hat strikes in cells 3, 7, 11 and 15,
  // halfway between the beats. From the second pattern on the kick falls on all four beats, and
  // the snare stays on two and four.
  return {
      .seed = 67,
      .progressions = {{0, 5, 2, 6}, {5, 6, 0, 0}, {3, 5, 6, 0}, {0, 6, 5, 6}},
      .sections = {S("intro", 8, 0, 0, 0), S("verse", 16, 1, 0, 'A', true),
                   S("chorus", 16, 2, 1, 'C', true, true),
                   S("night", 8, 0, 3, 'B', true, false, 'b'), S("verse", 8, 1, 0, 'A'),
                   S("chorus", 16, 2, 1, 'C', true, true, 'r'),
                   S("climax", 8, 3, 1, 'C', true, true), S("outro", 8, 0, 0, 0)},
      .drums = {Pattern{{"kick", "x.......x......."}, {"hat", "..x...x...x...x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"snare", "....x.......x..."},
                        {"hat", "..x...x...x...x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."},
                        {"ohat", "..x...........x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"snare", "....x.......x..."},
                        {"clap", "....x.......x..."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"ohat", "..x...x...x...x."}}},
      .fill = {{"kick", "x..............."},
               {"tomh", "........x.x....."},
               {"toml", "............x.x."},
               {"snare", "....x.x........."}},
      .bass = {"R.R.R.R.R.R.R.R.", "R.O.R.O.R.O.R.O.", "R.O.R.O.R.O.5.O.", "RORORORORORO5O5O"},
      .comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."},
      .arp = {"", "", "0...2...1...3...", "0.1.2.3.2.1.2.3."},
      .leadRhythms = {"x.....x.x.......", "x...x...x.x.x...", "x.x.x.....x.x..."},
      .leadRhythmsBusy = {"x.x.x.x.x.xxx.x.", "x.xxx.x.x.x.x.x."},
      .lead = "saw",
      .arpInst = "sparkle",
      .ending = 's',
  };
}

// The instruments of both arrangements.
Kit FerryKit(const Beats& beats) {
  // The saw's length of three beats leaves room for its echo: repeats at 0.75, 1.5 and 2.25 beats
  // all start before the end. At 0.5 s a beat that is 1.5 s, while the gate and three releases
  // alone would end at 0.4 + 0.45 = 0.85 s and lose the third repeat at 1.125 s. Gate, echo and
  // length are all in beats, so they keep this relation at other tempos.
  const double beat = beats.normal;
  // The Snare recipe would let this snare sound for 0.09 * 5 + 0.05 = 0.5 s; the change cuts it to
  // 0.2 s and leaves its decay alone, which is what makes it stop and not fade. The toms are a
  // high and a low voice for the fill. The pad, the only entry that no name in FerryNormal
  // mentions, is there for the chords.
  return {
      {"kick", D(Kick(130, 45, 0.18, 0.3, 0.5, 0.75))},
      // Gated: the reverb stops short.
      {"snare", D(With(Snare(180, 0.09, 700, 7000, 0.5, 0.55), {.length = 0.2}))},
      {"clap", D(Clap(0.1, 0.3))},
      {"hat", D(Hat(0.022, 0.12, 480))},
      {"ohat", D(Hat(0.15, 0.12, 480))},
      {"crash", D(Crash(1.0, 0.24))},
      {"tomh", D(Tom(170, 0.3))},
      {"toml", D(Tom(110, 0.35))},
      {"bass", T(Patch{.osc = Osc::Saw,
                       .release = 0.05,
                       .gate = 0.1,
                       .cutoff = 380,
                       .cutoffEnv = 1800,
                       .cutoffDecay = 0.06,
                       .resonance = 0.4,
                       .gain = 0.38})},
      {"pad", T(Patch{.osc = Osc::Saw,
                      .unison = 4,
                      .detuneCents = 18,
                      .attack = 0.3,
                      .sustain = 0.9,
                      .release = 0.3,
                      .gate = beat * 1.5,
                      .cutoff = 1400,
                      .gain = 0.13})},
      {"saw", T(Patch{.osc = Osc::Saw,
                      .unison = 3,
                      .detuneCents = 10,
                      .release = 0.15,
                      .gate = beat * 0.8,
                      .cutoff = 3500,
                      .vibratoCents = 10,
                      .echoTime = beat * 0.75,
                      .echoFeedback = 0.25,
                      .echoLevel = 0.3,
                      .length = beat * 3,
                      .gain = 0.28})},
      {"sparkle", T(Patch{.osc = Osc::Fm,
                          .fmRatio = 2,
                          .fmIndex = 1.5,
                          .fmIndexEnd = 0.2,
                          .attack = 0.001,
                          .decay = 0.25,
                          .sustain = 0,
                          .release = 0.25,
                          .gate = 0.01,
                          .gain = 0.1})},
  };
}

Song Ferry(const Beats& beats) { return {.normal = FerryNormal(), .kit = FerryKit(beats)}; }

// ---- Sugar Comet: chip pop ------------------------------------------------------------
// The arrangement of the normal chart.
SongDef CometNormal() {
  // Ninety-six bars, the longest form in this file. The chorus comes three times, each time
  // sixteen bars at intensity 2 over progression 2, so a change meant for the chorus has to be
  // made in three places. The climax raises the intensity to 3 and moves to progression 1. The
  // noise row gives one stroke in cell 14 of the third pattern and one in cell 15 of the fill,
  // both leading into the next bar.
  return {
      .seed = 79,
      .progressions = {{0, 4, 5, 3}, {3, 4, 0, 0}, {5, 3, 0, 4}, {3, 0, 4, 5}},
      .sections = {S("intro", 4, 0, 0, 0, true), S("verse", 12, 1, 0, 'A', true, false, 'r'),
                   S("chorus", 16, 2, 2, 'C', true, true),
                   S("verse", 12, 1, 0, 'A', true, false, 'b'),
                   S("chorus", 16, 2, 2, 'C', true, true), S("bridge", 8, 1, 3, 'B', true),
                   S("chorus", 16, 2, 2, 'C', true, true, 'r'),
                   S("climax", 8, 3, 1, 'C', true, true), S("outro", 4, 0, 0, 0)},
      .drums = {Pattern{{"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.......x......."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.....x.x......."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."},
                        {"noise", ".............x.."}},
                Pattern{{"kick", "x.x...x.x.x....."},
                        {"snare", "....x..x....x.x."},
                        {"hat", "x.xxx.xxx.xxx.xx"}}},
      .fill = {{"kick", "x.......x......."},
               {"snare", "....x.x.x.x.xxxx"},
               {"noise", "..............x."}},
      .bass = {"R.......R.......", "R...R...5...R...", "R.R.5.R.R.R.5.O.", "R.ROR.R.5.5OR.A."},
      .comp = {"x...............", "..x...x...x...x.", "..x...x...x...x.", "x.x.x.x.x.x.x.x."},
      .leadRhythms = {"x.x.x.x.x...x...", "x...x.x.x.x.x...", "x.x...x.x.x.x.x."},
      .leadRhythmsBusy = {"x.xxx.xxx.xxx.x.", "x.x.x.xxx.x.xxx."},
      .lead = "triangle",
      .chordInst = "square",
      .ending = 'c',
  };
}

// The instruments of both arrangements.
Kit CometKit() {
  // The hat and the noise both come from the Shaker recipe. Setting noiseAttack to 0 takes the
  // swell away, so the hat speaks at once; the noise keeps it and reaches down to 2000 Hz instead
  // of 5000. The hat's length is still the one the recipe worked out with the swell: 0.025 * 4 +
  // 0.015 + 0.01 = 0.125 s. All the drums here have chip on and all the patches a bitCrush of 16,
  // so a new sound needs the same to blend in.
  return {
      {"kick", D(With(Kick(180, 50, 0.09, 0.0, 0.0, 0.6), {.chip = true}))},
      {"snare", D(With(Snare(260, 0.08, 1000, 9000, 0.4, 0.4), {.chip = true}))},
      {"hat", D(With(Shaker(0.025, 0.14), {.noiseAttack = 0, .chip = true}))},
      {"noise", D(With(Shaker(0.15, 0.15), {.noiseLow = 2000, .chip = true}))},
      {"crash", D(With(Crash(0.6, 0.18), {.chip = true}))},
      {"bass", T(Patch{.osc = Osc::Chip,
                       .pulseWidth = 0.5,
                       .release = 0.03,
                       .gate = 0.14,
                       .bitCrush = 16,
                       .gain = 0.3})},
      {"square", T(Patch{.osc = Osc::Chip,
                         .pulseWidth = 0.25,
                         .decay = 0.15,
                         .sustain = 0.5,
                         .release = 0.04,
                         .gate = 0.1,
                         .bitCrush = 16,
                         .gain = 0.09})},
      {"triangle", T(Patch{.osc = Osc::Triangle,
                           .release = 0.05,
                           .gate = 0.16,
                           .vibratoRate = 7,
                           .vibratoCents = 18,
                           .vibratoDelay = 0.09,
                           .bitCrush = 16,
                           .gain = 0.3})},
  };
}

Song Comet(const Beats&) { return {.normal = CometNormal(), .kit = CometKit()}; }

// ---- Velvet Static: funk --------------------------------------------------------------
// The arrangement of the normal chart.
SongDef VelvetNormal() {
  // Sixty-two bars. The ghost row uses only cells that the snare leaves free: the snare strikes in
  // 5 and 13, the ghosts in 8, 10 and 15, and in the last pattern also in 2. Keep them apart, or a
  // soft stroke disappears under a loud one. In the fill the snare steps by three cells, 5, 8 and
  // 11, against the beat of four, before the toms bring the bar back to even steps.
  return {
      .seed = 97,
      .progressions = {{0, 3, 0, 3}, {5, 6, 0, 0}, {0, 6, 5, 4}, {3, 4, 0, 0}},
      .sections = {S("intro", 4, 0, 0, 0), S("vamp", 12, 1, 0, 'A', true),
                   S("chorus", 8, 2, 2, 'C', true, true), S("vamp", 8, 1, 0, 'A', true, false, 'b'),
                   S("chorus", 8, 2, 2, 'C', true, true),
                   S("bridge", 8, 1, 1, 'B', true, false, 'r'),
                   S("climax", 8, 3, 2, 'C', true, true), S("outro", 6, 1, 0, 0)},
      .drums = {Pattern{{"kick", "x..............."}, {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.....x...x....."},
                        {"snare", "....x.......x..."},
                        {"ghost", ".......x.x....x."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"ohat", "..............x."}},
                Pattern{{"kick", "x.....x...x....."},
                        {"snare", "....x.......x..."},
                        {"ghost", ".......x.x....x."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"cowbell", "..x...x...x...x."},
                        {"clap", "....x.......x..."}},
                Pattern{{"kick", "x.x...x...x..x.."},
                        {"snare", "....x.......x..."},
                        {"ghost", ".x.....x.x....x."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"conga", "x..x..x...x..x.."},
                        {"ohat", "......x.......x."}}},
      .fill = {{"kick", "x..............."},
               {"snare", "....x..x..x....."},
               {"tomh", "........x.x....."},
               {"toml", "............x.x."}},
      .bass = {"R...............", "R..R..O...R.5...", "R..R..O.R.R.5.O.", "R.RR.RO.R.RR5.OA"},
      .comp = {"....x.......x...", "..x..x.x..x..x..", "..x..x.x..x..x..", "x.x.xx.x.x.xx.x."},
      .counter = {"x...............", "", "x.......x.......", "x...x...x...x..."},
      .leadRhythms = {"x..x..x.....x...", "..x..x..x.x.....", "x.x...x...x..x.."},
      .leadRhythmsBusy = {"x.xx.x.xx.x.xx.x", "x..xx.x.x.xx.x.."},
      .lead = "brass",
      .chordInst = "clav",
      .counterInst = "strings",
      .ending = 'c',
  };
}

// The instruments of both arrangements.
Kit VelvetKit(const Beats& beats) {
  // The strings are the only sound here that reads the beat: their gate of 1.5 beats lets the slow
  // counter line hold at the song's tempo. The short, plucked and struck sounds have gates in
  // seconds.
  const double beat = beats.normal;
  // The ghost uses the same recipe as the snare with less of everything: its gain of 0.18 becomes
  // 0.252 against 0.77, and it ends after 0.25 s instead of 0.45 s. Cowbell and conga are both
  // Woody voices and differ mainly in fm. The recipe's ratio of 2.3 is not a whole number, so a
  // strong fm of 2.5 gives the cowbell a metallic ring, while 0.6 keeps the conga close to a plain
  // tone.
  return {
      {"kick", D(Kick(120, 50, 0.12, 0.4, 0.4, 0.7))},
      {"snare", D(Snare(220, 0.08, 1500, 9000, 0.5, 0.55))},
      {"ghost", D(Snare(240, 0.04, 2000, 8000, 0.3, 0.18))},
      {"hat", D(Hat(0.022, 0.1, 520))},
      {"ohat", D(Hat(0.16, 0.12, 520))},
      {"crash", D(Crash(0.9, 0.22))},
      {"clap", D(Clap(0.09, 0.28))},
      {"tomh", D(Tom(210, 0.2))},
      {"toml", D(Tom(130, 0.25))},
      {"cowbell", D(Woody(800, 0.06, 2.5, 0.16))},
      {"conga", D(Woody(260, 0.12, 0.6, 0.3))},
      {"bass", T(Patch{.osc = Osc::Pluck,
                       .subLevel = 0.4,
                       .pluckBright = 0.95,
                       .pluckDamp = 0.993,
                       .release = 0.08,
                       .gate = 0.2,
                       .cutoff = 1800,
                       .cutoffEnv = 3000,
                       .cutoffDecay = 0.03,
                       .drive = 0.8,
                       .gain = 0.45})},
      {"clav", T(Patch{.osc = Osc::Pulse,
                       .pulseWidth = 0.2,
                       .release = 0.05,
                       .gate = 0.09,
                       .cutoff = 1500,
                       .cutoffEnv = 4500,
                       .cutoffDecay = 0.04,
                       .resonance = 0.45,
                       .gain = 0.1})},
      {"brass", T(Patch{.osc = Osc::Saw,
                        .unison = 3,
                        .detuneCents = 9,
                        .attack = 0.015,
                        .release = 0.08,
                        .gate = 0.14,
                        .cutoff = 1300,
                        .cutoffEnv = 3500,
                        .cutoffDecay = 0.1,
                        .gain = 0.3})},
      {"strings", T(Patch{.osc = Osc::Saw,
                          .unison = 4,
                          .detuneCents = 14,
                          .attack = 0.2,
                          .release = 0.25,
                          .gate = beat * 1.5,
                          .cutoff = 2800,
                          .vibratoCents = 8,
                          .gain = 0.08})},
  };
}

Song Velvet(const Beats& beats) { return {.normal = VelvetNormal(), .kit = VelvetKit(beats)}; }

// ---- Glass Cathedral Bells: baroque electronic ----------------------------------------
// The arrangement of the normal chart.
SongDef CathedralNormal() {
  // The progressions have eight entries where the other songs have four, because halfBarChords is
  // set: at two chords a bar, eight of them last the same four bars. The flag and the length of
  // the lists therefore belong together. The harp plays both the lead and the arp line, so a
  // change to its patch is heard in both. The form has 80 bars.
  return {
      .seed = 109,
      .progressions = {{0, 3, 6, 2, 5, 1, 4, 0},
                       {5, 2, 3, 4, 0, 5, 4, 4},
                       {0, 5, 3, 4, 0, 3, 4, 0},
                       {2, 6, 0, 4, 5, 3, 4, 4}},
      .halfBarChords = true,
      .sections = {S("intro", 4, 0, 0, 0), S("ritornello", 12, 1, 0, 'A', true),
                   S("episode", 8, 1, 1, 'B', true, false, 'b'), S("ritornello", 8, 1, 0, 'A'),
                   S("fugato", 16, 3, 2, 'C', true, true, 'r'), S("toccata", 12, 2, 3, 0, true),
                   S("ritornello", 16, 3, 2, 'C', true, true), S("outro", 4, 0, 0, 0)},
      .drums = {Pattern{}, Pattern{{"kick", "x.......x......."}, {"hat", "..x...x...x...x."}},
                Pattern{{"kick", "x.......x......."},
                        {"snare", "....x.......x..."},
                        {"hat", "..x...x...x...x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"snare", "....x.......x..."},
                        {"hat", "x.x.x.x.x.x.x.x."}}},
      .fill = {{"kick", "x......."}, {"snare", "........x.x.xxxx"}},
      .bass = {"R.......R.......", "R...5...R...5...", "R.R.5.5.R.R.5.5.", "R.O.5.O.R.O.5.O."},
      .comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."},
      .arp = {"", "", "0.1.2.1.0.1.2.1.", ""},
      .counter = {"x...............", "x...............", "x.......x.......", "x...x...x...x..."},
      .leadRhythms = {"x.x.x.x.x...x...", "x...x.x.x.x.x.x.", "x.xxx.x.x.x.x..."},
      .leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "xxx.x.x.xxx.x.x.", "x.xxx.x.x.xxx.x."},
      .lead = "harp",
      .bassInst = "pedal",
      .chordInst = "organ",
      .arpInst = "harp",
      .counterInst = "bells",
      .harmonicMinor = true,  // the dominant takes the leading tone
      .ending = 'r',
  };
}

// The instruments of both arrangements.
Kit CathedralKit(const Beats& beats) {
  // Bass and chords strike every half bar in the calm patterns, which is two beats. The gates of
  // pedal and organ stay just under that, 1.6 and 1.9 beats, so that one chord is let go before
  // the next begins: at 0.5 s a beat the organ holds for 0.95 s of the 1 s between strokes.
  const double beat = beats.normal;
  // The organ's partials go by position: the two zeros hold the sixth and seventh places, so that
  // 0.15 falls on the eighth. Without them it would move down to the sixth. Harp and bells set
  // their own length, shorter than the gate and three releases would give: 0.6 s instead of 0.35 +
  // 0.75 = 1.1 s for the harp, and 1.2 s instead of 0.02 + 2.7 = 2.72 s for the bells, which keeps
  // their long tails from piling up.
  return {
      {"kick", D(Kick(120, 48, 0.15, 0.2, 0.3, 0.6))},
      {"snare", D(Snare(190, 0.12, 1000, 7000, 0.4, 0.42))},
      {"hat", D(Hat(0.022, 0.1, 380))},
      {"crash", D(Crash(1.2, 0.2, 300))},
      {"pedal", T(Patch{.osc = Osc::Organ,
                        .partials = {1.0, 0.5, 0.2, 0.1},
                        .attack = 0.02,
                        .sustain = 1.0,
                        .release = 0.1,
                        .gate = beat * 1.6,
                        .gain = 0.4})},
      {"organ", T(Patch{.osc = Osc::Organ,
                        .partials = {1.0, 0.8, 0.5, 0.3, 0.25, 0, 0, 0.15},
                        .attack = 0.015,
                        .sustain = 1.0,
                        .release = 0.12,
                        .gate = beat * 1.9,
                        .vibratoRate = 6.5,
                        .vibratoCents = 3,
                        .vibratoDelay = 0.0,
                        .gain = 0.1})},
      {"harp", T(Patch{.osc = Osc::Pluck,
                       .pluckBright = 1.0,
                       .pluckDamp = 0.996,
                       .sustain = 1.0,
                       .release = 0.25,
                       .gate = 0.35,
                       .highPass = 180,
                       .length = 0.6,
                       .gain = 0.26})},
      // Tubular bells: a clear strike note over partials that stretch away from the
      // harmonics.
      {"bells", T(Patch{.osc = Osc::Organ,
                        .partials = {1.0, 0.6, 0.4, 0.25, 0.2},
                        .partialRatios = {1.0, 2.0, 3.01, 4.17, 5.43},
                        .partialDecay = 1.2,
                        .attack = 0.001,
                        .decay = 1.2,
                        .sustain = 0,
                        .release = 0.9,
                        .gate = 0.02,
                        .length = 1.2,
                        .gain = 0.15})},
  };
}

Song Cathedral(const Beats& beats) {
  // The remix has 84 bars, with sections starting at bars 0, 8, 24, 32, 40, 56, 64 and 80. Each
  // stop is placed one beat before a c section, at 40 and 64, and is one beat long. These bar
  // numbers are counted by hand from the section lengths, so a longer section before them means
  // moving the stops as well. The drum, bass and comp rows are not named and stay those of
  // CathedralNormal.
  return {.normal = CathedralNormal(),
          // -MAX-: every section one step busier, running sixteenths, and two held breaths (stops).
          .remix =
              Remix{
                  .seed = 113,
                  .sections = {{S("intro", 8, 1, 0, 0, true), S("a", 16, 2, 0, 'A', true),
                                S("b", 8, 2, 1, 'B', true, true), S("a", 8, 2, 0, 'A', true),
                                S("c", 16, 3, 2, 'C', true, true), S("toccata", 8, 2, 3, 0, true),
                                S("c", 16, 3, 2, 'C', true, true), S("outro", 4, 1, 0, 0)}},
                  .arp = {{"0.1.2.1.0.1.2.1.", "", "0121012101210121", ""}},
                  .leadRhythms = {{"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x.", "xxx.x.x.xxx.x.x."}},
                  .stops = {{{BarTick(40) - kBeat, kBeat}, {BarTick(64) - kBeat, kBeat}}},
              },
          .kit = CathedralKit(beats)};
}

// ---- Kite Festival Morning: folk dance ------------------------------------------------
// The arrangement of the normal chart.
SongDef KiteNormal() {
  // Eighty-eight bars. The first two a sections are alike except for the fill flag, so the fill
  // comes only with the second. The two conga rows are the same in the last three patterns and
  // share no cell: congah in 4, 8, 12 and 15, congal in 1, 7 and 11, as two hands would play them.
  // The busier patterns add clap, tamb or bongo around that figure instead of changing it.
  return {
      .seed = 127,
      .progressions = {{0, 3, 4, 0}, {0, 4, 5, 3}, {3, 0, 4, 0}, {5, 3, 4, 0}},
      .sections = {S("intro", 8, 0, 0, 0), S("a", 8, 1, 0, 'A'), S("a", 8, 1, 0, 'A', true),
                   S("b", 8, 2, 3, 'B', true, true, 'b'), S("a", 8, 1, 0, 'A'),
                   S("c", 16, 2, 1, 'C', true, true), S("dance", 8, 2, 2, 0, true, false, 'r'),
                   S("c", 16, 3, 1, 'C', true, true), S("outro", 8, 1, 0, 0)},
      .drums = {Pattern{{"shaker", "x.x.x.x.x.x.x.x."}, {"congal", "x.......x......."}},
                Pattern{{"kick", "x.......x......."},
                        {"congah", "...x...x...x..x."},
                        {"congal", "x.....x...x....."},
                        {"shaker", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.......x......."},
                        {"congah", "...x...x...x..x."},
                        {"congal", "x.....x...x....."},
                        {"shaker", "x.x.x.x.x.x.x.x."},
                        {"tamb", "....x.......x..."},
                        {"clap", "....x.......x..."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"congah", "...x...x...x..x."},
                        {"congal", "x.....x...x....."},
                        {"bongo", "x.xx.xx.x.xx.xx."},
                        {"tamb", "....x.......x..."},
                        {"shaker", "x.x.x.x.x.x.x.x."}}},
      .fill = {{"congah", "x.x.x.x.x.x.xxxx"},
               {"congal", "x...x...x...x..."},
               {"bongo", "..x...x...x.x.x."}},
      .bass = {"R.......5.......", "R...5...R...5...", "R.5.R.5.R.5.O.5.", "R.5.O.5.R.5.O.A."},
      .comp = {"x.......x.......", "..x...x...x...x.", "..x...x...x...x.", "x.x.x.x.x.x.x.x."},
      .arp = {"", "", "0.1.2.1.3.1.2.1.", "0.1.2.1.0.1.2.1."},
      .leadRhythms = {"x.x.x.x.x...x...", "x..xx.x.x.x.x...", "x.x.x...x.x.x.x."},
      .leadRhythmsBusy = {"x.xxx.xxx.x.xxx.", "x.x.xxx.x.x.xxx."},
      .lead = "whistle",
      .chordInst = "accordion",
      .arpInst = "mandolin",
      .ending = 'c',
  };
}

// Evening Wind: slower and wistful, its own sounds, the tempo easing back at the end.
SongDef KiteAlternative() {
  // A complete arrangement, not a remix, so nothing is taken over from KiteNormal and each list
  // has to be given here. The sections start at bars 0, 4, 16, 24, 36, 40 and 52. That places the
  // tempo changes: 24 is the first c, 36 is dusk, and 53 and 55 slow the second and the last bar
  // of the outro. A change in the section lengths has to move them too. The starting tempo is not
  // in the list, because it comes from the record.
  return {
      .seed = 131,
      .progressions = {{5, 3, 0, 4}, {3, 4, 5, 5}, {0, 4, 5, 3}, {3, 0, 4, 4}},
      .sections = {S("intro", 4, 1, 0, 0), S("a", 12, 2, 0, 'A', true),
                   S("b", 8, 2, 1, 'B', true, true), S("c", 12, 3, 2, 'C', true, true),
                   S("dusk", 4, 1, 3, 0, true), S("c", 12, 3, 2, 'C', true, true),
                   S("outro", 4, 1, 0, 'A')},
      .drums = {Pattern{{"shakereve", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kickeve", "x.......x......."},
                        {"shakereve", "x.x.x.x.x.x.x.x."},
                        {"congaeve", "...x......x....."}},
                Pattern{{"kickeve", "x.......x......."},
                        {"shakereve", "xxxxxxxxxxxxxxxx"},
                        {"congaeve", "...x..x...x..x.."}},
                Pattern{{"kickeve", "x.....x.x......."},
                        {"shakereve", "xxxxxxxxxxxxxxxx"},
                        {"congaeve", "x..x..x...x..xx."}}},
      .fill = {{"kickeve", "x......."}, {"congaeve", "x.x.x.x.xxxxxxxx"}},
      .crash = "crasheve",
      .bass = {"R.......5.......", "R.....5.R.......", "R...5...R...5.A.", "R.5.R.5.R.5.O.A."},
      .comp = {"x...............", "x.......x.......", "x.......x.......", "x...x...x...x..."},
      .arp = {"0.1.2.3.2.1.2.3.", "0.1.2.3.4.3.2.1.", "0121012101210121", "0123432101234321"},
      .leadRhythms = {"x.x.x.x.x.x.x...", "x..x..x.x.x.x.x.", "x.x...x.x.xxx..."},
      .leadRhythmsBusy = {"x.xxx.x.xxx.x.x.", "xx.x.xx.x.xx.xx."},
      .lead = "whistleeve",
      .bassInst = "basseve",
      .chordInst = "accoeve",
      .arpInst = "harpeve",
      .tempos = {{BarTick(24), 124}, {BarTick(36), 131}, {BarTick(53), 122}, {BarTick(55), 112}},
  };
}

// The instruments of both arrangements.
Kit KiteKit(const Beats& beats) {
  const double beat = beats.normal;
  // The beat of the alternative arrangement, which has its own starting tempo. The gates of
  // accoeve and whistleeve and the echo of whistleeve use it; the other sounds of that arrangement
  // are given in seconds.
  const double slow = beats.alt;
  // Both arrangements draw on this one list, so their instruments need different names. The length
  // of accoeve is written in normal beats: beat * 0.9 + 0.08 * 3 is just what the accordion gets
  // from its gate and three releases, 0.69 s at 0.5 s a beat. Both therefore last equally long,
  // although their gates differ. The whistleeve patch sets 2.5 slow beats, so that echoes at 0.75,
  // 1.5 and 2.25 beats still start inside it.
  return {
      {"kick", D(Kick(95, 55, 0.2, 0.1, 0.0, 0.6))},  // a frame drum
      {"congah", D(Woody(330, 0.1, 0.5, 0.35))},
      {"congal", D(Woody(220, 0.14, 0.5, 0.38))},
      {"bongo", D(Woody(480, 0.06, 0.8, 0.25))},
      {"shaker", D(Shaker(0.03, 0.13))},
      {"tamb", D(With(Hat(0.12, 0.14, 600), {.noiseLevel = 0.8}))},
      {"clap", D(Clap(0.08, 0.25))},
      {"crash", D(Crash(0.8, 0.18, 420))},
      {"bass", T(Patch{.osc = Osc::Pluck,
                       .pluckBright = 0.45,
                       .pluckDamp = 0.995,
                       .sustain = 1.0,
                       .release = 0.1,
                       .gate = 0.3,
                       .cutoff = 1300,
                       .gain = 0.45})},
      {"accordion", T(Patch{.osc = Osc::Pulse,
                            .pulseWidth = 0.35,
                            .unison = 2,
                            .detuneCents = 12,  // the musette beat of two reeds
                            .attack = 0.02,
                            .sustain = 0.9,
                            .release = 0.08,
                            .gate = beat * 0.9,
                            .cutoff = 2600,
                            .gain = 0.08})},
      {"whistle", T(Patch{.osc = Osc::Sine,
                          .attack = 0.025,
                          .sustain = 0.9,
                          .release = 0.08,
                          .gate = beat * 0.7,
                          .vibratoRate = 6.2,
                          .vibratoCents = 22,
                          .vibratoDelay = 0.08,
                          .pitchDropCents = -40,  // slides up into the note
                          .pitchDropTime = 0.02,
                          .noiseLevel = 0.05,
                          .noiseCutoff = 3000,
                          .gain = 0.26})},
      {"mandolin", T(Patch{.osc = Osc::Pluck,
                           .pluckBright = 0.85,
                           .pluckDamp = 0.994,
                           .sustain = 1.0,
                           .release = 0.12,
                           .gate = 0.1,
                           .length = 0.5,
                           .gain = 0.16})},
      {"kickeve", D(Kick(85, 50, 0.22, 0.05, 0.0, 0.5))},
      {"congaeve", D(Woody(280, 0.12, 0.4, 0.3))},
      {"shakereve", D(Shaker(0.06, 0.1))},
      {"crasheve", D(Crash(1.2, 0.14, 380))},
      {"basseve", T(Patch{.osc = Osc::Pluck,
                          .pluckBright = 0.3,
                          .pluckDamp = 0.995,
                          .sustain = 1.0,
                          .release = 0.1,
                          .gate = 0.3,
                          .cutoff = 1300,
                          .gain = 0.42})},
      {"accoeve", T(Patch{.osc = Osc::Pulse,
                          .pulseWidth = 0.35,
                          .unison = 2,
                          .detuneCents = 12,  // the musette beat of two reeds
                          .attack = 0.12,
                          .sustain = 0.9,
                          .release = 0.08,
                          .gate = slow * 1.8,
                          .cutoff = 1600,
                          .length = beat * 0.9 + 0.08 * 3,
                          .gain = 0.07})},
      {"whistleeve", T(Patch{.osc = Osc::Sine,
                             .attack = 0.025,
                             .sustain = 0.9,
                             .release = 0.08,
                             .gate = slow * 0.8,
                             .vibratoRate = 6.2,
                             .vibratoCents = 16,
                             .vibratoDelay = 0.08,
                             .pitchDropCents = -40,  // slides up into the note
                             .pitchDropTime = 0.02,
                             .noiseLevel = 0.05,
                             .noiseCutoff = 3000,
                             .echoTime = slow * 0.75,
                             .echoFeedback = 0.2,
                             .echoLevel = 0.25,
                             .length = slow * 2.5,
                             .gain = 0.22})},
      {"harpeve", T(Patch{.osc = Osc::Pluck,
                          .pluckBright = 0.6,
                          .pluckDamp = 0.997,
                          .sustain = 1.0,
                          .release = 0.12,
                          .gate = 0.1,
                          .length = 0.7,
                          .gain = 0.15})},
  };
}

// With alt set, Alternative returns that arrangement as it stands and does not look at normal.
// AllSongs writes the record's key into both, so neither of them names one.
Song Kite(const Beats& beats) {
  return {.normal = KiteNormal(), .alt = KiteAlternative(), .kit = KiteKit(beats)};
}

// ---- Rust Engine: industrial techno ---------------------------------------------------
// The arrangement of the normal chart.
SongDef RustNormal() {
  // Eighty-eight bars. The grind row steps by three cells, 1, 4, 7, 10 and 13, against the kick on
  // every fourth, so the two meet only on the first and the last beat; that friction drives the
  // top pattern. The clap holds beats two and four, and the snare is kept for the fill, where it
  // runs from eighths into sixteenths.
  return {
      .seed = 139,
      .progressions = {{0, 0, 5, 6}, {0, 3, 0, 4}, {5, 6, 0, 0}, {0, 5, 3, 4}},
      .sections = {S("intro", 8, 0, 0, 0, true), S("build", 8, 1, 1, 0, true, false, 'r'),
                   S("a", 12, 1, 0, 'A', true), S("c", 16, 2, 2, 'C', true, true),
                   S("break", 12, 0, 3, 'B', true, false, 'b'),
                   S("a", 8, 2, 0, 'A', true, false, 'r'), S("c", 16, 3, 2, 'C', true, true),
                   S("outro", 8, 1, 0, 0)},
      .drums = {Pattern{{"kick", "x...x...x...x..."}, {"hat", "..x...x...x...x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"hat", "..x...x...x...x."},
                        {"clap", "....x.......x..."},
                        {"anvil", "...x......x....."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"clap", "....x.......x..."},
                        {"anvil", "...x......x....."},
                        {"noise", ".......x........"}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"clap", "....x.......x..."},
                        {"grind", "x..x..x..x..x..."},
                        {"ohat", "..x...x...x...x."},
                        {"anvil", "...x......x..x.."}}},
      .fill = {{"kick", "x...x...x...x..."},
               {"snare", "x.x.x.x.xxxxxxxx"},
               {"noise", "..............x."}},
      .bass = {"R...R...R...R...", "..R...R...R...R.", "R.RR..RR.RR..R.R", "RRR.RRR.RRR.R5RO"},
      .comp = {"", "x...............", "x..x..x.........", "x..x..x...x..x.."},
      .leadRhythms = {"x.x.x...x.x.x...", "x...x..x..x.x...", "xx.x.x..x.x.x.x."},
      .leadRhythmsBusy = {"x.xxx.xxx.xxx.xx", "x.x.xxx.x.xxx.x."},
      .lead = "lead",
      .chordInst = "stab",
      .ending = 'c',
  };
}

// The instruments of both arrangements.
Kit RustKit() {
  // With turns recipes for one sound into others. The Woody recipe sets no noise fields and the
  // Snare recipe no metal fields, so grind has to give its noise level, decay and band together,
  // and the snare its metal level, base and decay. The noise is a Shaker moved down to 300 to 4000
  // Hz; as no length is given, it keeps the recipe's 0.2 * 4 + 0.025 = 0.825 s.
  return {
      {"kick", D(Kick(150, 42, 0.16, 0.6, 2.5, 0.75))},
      {"snare", D(With(Snare(180, 0.1, 600, 6000, 0.5, 0.5),
                       {.metalLevel = 0.6, .metalBase = 700, .metalDecay = 0.08}))},
      {"hat", D(Hat(0.02, 0.1, 610))},
      {"ohat", D(Hat(0.12, 0.12, 610))},
      {"clap", D(Clap(0.11, 0.35))},
      {"crash", D(With(Crash(0.9, 0.22, 520), {.drive = 2}))},
      {"noise", D(With(Shaker(0.2, 0.22), {.noiseLow = 300, .noiseHigh = 4000, .drive = 3}))},
      {"anvil", D(With(Woody(620, 0.12, 4.0, 0.2), {.toneFmRatio = 2.71}))},
      {"grind", D(With(Woody(90, 0.08, 6.0, 0.25), {.noiseLevel = 0.6,
                                                    .noiseDecay = 0.06,
                                                    .noiseLow = 200,
                                                    .noiseHigh = 3000,
                                                    .drive = 3}))},
      {"bass", T(Patch{.osc = Osc::Saw,
                       .unison = 2,
                       .detuneCents = 22,
                       .release = 0.05,
                       .gate = 0.1,
                       .cutoff = 500,
                       .cutoffEnv = 1800,
                       .cutoffDecay = 0.05,
                       .drive = 3,
                       .gain = 0.38})},
      {"stab", T(Patch{.osc = Osc::Square,
                       .unison = 2,
                       .detuneCents = 25,
                       .release = 0.08,
                       .gate = 0.12,
                       .cutoff = 2200,
                       .drive = 1.5,
                       .noiseLevel = 0.25,
                       .noiseCutoff = 1500,
                       .gain = 0.13})},
      {"lead", T(Patch{.osc = Osc::Saw,
                       .unison = 2,
                       .detuneCents = 35,  // the sour beating of two saws
                       .release = 0.08,
                       .gate = 0.16,
                       .cutoff = 3000,
                       .drive = 1,
                       .gain = 0.22})},
  };
}

Song Rust(const Beats&) {
  // Section by section the remix keeps the bars, progressions, melodies and turns of RustNormal
  // and only raises the intensity by one: 0, 1, 1, 2, 0, 2 become 1, 2, 2, 3, 1, 3. The second c
  // is already at 3, the top of the four-entry lists, and stays there. As the drum and bass rows
  // are shared, the busier sound comes from the higher intensity, and a change to those rows is
  // heard in both arrangements.
  return {
      .normal = RustNormal(),
      // Overdrive: every part one step harder, with sixteenth bass and busier lines.
      .remix =
          Remix{
              .seed = 149,
              .sections = {{S("intro", 8, 1, 0, 0, true), S("build", 8, 2, 1, 0, true, false, 'r'),
                            S("a", 12, 2, 0, 'A', true), S("c", 16, 3, 2, 'C', true, true),
                            S("break", 12, 1, 3, 'B', true, false, 'b'),
                            S("a", 8, 3, 0, 'A', true, false, 'r'),
                            S("c", 16, 3, 2, 'C', true, true), S("outro", 8, 2, 0, 0)}},
              .leadRhythms = {{"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x."}},
              .leadRhythmsBusy = {{"x.xxx.xxx.xxx.xx", "xx.xxx.xxx.xx.x."}},
          },
      .kit = RustKit()};
}

// ---- Starling: trance ----------------------------------------------------------------
// The arrangement of the normal chart.
SongDef StarlingNormal() {
  // Ninety-two bars. The bass rows leave cells 1, 5, 9 and 13 free, where the kick strikes, so the
  // two low sounds take turns; a bass note on the beat would cover the kick. The second arp row
  // steps by three cells against the beat of four. The fill is played by the clap, since this kit
  // has no snare. Lead and arp share the pluck.
  return {
      .seed = 151,
      .progressions = {{5, 3, 0, 4}, {3, 4, 5, 5}, {0, 4, 5, 3}, {3, 0, 4, 4}},
      .sections = {S("intro", 8, 0, 0, 0, true), S("build", 16, 1, 0, 'A', true),
                   S("breakdown", 16, 0, 1, 'B'), S("rise", 8, 2, 3, 0, true, false, 'r'),
                   S("drop", 16, 3, 0, 'C', true, true), S("break", 8, 1, 2, 0, true, false, 'b'),
                   S("drop", 16, 3, 0, 'C', true, true), S("outro", 4, 0, 0, 0)},
      .drums = {Pattern{{"kick", "x...x...x...x..."}, {"hat", "..x...x...x...x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"hat", "..x...x...x...x."},
                        {"clap", "....x.......x..."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"hat", "x.x.x.x.x.x.x.x."},
                        {"clap", "....x.......x..."},
                        {"ohat", "..x...x...x...x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"hat", "xxxxxxxxxxxxxxxx"},
                        {"clap", "....x.......x..."},
                        {"ohat", "..x...x...x...x."}}},
      .fill = {{"kick", "x...x...x...x..."}, {"clap", "....x...x.x.xxxx"}},
      .bass = {"", "..R...R...R...R.", "..RR..RR..RR..RR", ".RRR.RRR.RRR.RRR"},
      .comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."},
      .arp = {"", "0..1..2..0..1..2", "0.1.2.0.1.2.0.1.", "0.1.2.3.2.1.2.3."},
      .leadRhythms = {"x..x..x...x.x...", "x.x.x..x..x.x...", "x..x..x.x...x..."},
      .leadRhythmsBusy = {"x.xx.xx.x.xx.xx.", "x..x..x.x.xx.x.x"},
      .lead = "pluck",
      .arpInst = "pluck",
      .ending = 's',
  };
}

// Murmuration: the flock changes speed: a slower breakdown, a stop, a faster last drop.
Remix StarlingRemix() {
  // The sections start at bars 0, 4, 20, 28, 36, 52, 60 and 76, and the tempo changes sit on them:
  // 144 at the breakdown, 156 at the rise, 168 at the first drop, 176 at the last and 168 again at
  // the outro. The break at 52 has no entry and goes on at 168. The first stop is placed a beat
  // before bar 36 with a length of two beats, the second half a beat before bar 60 with a length
  // of one. Changing a section's bars means moving both lists.
  return {
      .seed = 157,
      .sections = {{S("intro", 4, 1, 0, 0, true), S("build", 16, 2, 0, 'A', true),
                    S("breakdown", 8, 1, 1, 'B', true), S("rise", 8, 2, 3, 0, true),
                    S("drop", 16, 3, 0, 'C', true, true), S("break", 8, 2, 2, 'B', true),
                    S("drop", 16, 3, 0, 'C', true, true), S("outro", 4, 1, 0, 0)}},
      .arp = {{"0.1.2.0.1.2.0.1.", "0.1.2.0.1.2.0.1.", "0.1.2.3.2.1.2.3.", "0123432101234321"}},
      .leadRhythms = {{"x.xx.xx.x.xx.x..", "x..x..x.x.xx.x.x"}},
      .leadRhythmsBusy = {{"x.xx.xx.x.xx.xx.", "xx.x.xx.x.xx.x.x"}},
      .arpInst = "",  // the plucks are the player's: the remix leaves the arpeggios out
      .tempos = {{{BarTick(20), 144},
                  {BarTick(28), 156},
                  {BarTick(36), 168},
                  {BarTick(60), 176},
                  {BarTick(76), 168}}},
      .stops = {{{BarTick(36) - kBeat, 2 * kBeat}, {BarTick(60) - kBeat / 2, kBeat}}},
  };
}

// The instruments of both arrangements.
Kit StarlingKit(const Beats& beats) {
  // The kit is built once, from the normal starting tempo. The pad's gate and the pluck's echo
  // keep that timing through the tempo changes of the remix, where they no longer match the beat
  // exactly.
  const double beat = beats.normal;
  // The pluck needs its own length because of the echo: repeats at 0.75, 1.5 and 2.25 beats all
  // start before 2.4 beats, while the gate and three releases would end after 0.06 + 0.36 = 0.42
  // s. The bass gate of 0.09 s is shorter than a sixteenth at tempos up to about 166 beats a
  // minute, which keeps its repeated notes apart.
  return {
      {"kick", D(Kick(150, 48, 0.17, 0.3, 1.0, 0.6))},
      {"clap", D(Clap(0.13, 0.35))},
      {"hat", D(Hat(0.025, 0.1, 560))},
      {"ohat", D(Hat(0.11, 0.13, 560))},
      {"crash", D(Crash(1.1, 0.22, 400))},
      {"bass", T(Patch{.osc = Osc::Saw,
                       .release = 0.04,
                       .gate = 0.09,
                       .cutoff = 350,
                       .cutoffEnv = 1500,
                       .cutoffDecay = 0.05,
                       .resonance = 0.3,
                       .gain = 0.36})},
      {"pad", T(Patch{.osc = Osc::Saw,
                      .unison = 5,
                      .detuneCents = 22,  // the wide shimmer of a stack of saws
                      .attack = 0.15,
                      .sustain = 0.9,
                      .release = 0.3,
                      .gate = beat * 1.5,
                      .cutoff = 3800,
                      .gain = 0.13})},
      {"pluck", T(Patch{.osc = Osc::Saw,
                        .unison = 2,
                        .detuneCents = 9,
                        .decay = 0.2,
                        .sustain = 0.2,
                        .release = 0.12,
                        .gate = 0.06,
                        .cutoff = 700,
                        .cutoffEnv = 5000,
                        .cutoffDecay = 0.09,
                        .echoTime = beat * 0.75,
                        .echoFeedback = 0.3,
                        .echoLevel = 0.3,
                        .length = beat * 2.4,
                        .gain = 0.32})},
  };
}

Song Starling(const Beats& beats) {
  return {.normal = StarlingNormal(), .remix = StarlingRemix(), .kit = StarlingKit(beats)};
}

// ---- Moth Parade at Dusk: swing / jazz-hop -------------------------------------------
// The arrangement of the normal chart.
SongDef MothNormal() {
  // Seventy-two bars. The rows are written straight, in sixteen even cells, and swing is a flag
  // for the whole song. In the first three patterns the ride plays a plain stroke on beats one and
  // three and adds an off-beat stroke after two and four, with the hat on two and four. The two
  // solos are a pair of twelve bars each: the first over progression 2 with melody C, the second
  // over progression 3 with melody B and a crash.
  return {
      .swing = true,
      .seed = 163,
      .progressions = {{1, 4, 0, 5}, {3, 4, 2, 5}, {0, 5, 1, 4}, {3, 2, 1, 4}},
      .sections = {S("intro", 4, 0, 0, 0), S("head", 16, 1, 0, 'A', true),
                   S("bridge", 8, 2, 1, 'B', true, true), S("head", 8, 1, 0, 'A', true),
                   S("solo", 12, 2, 2, 'C', true, false, 'b'), S("solo", 12, 2, 3, 'B', true, true),
                   S("shout", 8, 3, 2, 'C', true, true, 'r'), S("outro", 4, 0, 0, 'A')},
      .drums = {Pattern{{"ride", "x...x.x.x...x.x."}, {"hat", "....x.......x..."}},
                Pattern{{"kick", "x.........x....."},
                        {"snare", "....x.......x..."},
                        {"ride", "x...x.x.x...x.x."},
                        {"hat", "....x.......x..."}},
                Pattern{{"kick", "x......x..x....."},
                        {"snare", "....x.......x..."},
                        {"ride", "x...x.x.x...x.x."},
                        {"hat", "....x.......x..."},
                        {"rim", "..x.......x....."}},
                Pattern{{"kick", "x......x..x..x.."},
                        {"snare", "....x..x....x.x."},
                        {"ride", "x.x.x.x.x.x.x.x."},
                        {"hat", "....x...x...x..."},
                        {"ohat", "......x.......x."}}},
      .fill = {{"kick", "x..............."},
               {"snare", "....x.x.x.x.x.xx"},
               {"rim", "..x..........x.."}},
      .bass = {"R.......5.......", "R...3...5...A...", "R...3...5...A...", "R...3.5.5...A.A."},
      .comp = {"x...............", "x.....x.........", "..x...x.....x...", "x..x..x...x..x.."},
      .leadRhythms = {"x.x.x...x.x.x...", "x...x.x.x.x.x.x.", "..x.x.x.x...x...",
                      "x.x.x.x...x.x..."},
      .leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x."},
      .lead = "trumpet",
      .chordInst = "piano",
      .blueNotes = true,  // and the bass walks in by half steps where the list has them
      .ending = 'c',
  };
}

// The instruments of both arrangements.
Kit MothKit(const Beats& beats) {
  // The middle bass rows strike on every beat, and the bass gate of 0.9 beats lets each note go
  // just before the next: at 0.5 s a beat it holds for 0.45 s. The gates of piano and trumpet are
  // in beats for the same reason, so the phrasing survives a new tempo.
  const double beat = beats.normal;
  // Ride, hat and ohat are one Hat recipe with three decays. The ride's 0.45 s gives 0.45 * 4 +
  // 0.01 = 1.81 s, so its strokes run into each other as a wash, while the hat ends after 0.11 s.
  // The bass mixes a plucked string with a subLevel of 0.3 and a low cutoff, which keeps the pluck
  // soft and the pitch clear.
  return {
      {"kick", D(Kick(100, 50, 0.18, 0.15, 0.2, 0.65))},
      {"snare", D(Snare(200, 0.12, 1200, 6000, 0.3, 0.4))},  // brushes
      {"ride", D(Hat(0.45, 0.1, 300))},
      {"hat", D(Hat(0.025, 0.1, 420))},
      {"ohat", D(Hat(0.2, 0.1, 420))},
      {"crash", D(Crash(1.0, 0.18, 280))},
      {"rim", D(Woody(1500, 0.02, 1.2, 0.22))},
      {"bass", T(Patch{.osc = Osc::Pluck,
                       .subLevel = 0.3,
                       .pluckBright = 0.35,
                       .pluckDamp = 0.995,
                       .sustain = 1.0,
                       .release = 0.1,
                       .gate = beat * 0.9,
                       .cutoff = 1100,
                       .gain = 0.38})},
      {"piano", T(Patch{.osc = Osc::Organ,
                        .partials = {1.0, 0.45, 0.25, 0.15, 0.1, 0.06},
                        .partialDecay = 2.0,
                        .attack = 0.002,
                        .decay = 0.8,
                        .sustain = 0.2,
                        .release = 0.25,
                        .gate = beat * 1.0,
                        .gain = 0.12})},
      {"trumpet", T(Patch{.osc = Osc::Saw,
                          .attack = 0.02,
                          .release = 0.08,
                          .gate = beat * 0.7,
                          .cutoff = 1500,
                          .resonance = 0.6,  // the nasal cup mute
                          .highPass = 300,
                          .drive = 0.6,
                          .vibratoCents = 12,
                          .vibratoDelay = 0.15,
                          .gain = 0.28})},
  };
}

Song Moth(const Beats& beats) { return {.normal = MothNormal(), .kit = MothKit(beats)}; }

// ---- Aurora Shift: half-time bass music ----------------------------------------------
// The arrangement of the normal chart.
SongDef AuroraNormal() {
  // Sixty-eight bars. The half-time feel comes from the snare: one stroke in cell 9, on beat
  // three, where a full-time pattern would have beats two and four. The third pattern, used by
  // both build sections, breaks this with a kick on every beat and a snare that thickens to
  // sixteenths, so the drop feels wide when the single stroke returns. Both builds use the same
  // intensity and progression, and have to be edited together. The impact sounds only in the fill.
  return {
      .seed = 173,
      .progressions = {{0, 5, 2, 6}, {5, 6, 0, 0}, {0, 3, 5, 4}, {3, 5, 6, 0}},
      .sections = {S("intro", 4, 0, 0, 0), S("a", 8, 1, 0, 'A', true),
                   S("build", 4, 2, 2, 'B', true, false, 'r'), S("drop", 16, 3, 0, 'C', true, true),
                   S("break", 8, 0, 1, 'A', true, false, 'b'),
                   S("build", 4, 2, 2, 'B', true, false, 'r'), S("drop", 16, 3, 0, 'C', true, true),
                   S("outro", 8, 1, 3, 0)},
      .drums = {Pattern{{"hat", "x...x...x...x..."}},
                Pattern{{"kick", "x.........x....."},
                        {"snare", "........x......."},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x...x...x...x..."},
                        {"snare", "....x...x...xxxx"},
                        {"hat", "x.x.x.x.x.x.x.x."}},
                Pattern{{"kick", "x.....x...x..x.."},
                        {"snare", "........x......."},
                        {"clap", "........x......."},
                        {"hat", "x.xxx.x.x.xxx.x."},
                        {"tom", ".............x.x"},
                        {"ohat", "......x........."}}},
      .fill = {{"kick", "x.......x......."},
               {"snare", "....x.x.xxxxxxxx"},
               {"impact", "x..............."}},
      .bass = {"", "R.......R.......", "R...R...R...R...", "R..R..R.R.R..R.O"},
      .comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."},
      .arp = {"0...1...2...3...", "0.1.2.3.2.1.2.3.", "0.1.2.3.2.1.2.3.", "0.1.2.1.0.1.2.1."},
      .leadRhythms = {"x...x...x.x.....", "x.x...x...x.x.x.", "x...x.x.x...x..."},
      .leadRhythmsBusy = {"x.xxx.x.x.xxx.x.", "x.x.xxx.x.x.xx.x"},
      .lead = "bell",
      .arpInst = "shimmer",
      .ending = 's',
  };
}

// Polar Night: the tempo drifts: a faster second part, a frozen moment, a slow thaw.
Remix AuroraRemix() {
  // The sections start at bars 0, 4, 12, 16, 32, 40, 44 and 60. The tempo goes to 124 at the first
  // drop, 100 at the break, 115 at the second build and 108 at the outro; the second drop at 44
  // has no entry and stays at 115. One stop is placed a beat before the first drop and is two
  // beats long, the other a beat before the second build and one beat long. Drums, fill and comp
  // are those of AuroraNormal.
  return {
      .seed = 181,
      // Night falls in the middle: the break thins to a bell over the pad, then builds
      // again.
      .sections = {{S("intro", 4, 0, 0, 0, true), S("a", 8, 2, 0, 'A', true),
                    S("build", 4, 2, 2, 'B', true), S("drop", 16, 3, 0, 'C', true, true),
                    S("break", 8, 0, 1, 'A'), S("build", 4, 2, 2, 'B', true),
                    S("drop", 16, 3, 0, 'C', true, true), S("outro", 4, 0, 3, 'A')}},
      .bass = {{"R...............", "R...R...R...R...", "R..R..R.R.R..R.O", "R.RR.RR.R.RR.R.O"}},
      .arp = {{"0...1...2...3...", "0.1.2.3.2.1.2.3.", "0121012101210121", "0123212301232123"}},
      .leadRhythms = {{"x.x.x.x.x.x.x.x.", "x.x.xxx.x.x.xx.x"}},
      .leadRhythmsBusy = {{"x.xxx.xxx.xxx.xx", "xx.xxx.xx.xxx.x."}},
      .tempos = {{{BarTick(16), 124}, {BarTick(32), 100}, {BarTick(40), 115}, {BarTick(60), 108}}},
      .stops = {{{BarTick(16) - kBeat, 2 * kBeat}, {BarTick(40) - kBeat, kBeat}}},
  };
}

// The instruments of both arrangements.
Kit AuroraKit(const Beats& beats) {
  // Gates and the shimmer's echo are set from the normal tempo when the kit is built, so they do
  // not follow the tempo changes of the remix.
  const double beat = beats.normal;
  // The bass wobble is a fixed rate: 115 / 60 * 2 is about 3.83 turns a second, two to a beat at
  // 115 beats a minute. Unlike the gates it does not read beat, so a new tempo for the song means
  // changing this number too. The impact starts from a Kick, which sets no noise fields, so the
  // change gives level, decay and band together; its length of 1.5 s replaces the 0.5 * 4 = 2 s of
  // the recipe.
  return {
      {"kick", D(Kick(130, 40, 0.25, 0.5, 1.5, 0.78))},
      {"snare", D(Snare(170, 0.2, 600, 7000, 0.7, 0.6))},
      {"hat", D(Hat(0.022, 0.1, 500))},
      {"ohat", D(Hat(0.2, 0.11, 500))},
      {"crash", D(Crash(1.2, 0.22, 350))},
      {"tom", D(Tom(110, 0.3, 0.5))},
      {"clap", D(Clap(0.15, 0.3))},
      {"impact", D(With(Kick(80, 30, 0.5, 0.8, 2.0, 0.6), {.noiseLevel = 0.5,
                                                           .noiseDecay = 0.5,
                                                           .noiseLow = 100,
                                                           .noiseHigh = 3000,
                                                           .length = 1.5}))},
      {"bass",
       T(Patch{.osc = Osc::Saw,
               .unison = 2,
               .detuneCents = 12,
               .subLevel = 0.5,
               .release = 0.1,
               .gate = beat * 1.6,
               .cutoff = 500,
               .resonance = 0.5,
               .wobbleRate = 115.0 / 60.0 * 2,  // the filter opens and shuts on every eighth
               .wobbleDepth = 3.0,
               .drive = 1.2,
               .gain = 0.4})},
      {"pad", T(Patch{.osc = Osc::Triangle,
                      .unison = 4,
                      .detuneCents = 14,
                      .attack = 0.4,
                      .sustain = 0.9,
                      .release = 0.3,
                      .gate = beat * 1.25,
                      .highPass = 200,
                      .gain = 0.13})},
      {"bell", T(Patch{.osc = Osc::Fm,
                       .fmRatio = 3.01,
                       .fmIndex = 3.0,
                       .fmIndexEnd = 0.3,
                       .fmIndexDecay = 0.3,
                       .attack = 0.001,
                       .decay = 0.8,
                       .sustain = 0,
                       .release = 0.7,
                       .gate = 0.02,
                       .length = 1.0,
                       .gain = 0.22})},
      {"shimmer", T(Patch{.osc = Osc::Fm,
                          .fmRatio = 4,
                          .fmIndex = 1.2,
                          .fmIndexEnd = 0.3,
                          .attack = 0.002,
                          .decay = 0.3,
                          .sustain = 0,
                          .release = 0.3,
                          .gate = 0.01,
                          .echoTime = beat * 0.5,
                          .echoFeedback = 0.35,
                          .echoLevel = 0.4,
                          .length = 1.0,
                          .gain = 0.08})},
  };
}

Song Aurora(const Beats& beats) {
  return {.normal = AuroraNormal(), .remix = AuroraRemix(), .kit = AuroraKit(beats)};
}

// ---- Last Lighthouse: epic orchestral electronica ------------------------------------
// The arrangement of the normal chart.
SongDef LighthouseNormal() {
  // Seventy-two bars. The taiko is in all four patterns and ties the form together; in the middle
  // two it groups the first half bar as three, three and two cells. The fill passes from tomm in
  // cells 5 and 7 to tomh in 9 and 11 and toml in 13, 15 and 16. After the storm the a section
  // returns for only four bars at intensity 1, so that the last c, at intensity 3, stands out
  // against it.
  return {
      .seed = 191,
      .progressions = {{0, 5, 2, 6}, {5, 6, 0, 0}, {0, 6, 5, 6}, {3, 5, 6, 0}},
      .sections = {S("intro", 4, 0, 0, 0), S("a", 12, 1, 0, 'A', true),
                   S("b", 8, 2, 3, 'B', true, true, 'r'), S("c", 16, 2, 1, 'C', true, true),
                   S("storm", 8, 3, 2, 0, true, true, 'b'), S("a", 4, 1, 0, 'A'),
                   S("c", 16, 3, 1, 'C', true, true, 'r'), S("outro", 4, 1, 0, 'A')},
      .drums = {Pattern{{"taiko", "x.......x......."}},
                Pattern{{"kick", "x.......x......."},
                        {"snare", "....x.......x..."},
                        {"taiko", "x..x..x........."}},
                Pattern{{"kick", "x.......x......."},
                        {"snare", "....x.......x..."},
                        {"taiko", "x..x..x........."},
                        {"hat", "x.x.x.x.x.x.x.x."},
                        {"tomh", "..........x.x..."},
                        {"tomm", ".............x.."}},
                Pattern{{"kick", "x.x.x...x.x.x..."},
                        {"snare", "....x.......x..x"},
                        {"taiko", "x..x..x.x..x..x."},
                        {"hat", "x.x.x.x.x.x.x.x."}}},
      .fill = {{"taiko", "x...x...x.x.x.x."},
               {"tomh", "........x.x....."},
               {"tomm", "....x.x........."},
               {"toml", "............x.xx"},
               {"snare", "..x...x........."}},
      .bass = {"R...............", "R.......R.......", "R...R...R...5...", "R.R.R.R.R.R.5.O."},
      .comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."},
      .arp = {"0...1...2...1...", "0.1.2.1.0.1.2.1.", "0121012101210121", "0121312101213121"},
      .leadRhythms = {"x...x...x.x.x...", "x.x.x...x...x.x.", "x...x.x.x...x..."},
      .leadRhythmsBusy = {"x.x.x.x.x.xxx.x.", "x.xxx.x.x.x.xxx."},
      .lead = "bell",
      .chordInst = "choir",
      .arpInst = "strings",
      .ending = 'r',
  };
}

// The instruments of both arrangements.
Kit LighthouseKit(const Beats& beats) {
  // The choir takes 0.35 s to swell, so its gate has to stay longer than that: 1.25 beats are
  // 0.625 s at 0.5 s a beat. The gate falls below the swell only when a beat is shorter than 0.28
  // s, at more than about 214 beats a minute.
  const double beat = beats.normal;
  // The taiko is a low Tom with more noise: level 0.3 and decay 0.06 s in place of the recipe's
  // 0.15 and 0.03 s, in the same band of 300 to 5000 Hz. Its length remains 0.5 * 4 = 2 s. The
  // strings play the arp rows, some of which have a note in every cell, so they start in 0.008 s
  // and are let go after 0.09 s. The bell ends at 1 s, where the gate and three releases would
  // give 2.42 s.
  return {
      {"kick", D(Kick(120, 42, 0.22, 0.4, 1.0, 0.75))},
      {"snare", D(Snare(190, 0.18, 700, 8000, 0.6, 0.55))},
      {"tomh", D(Tom(180, 0.3))},
      {"tomm", D(Tom(130, 0.35))},
      {"toml", D(Tom(90, 0.45))},
      {"crash", D(Crash(1.3, 0.24, 330))},
      {"hat", D(Hat(0.022, 0.09, 450))},
      {"taiko", D(With(Tom(70, 0.5, 0.3), {.noiseLevel = 0.3, .noiseDecay = 0.06, .drive = 1.0}))},
      {"bass", T(Patch{.osc = Osc::Saw,
                       .unison = 2,
                       .detuneCents = 8,
                       .subLevel = 0.5,
                       .attack = 0.02,
                       .release = 0.15,
                       .gate = beat * 1.6,
                       .cutoff = 450,
                       .gain = 0.4})},
      {"choir", T(Patch{.osc = Osc::Saw,
                        .unison = 3,
                        .detuneCents = 10,
                        .attack = 0.35,
                        .sustain = 0.9,
                        .release = 0.3,
                        .gate = beat * 1.25,
                        .cutoff = 1100,
                        .resonance = 0.55,  // a vowel-like peak
                        .vibratoRate = 5,
                        .vibratoCents = 7,
                        .gain = 0.13})},
      {"strings", T(Patch{.osc = Osc::Saw,
                          .unison = 3,
                          .detuneCents = 10,
                          .attack = 0.008,
                          .decay = 0.1,
                          .sustain = 0.6,
                          .release = 0.08,
                          .gate = 0.09,
                          .cutoff = 2600,
                          .gain = 0.18})},
      {"bell", T(Patch{.osc = Osc::Fm,
                       .fmRatio = 3.01,
                       .fmIndex = 2.2,
                       .fmIndexEnd = 0.3,
                       .fmIndexDecay = 0.4,
                       .attack = 0.001,
                       .decay = 0.9,
                       .sustain = 0,
                       .release = 0.8,
                       .gate = 0.02,
                       .length = 1.0,
                       .gain = 0.22})},
  };
}

Song Lighthouse(const Beats& beats) {
  return {.normal = LighthouseNormal(), .kit = LighthouseKit(beats)};
}

}  // namespace

// Works on a copy and leaves the song as it was. An alt of its own comes before a remix; with
// neither, the caller gets the normal arrangement again. A remix can change only what has a Take
// line below: the progressions, the lead, bass and chord instruments and the ending are not among
// them. A new field in Remix needs its line here, or setting it has no effect.
SongDef Alternative(const Song& song) {
  if (song.alt) return *song.alt;
  // The copy brings along the tonic and mode that AllSongs wrote into the normal arrangement,
  // which is how a remix gets its key.
  SongDef def = song.normal;
  if (!song.remix) return def;
  const Remix& r = *song.remix;
  // Take replaces a value only if the remix sets one. TidepoolRemix is the one that sets beats,
  // from 3 to 4, and so has to replace the pattern rows as well, since their length goes with the
  // bar. RustNormal's beats and rows pass through here unchanged.
  Take(def.beats, r.beats);
  Take(def.seed, r.seed);
  // The list is replaced whole, not section by section, so a remix has to write out its full form
  // even where it changes a single bar count.
  Take(def.sections, r.sections);
  Take(def.drums, r.drums);
  Take(def.fill, r.fill);
  Take(def.bass, r.bass);
  Take(def.comp, r.comp);
  Take(def.arp, r.arp);
  Take(def.leadRhythms, r.leadRhythms);
  Take(def.leadRhythmsBusy, r.leadRhythmsBusy);
  Take(def.arpInst, r.arpInst);
  // Tempos and stops are ticks counted from the start of the form. A remix with other section
  // lengths has to place its own, as StarlingRemix and AuroraRemix do.
  Take(def.tempos, r.tempos);
  Take(def.stops, r.stops);
  return def;
}

// Builds the songs afresh on each call and returns them in the order of the table. The folder ties
// a builder to its record, so a new song needs both a line in the table and a record under the
// same folder. One missing record throws, and the caller then gets no songs at all.
std::vector<Song> AllSongs() {
  // Each song's music by its folder, written at the tempos and in the scale of its record.
  const std::pair<const char*, Song (*)(const Beats&)> music[] = {
      {"lantern", Lanterns}, {"copper", Copper},        {"tidepool", Tidepool},
      {"orchard", Orchard},  {"ferry", Ferry},          {"comet", Comet},
      {"velvet", Velvet},    {"cathedral", Cathedral},  {"kite", Kite},
      {"rust", Rust},        {"starling", Starling},    {"moth", Moth},
      {"aurora", Aurora},    {"lighthouse", Lighthouse}};
  std::vector<Song> songs;
  for (const auto& [folder, make] : music) {
    const chart::SongRecord* record = chart::FindSong(folder);
    // Without the record there is neither a tempo to turn beats into seconds nor a scale for the
    // key, so the message names the folder and the build of the list ends here.
    if (!record) throw std::runtime_error(std::string("no song record for the music of ") + folder);
    // Sixty over the tempo gives the seconds of a beat: 120 makes 0.5 and 150 makes 0.4. This
    // comes before the builder runs, because the kits multiply their gates and echo times out to
    // seconds at once. The flag picks the starting tempo, false for the normal chart and true for
    // the alternative one. A later change of the tempo in the record reaches the sounds through
    // this line.
    Song song = make({.normal = 60.0 / chart::StartTempo(*record, false),
                      .alt = 60.0 / chart::StartTempo(*record, true)});
    song.folder = folder;
    // The key lives in the record, so the arrangements leave it out and get it here. Any tonic or
    // mode written in a SongDef above would be overwritten.
    const chart::Key key = chart::KeyOf(record->scale);
    // The expression &*song.alt points at the arrangement inside the song, not at a copy, so the
    // loop writes into the song itself. A remix is not in the list, because Alternative copies the
    // key from normal. The pointers hold only until the song is moved into the vector after the
    // loop.
    for (SongDef* def : {&song.normal, song.alt ? &*song.alt : nullptr}) {
      // Null for a song without an arrangement of its own under alt, which here means all but
      // Kite.
      if (!def) continue;
      def->tonic = key.tonic;
      def->mode = key.minor ? Mode::Minor : Mode::Major;
    }
    // Moved, since a song carries many lists and strings. The local song is not read again; the
    // next turn of the loop makes a new one.
    songs.push_back(std::move(song));
  }
  return songs;
}

// Turns a level into weights for the parts, a smallest gap in milliseconds, a largest chord and a
// peak for two seconds. The weights and the chord size depend on the level alone; the alternative
// flag changes only the gap and leaves the peak unset. Level 3, normal, gives Lead 100, Counter
// and Fill 60, a gap of 160 ms, single notes and a peak of 10.
ChartPlan PlanFor(int id, int level, bool alternative) {
  ChartPlan p;
  p.id = id;
  p.level = level;
  // The enum value is the index, so weight needs a slot for each Part. A part that a level does
  // not name keeps the value a new ChartPlan starts with.
  auto w = [&](Part part, float v) { p.weight[static_cast<int>(part)] = v; };
  // What a player plays grows with the level: the melody first, then fills, bass and
  // counter lines, then the drums, and at the top everything that moves.
  w(Part::Lead, 100);
  // Levels above 7 count as 7, and with 5, 6 and 7 they take the default case. A level below 1
  // matches no case and lands there as well. Between the cases no weight falls as the level rises:
  // Bass, for example, goes 20, 35, 45, 55 from level 2 to level 5. Keep that order when tuning,
  // or a part would fade on a harder chart.
  switch (std::min(level, 7)) {
    case 1:
      // Only three parts join the lead here. The gap of 270 ms is longer than an eighth at 120
      // beats a minute, which lasts 250 ms, and shorter than a quarter, 500 ms.
      w(Part::Counter, 30);
      w(Part::Crash, 20);
      w(Part::Fill, 20);
      p.minGapMs = 270;
      p.maxChord = 1;
      break;
    case 2:
      // Bass and Arp come in for the first time. With 220 ms the gap is now shorter than the 250
      // ms of an eighth at 120 beats a minute.
      w(Part::Counter, 50);
      w(Part::Fill, 40);
      w(Part::Crash, 30);
      w(Part::Bass, 20);
      w(Part::Arp, 20);
      p.minGapMs = 220;
      p.maxChord = 1;
      break;
    case 3:
      // Kick and Snare join, at the same weight so that neither outweighs the other; they keep
      // equal weights in the higher levels too. A sixteenth at 90 beats a minute, about 167 ms, is
      // just longer than the gap of 160 ms.
      w(Part::Counter, 60);
      w(Part::Arp, 40);
      w(Part::Fill, 60);
      w(Part::Crash, 40);
      w(Part::Bass, 35);
      w(Part::Kick, 25);
      w(Part::Snare, 25);
      p.minGapMs = 160;
      p.maxChord = 1;
      break;
    case 4:
      // Perc and Chord join with low weights, and this is the first level that lets two notes fall
      // together. A sixteenth lasts 130 ms at about 115 beats a minute, so that is where this gap
      // divides slower songs from faster ones.
      w(Part::Counter, 65);
      w(Part::Arp, 50);
      w(Part::Fill, 70);
      w(Part::Crash, 45);
      w(Part::Bass, 45);
      w(Part::Kick, 35);
      w(Part::Snare, 35);
      w(Part::Perc, 20);
      w(Part::Chord, 15);
      p.minGapMs = 130;
      p.maxChord = 2;
      break;
    default:
      // One set of weights serves level 5 and up, with Hat as the last part to join. Beyond this
      // point the levels differ only in the gap, the chord size and the peak set below.
      w(Part::Counter, 65);
      w(Part::Arp, 60);
      w(Part::Fill, 75);
      w(Part::Crash, 50);
      w(Part::Bass, 55);
      w(Part::Kick, 45);
      w(Part::Snare, 45);
      w(Part::Perc, 30);
      w(Part::Chord, 30);
      w(Part::Hat, 20);
      // Read from left to right: 5 gives 110 ms, 6 gives 90 ms and any other level in this case 75
      // ms. A sixteenth lasts that long at about 136, 167 and 200 beats a minute, so each step
      // lets sixteenths through in faster songs.
      p.minGapMs = level == 5 ? 110 : level == 6 ? 90 : 75;
      // Three notes together come only at level 7 and above; 5 and 6 stay at two, as in level 4.
      p.maxChord = level >= 7 ? 3 : 2;
      break;
  }
  // Comes after the switch so that it replaces the gap of any level, while the level's weights and
  // chord size remain. At 176 beats a minute, the fastest tempo change written in this file, a
  // sixteenth lasts about 85 ms and a thirty-second about 43 ms, so 62 ms lies between the two.
  if (alternative) p.minGapMs = 62;
  // The busiest two seconds grow with the level and never pass the next level's.
  static const int kPeak[8] = {0, 5, 7, 10, 12, 13, 15, 0};
  // The clamp keeps the index inside the eight entries: level 9 reads the last one and a negative
  // level the first. Levels 1 to 6 give 5, 7, 10, 12, 13 and 15, each below the next, and level 7
  // gives 0. An alternative chart skips the table and keeps the peak of a new ChartPlan.
  if (!alternative) p.peak2s = kPeak[std::clamp(level, 0, 7)];
  return p;
}

}  // namespace music
