// midi_file.h: a Standard MIDI File read into what the importer needs: the tracks and their
// names, every note with its length and the state of its channel when it starts, the tempo map
// and the time signatures, all on the file's own ticks. The events are decoded by libsmf; the
// bytes reach it only after a framing pass of our own has checked them and rewritten every
// track in the plainest form (see midi_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace midi {

constexpr int kPercussionChannel = 9;  // channel 10 as a sequencer counts them

constexpr uint8_t kUnset = 0xff;  // a controller the file never set: the synth's own default

// What a channel's controllers say when a note starts; a keysound is rendered with it.
struct Patch {
  uint8_t bankMsb = kUnset, bankLsb = kUnset, program = 0;
  uint8_t volume = kUnset, expression = kUnset, pan = kUnset;  // controllers 7, 11, 10
  uint8_t reverb = kUnset, chorus = kUnset;                    // controllers 91, 93
  uint16_t bend = 8192;                                        // pitch wheel, centre 8192
  auto operator<=>(const Patch&) const = default;
};

struct Note {
  int32_t track = 0;   // index into Song::tracks
  int32_t tick = 0;    // start, in the file's ticks
  int32_t length = 0;  // in the file's ticks (sustain pedal included), at least 1
  uint8_t channel = 0, pitch = 0, velocity = 0;
  Patch patch;
};

struct Tempo {
  int32_t tick = 0;
  int32_t usPerQuarter = 500000;
};

struct TimeSignature {
  int32_t tick = 0;
  int numerator = 4, denominator = 4;
};

struct Track {
  std::string name;  // its first track name event, as written
  int notes = 0;
};

// Things a file does that the reader settled on its own, for the import report.
struct Repairs {
  int unmatchedOns = 0;   // note-ons never switched off: they end with their track
  int unmatchedOffs = 0;  // note-offs of notes not sounding: ignored
  int overlaps = 0;       // a pitch struck again while sounding: the earlier is released there
  int missingTrackEnds = 0;
};

struct Song {
  int format = 0;
  int division = 0;  // ticks per quarter note
  std::vector<Track> tracks;
  std::vector<Note> notes;                // by start tick, then track, then file order
  std::vector<Tempo> tempos;              // by tick; the first is at tick 0
  std::vector<TimeSignature> signatures;  // by tick; the first is at tick 0
  int32_t endTick = 0;                    // the last event of any track
  Repairs repairs;
};

// What the reader accepts at most, so a hostile file costs bounded time and memory.
struct Limits {
  size_t maxBytes = 16u << 20;
  int maxTracks = 1000;
  size_t maxNotes = 200000;
  int32_t maxTicks = 1 << 28;  // a track's length in ticks
};

// Reads a Standard MIDI File; false with a message for the author when it cannot be used.
bool ReadSong(const std::vector<uint8_t>& bytes, Song& out, std::string& error,
              const Limits& limits = {});

// Milliseconds from the start at a tick of the file, by its tempo map.
double MsAt(const Song& song, double tick);

}  // namespace midi
