// midi_read_test.cpp: the MIDI reader on files the test writes byte by byte: what it takes from
// a good file, what it settles on its own, and the damaged files it refuses with a message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "midi_file.h"
#include "smf_writer.h"

namespace {

using smftest::File;
using smftest::TrackWriter;

// Builds MIDI files as byte vectors, passes them to midi::ReadSong and compares the song, or the
// error text, with values worked out by hand. TrackWriter collects a track's events, File adds the
// header and chunk lengths, and Read returns the song for the cases that should load. Read records
// a failure without stopping the test, so its callers assert vector sizes before indexing. The
// damaged files go straight to ReadSong, because there a false result is the expected one.
midi::Song Read(const std::vector<uint8_t>& bytes) {
  midi::Song song;
  std::string error;
  EXPECT_TRUE(midi::ReadSong(bytes, song, error)) << error;
  return song;
}

std::vector<uint8_t> OneTrack(TrackWriter& t, int division = 96) {
  return File(0, division, {t.Bytes()});
}

TEST(MidiRead, TakesNotesTempoMeterNamesAndChannelState) {
  TrackWriter conductor, piano, drums;
  // Bpm(384, 90) stores 60000000 / 90 = 666666 microseconds, cut to a whole number, and Meter's
  // last argument is a power of two, so 3 gives a denominator of 8.
  conductor.Name("Title").Bpm(0, 120).Meter(0, 4, 2).Bpm(384, 90).Meter(384, 6, 3);
  piano.Name("lane middle").Control(0, 0, 0, 1).Control(0, 0, 32, 2).Program(0, 0, 5);
  // The bank, program and volume events precede the first note at the same tick 0, so file order
  // alone puts them in its patch. Controller 11, expression, is not sent and has to read as
  // kUnset.
  piano.Control(0, 0, 7, 90).Note(0, 48, 0, 60, 100).Note(96, 96, 0, 64, 30);
  drums.Name("drums").Note(96, 12, 9, 36, 127);
  midi::Song s = Read(File(1, 96, {conductor.Bytes(), piano.Bytes(), drums.Bytes()}));
  EXPECT_EQ(s.division, 96);
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_EQ(s.tracks[0].name, "Title");
  EXPECT_EQ(s.tracks[1].name, "lane middle");
  ASSERT_EQ(s.tempos.size(), 2u);
  EXPECT_EQ(s.tempos[1].tick, 384);
  EXPECT_EQ(s.tempos[1].usPerQuarter, 666666);
  ASSERT_EQ(s.signatures.size(), 2u);
  EXPECT_EQ(s.signatures[1].numerator, 6);
  EXPECT_EQ(s.signatures[1].denominator, 8);
  ASSERT_EQ(s.notes.size(), 3u);
  const midi::Note& first = s.notes[0];
  EXPECT_EQ(first.tick, 0);
  EXPECT_EQ(first.length, 48);
  EXPECT_EQ(first.velocity, 100);
  EXPECT_EQ(first.patch.program, 5);
  EXPECT_EQ(first.patch.bankMsb, 1);
  EXPECT_EQ(first.patch.bankLsb, 2);
  EXPECT_EQ(first.patch.volume, 90);
  EXPECT_EQ(first.patch.expression, midi::kUnset);
  // Two notes start at tick 96; each keeps its own channel (10 is the drums).
  EXPECT_EQ(s.notes[1].tick, 96);
  EXPECT_EQ(s.notes[2].tick, 96);
  // The order of two notes on one tick is left open here, so either may be the drum note.
  EXPECT_TRUE(s.notes[1].channel == midi::kPercussionChannel ||
              s.notes[2].channel == midi::kPercussionChannel);
  // 384 ticks at 120 BPM are 2 s; then 96 ticks at 90 BPM add 666.666 ms.
  EXPECT_DOUBLE_EQ(midi::MsAt(s, 384), 2000);
  EXPECT_NEAR(midi::MsAt(s, 480), 2666.666, 0.001);
}

TEST(MidiRead, RunningStatusFormatZeroAndAnyDivision) {
  for (int division : {24, 96, 480, 960, 7}) {
    TrackWriter t(/*runningStatus=*/true);
    // Both notes use channel 1 and the writer ends them with velocity-0 note-ons, so four events
    // share a single status byte, 0x91. Division 7 gives the second note a length of 7 / 2 + 1 = 4
    // ticks.
    t.Note(0, division, 1, 60, 90).Note(division, division / 2 + 1, 1, 62, 91);
    midi::Song s = Read(OneTrack(t, division));
    ASSERT_EQ(s.notes.size(), 2u) << "division " << division;
    EXPECT_EQ(s.notes[1].tick, division);
    EXPECT_EQ(s.notes[1].length, division / 2 + 1);
    EXPECT_EQ(s.notes[1].velocity, 91);
    EXPECT_EQ(s.format, 0);
  }
}

// In the first case pitch 60 gets no note-off and the track's last event is at 200, so it lasts
// 200. A restrike at 30 cuts the earlier note there and the later one runs from 30 to 50. Two
// strikes on one tick would leave the earlier with no length, so it gets 1.
TEST(MidiRead, SettlesUnpairedOverlappingAndPedalledNotes) {
  struct Case {
    const char* name;
    std::function<void(TrackWriter&)> write;
    std::vector<int32_t> lengths;  // of the notes, in start order
    midi::Repairs repairs;
  } cases[] = {
      {"note-on without note-off ends with its track",
       [](TrackWriter& t) { t.On(0, 0, 60, 90).Note(0, 200, 0, 64, 90); },
       {200, 200},
       {.unmatchedOns = 1}},
      {"note-off without note-on is ignored",
       [](TrackWriter& t) { t.Off(10, 0, 61).Note(20, 10, 0, 60, 90); },
       {10},
       {.unmatchedOffs = 1}},
      {"a pitch struck again while sounding releases the earlier",
       [](TrackWriter& t) { t.On(0, 0, 60, 90).On(30, 0, 60, 80).Off(50, 0, 60); },
       {30, 20},
       {.overlaps = 1}},
      {"struck twice at once, both sound",
       [](TrackWriter& t) { t.On(0, 0, 60, 90).On(0, 0, 60, 80).Off(40, 0, 60); },
       {1, 40},
       {.overlaps = 1}},
      {"the sustain pedal holds a released note until it lifts",
       [](TrackWriter& t) {
         // The writer puts the note-off for tick 10 ahead of the pedal event at 70, so the reader
         // sees the release while the pedal is down and the length becomes 70 instead of 10.
         t.Control(0, 0, 64, 127).Note(0, 10, 0, 60, 90).Control(70, 0, 64, 0);
       },
       {70},
       {}},
      {"all notes off ends what sounds",
       [](TrackWriter& t) { t.On(0, 0, 60, 90).Control(25, 0, 123, 0).Off(90, 0, 60); },
       {25},
       {.unmatchedOffs = 1}},
  };
  for (const Case& c : cases) {
    TrackWriter t;
    c.write(t);
    midi::Song s = Read(OneTrack(t));
    std::vector<int32_t> lengths;
    for (const midi::Note& n : s.notes) lengths.push_back(n.length);
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(s.repairs.unmatchedOns, c.repairs.unmatchedOns) << c.name;
    EXPECT_EQ(s.repairs.unmatchedOffs, c.repairs.unmatchedOffs) << c.name;
    EXPECT_EQ(s.repairs.overlaps, c.repairs.overlaps) << c.name;
  }
}

TEST(MidiRead, ATrackWithoutItsEndIsClosed) {
  TrackWriter t;
  t.Note(0, 40, 0, 60, 90);
  // Bytes(false) still writes the pending note-off at tick 40, so the note is complete and the
  // missing end event is the one repair to count.
  midi::Song s = Read(File(0, 96, {t.Bytes(/*endOfTrack=*/false)}));
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_EQ(s.notes[0].length, 40);
  EXPECT_EQ(s.repairs.missingTrackEnds, 1);
}

// A good one-track file, for the cases that damage it.
std::vector<uint8_t> Good() {
  TrackWriter t;
  t.Name("lane middle").Bpm(0, 120).Note(0, 48, 0, 60, 100).Note(48, 48, 0, 62, 100);
  return OneTrack(t);
}

TEST(MidiRead, RefusesDamagedFilesWithAMessage) {
  // File computes the chunk length from the body, so these cases are damaged inside the events and
  // not in their framing.
  auto withTrack = [](std::vector<uint8_t> body) { return File(0, 96, {body}); };
  const std::vector<uint8_t> good = Good();
  // Overwrites bytes of a copy without changing its size, so the patch must fit behind its offset.
  // The offsets follow from File: format at 8, track count at 10, division at 12, the track's
  // chunk length at 18. For 10,000 tracks, 0x27 0x10 is 39 * 256 + 16.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E', 0, 0}, "not a MIDI file"},
      {"empty", {}, "not a MIDI file"},
      {"truncated after the header", std::vector<uint8_t>(good.begin(), good.begin() + 16),
       "file ends after 0"},
      {"truncated inside the track", std::vector<uint8_t>(good.begin(), good.end() - 9),
       "past the end of the file"},
      {"a chunk length past the end", patched(18, {0x7f, 0, 0, 0}), "past the end of the file"},
      {"zero division", patched(12, {0, 0}), "division is zero"},
      {"SMPTE division", patched(12, {0xe7, 0x28}), "SMPTE"},
      {"format 2", patched(8, {0, 2}), "format 2"},
      {"a tempo of zero", withTrack({0, 0xff, 0x51, 3, 0, 0, 0, 0, 0xff, 0x2f, 0}),
       "tempo of zero"},
      {"a track that ends inside an event", withTrack({0, 0x90, 60}), "ends inside an event"},
      {"a data byte without a status", withTrack({0, 60, 100, 0, 0xff, 0x2f, 0}),
       "without a status"},
      {"a delta time of five bytes", withTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}),
       "longer than four bytes"},
      {"a meta event past its track", withTrack({0, 0xff, 0x03, 0x40, 'a'}),
       "runs past the end of its track"},
      {"10,000 tracks", patched(10, {0x27, 0x10}), "10000 tracks"},
  };
  for (const Case& c : cases) {
    midi::Song s;
    std::string error;
    EXPECT_FALSE(midi::ReadSong(c.bytes, s, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(MidiRead, AMillionNotesAreRefused) {
  // One track: a note-on and its note-off per tick, in running status (3 bytes each).
  std::vector<uint8_t> body = {0, 0x90, 60, 100};
  // 4 bytes for the first note-on, 999,999 turns of 6 and 4 for the end make 6,000,002, so the
  // vector does not grow again.
  body.reserve(6'000'010);
  // A turn switches off the sounding note at delta 0 and strikes the next one tick later; with the
  // opening note-on that makes 1,000,000 strikes.
  for (int i = 1; i < 1'000'000; ++i) body.insert(body.end(), {0, 60, 0, 1, 60, 100});
  body.insert(body.end(), {0, 0xff, 0x2f, 0});
  midi::Song s;
  std::string error;
  EXPECT_FALSE(midi::ReadSong(File(0, 96, {body}), s, error));
  EXPECT_NE(error.find("more than 200000 notes"), std::string::npos) << error;
}

}  // namespace
