// mix_report.h: the figures an author reads to judge how a chart's perfect play sounds: how
// much of the music the player's notes carry, whether a note is heard over the rest, slots that
// collide or cut each other, clicks, DC offset, the lead-in, the low end, the dynamics and the
// note density. Loudness comes from a meter the caller supplies (the chart tool's measures it
// to the broadcast loudness standard with libebur128).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "chartkit.h"

namespace chartkit {

constexpr int kMixRate = 44100;

// Loudness measurements on mono 44100 Hz signals in full-scale units (-1..1).
struct Meter {
  std::function<double(const std::vector<float>&)> integrated;  // LUFS, -inf when silent
  std::function<double(const std::vector<float>&)> range;       // loudness range, LU
  // Loudness-weighted mean square of x[preroll, preroll + n); the weighting filters run from
  // x[0], so the preroll settles them.
  std::function<double(const float* x, size_t preroll, size_t n)> power;
};

// The thresholds behind the figures.
struct MixRules {
  double buriedDb = 10.0;         // a note this far under the rest of the mix is buried
  double buriedWindowMs = 150.0;  // ... over the first part of its sound
  double audible = 0.01;          // -40 dBFS: a cut sound above it is still heard; a step
                                  // of the waveform above it clicks
  double cutWindowMs = 10.0;      // the level of a cut sound: its peak over what it would play
  double lowHz = 250.0;           // the low end
  int firstSampleLimit = 100;     // a sound that starts further from zero clicks
};

struct MixFigures {
  int notes = 0;
  double seconds = 0;  // length by the play clock
  double firstNoteSeconds = 0;
  double firstNoteBeats = 0;  // ticks / kTicksPerBeat
  double noteShare = 0;       // of the weighted energy, 0..1
  double loudness = 0;        // integrated, LUFS
  double backgroundLoudness = 0;
  double drop = 0;   // LU lost when every note is missed
  double range = 0;  // loudness range of the full mix, LU
  int buried = 0;
  int collisions = 0;       // notes with a background event on their slot and tick
  int cutNotes = 0;         // note sounds cut by a background restart while still heard
  int clicks = 0;           // restarts that leave a step in the waveform
  double dcDb = -200;       // mean of the mix, dBFS
  int firstSampleMax = 0;   // the largest first sample of the chart's sounds (16-bit)
  int firstSampleOver = 0;  // files whose first sample is beyond the limit
  double lowShare = 0;      // energy below lowHz, 0..1
  double notesPerSecond = 0;
  int peak2s = 0;                            // most notes within any two seconds
  int drumBars = 0;                          // distinct bars of unpitched sounds
  int unusedSlots = 0;                       // listed slots no event plays
  std::map<std::string, int> buriedBySound;  // file -> buried notes that play it
  std::vector<std::string> unusedSounds;     // the files of the unused slots
};

// One sound started by an event: where it plays in the mix, in samples.
struct SoundSpan {
  size_t event;
  int32_t slot;
  bool note;
  size_t start;
  size_t end;       // the sound's end, or where its slot restarts
  long cutBy = -1;  // the event that restarts the slot while the sound lasts
};

// A file stem ending in "_<note><octave>" is pitched; the rest are drums and effects.
bool IsPitchedFile(const std::string& file);

// Every sound of a perfect play with its span; lengths[slot] is each slot's sound length in
// samples (0: no sound).
std::vector<SoundSpan> Spans(const chart::ChartData& c, const chart::Timeline& tl,
                             const std::vector<size_t>& lengths);

// The peak of a slot's sound over the window it would still have played after offset.
double PeakAfter(const std::vector<float>& s, size_t offset, size_t window);

// A fourth-order low-pass (two Butterworth sections): the part of a signal below hz.
std::vector<float> LowPass(const std::vector<float>& x, double hz);

// Most notes within any window of ms milliseconds.
int PeakNotes(const chart::ChartData& c, const chart::Timeline& tl, double ms);

// Distinct bars of the unpitched sounds (drums, effects): each measure's hits as (offset,
// file); empty measures do not count.
int DistinctDrumBars(const chart::ChartData& c, const std::vector<std::string>& files);

// Whether a sound (a note's) is buried in the mix it is part of: over the first moments of
// the sound, its own weighted power lies more than the rules' margin under everything else's.
bool Buried(const std::vector<float>& mix, const std::vector<float>& sound, const SoundSpan& s,
            const Meter& meter, const MixRules& rules = {});

// All the figures of one chart. slots[s] is the decoded sound of slot s (empty when none) and
// files[s] its file name; sounds at other rates are taken frame by frame at the nearest time.
MixFigures MixReport(const chart::ChartData& c, const chart::Timeline& tl,
                     const std::vector<formats::Pcm>& slots, const std::vector<std::string>& files,
                     const Meter& meter, const MixRules& rules = {});

// The figures as the chart tool prints them, one "name: value" line each.
std::string FormatFigures(const MixFigures& f, const MixRules& rules = {});

}  // namespace chartkit
