// fixture_song.cpp: the importer's test song, written note by note (see smf_writer.h).
#include "smf_writer.h"

namespace smftest {
namespace {

// D minor: the scale's pitches from D4 by degree (0 = D4, 7 = D5, negative below).
int Degree(int d) {
  static const int kSteps[] = {0, 2, 3, 5, 7, 8, 10};
  int octave = d >= 0 ? d / 7 : -((6 - d) / 7);
  return 62 + 12 * octave + kSteps[d - 7 * octave];
}

struct Bar {
  int32_t start;
  int beats;
  int root;  // degree of the chord's root
};

}  // namespace

std::vector<uint8_t> FixtureSong(int division) {
  const int q = division;  // a quarter note
  // Two bars of intro, six of 4/4 at 110 BPM, then 3/4 at 132 BPM for six bars and a last one.
  std::vector<Bar> bars;
  int32_t at = 0;
  const int roots44[] = {0, 0, 0, 5, 2, 6, 0, 4};
  for (int root : roots44) bars.push_back({at, 4, root}), at += 4 * q;
  const int roots34[] = {3, 0, 5, 4, 0, 4, 0};
  for (int root : roots34) bars.push_back({at, 3, root}), at += 3 * q;
  const int32_t change = bars[8].start;

  TrackWriter conductor;
  conductor.Name("Lantern Steps").Bpm(0, 110).Meter(0, 4, 2).Bpm(change, 132).Meter(change, 3, 2);

  TrackWriter melody, chords, bass, drums, pad, shaker;
  melody.Name("lane middle").Program(0, 0, 0);
  chords.Name("Lane Right").Program(0, 1, 4);
  bass.Name("lane wide").Program(0, 2, 33);
  drums.Name("drums");
  pad.Name("pad").Program(0, 3, 89).Control(0, 3, 7, 80);
  shaker.Name("lane right ex");

  // A melody of its own: a rising and falling line over each bar's chord, eighths and quarters.
  const int shape[] = {0, 2, 4, 2, 1, 3, 4, 6};
  for (size_t b = 2; b < bars.size() - 1; ++b) {
    const Bar& bar = bars[b];
    for (int i = 0; i < bar.beats * 2; i += (i % 3 == 2) ? 2 : 1) {
      int len = (i % 3 == 2) ? q : q / 2;
      melody.Note(bar.start + i * q / 2, len - q / 8, 0, Degree(bar.root + shape[(i + b) % 8]),
                  84 + 8 * ((i + b) % 2));
    }
    // A three-note chord on the first beat and, in 4/4, on the third.
    for (int beat = 0; beat < bar.beats; beat += 2) {
      if (bar.beats == 3 && beat > 0) break;
      for (int third : {0, 2, 4})
        chords.Note(bar.start + beat * q, 2 * q - q / 4, 1, Degree(bar.root + third - 7), 76);
    }
    for (int beat = 0; beat < bar.beats; ++beat)
      bass.Note(bar.start + beat * q, q - q / 6, 2, Degree(bar.root - 14 + (beat % 2 ? 4 : 0)), 96);
  }
  for (size_t b = 0; b < bars.size() - 1; ++b) {
    const Bar& bar = bars[b];
    pad.Note(bar.start, bar.beats * q, 3, Degree(bar.root - 7), 64);
    pad.Note(bar.start, bar.beats * q, 3, Degree(bar.root - 5), 60);
    for (int e = 0; e < bar.beats * 2; ++e) {
      int32_t t = bar.start + e * q / 2;
      drums.Note(t, q / 4, 9, 42, e % 2 ? 60 : 80);
      // The alternative's own part: a tambourine on the off-beats from the melody's entry.
      if (b >= 2 && e % 2) shaker.Note(t, q / 8, 9, 54, 70);
      if (e == 0 || (bar.beats == 4 && e == 4)) drums.Note(t, q / 4, 9, 36, 110);
      if (e == 2 || (bar.beats == 4 && e == 6) || (bar.beats == 3 && e == 4)) {
        drums.Note(t, q / 4, 9, 38, 100);
      }
    }
  }
  // The last bar: a ringing chord and a crash.
  const Bar& last = bars.back();
  for (int third : {0, 2, 4}) chords.Note(last.start, 3 * q, 1, Degree(third - 7), 80);
  bass.Note(last.start, 3 * q, 2, Degree(-14), 96);
  drums.Note(last.start, q, 9, 49, 100);
  drums.Note(last.start, q / 4, 9, 36, 110);

  return File(1, division,
              {conductor.Bytes(), melody.Bytes(), chords.Bytes(), bass.Bytes(), drums.Bytes(),
               pad.Bytes(), shaker.Bytes()});
}

}  // namespace smftest
