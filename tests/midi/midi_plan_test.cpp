// midi_plan_test.cpp: from a read MIDI song to the charts: the lane tracks, the chart's ticks and
// what moved, the lead-in, tempos and measures, chords, notes too close to play, the sounds and
// their slots, and the charts passing the chart tool's checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartkit.h"
#include "midi_import.h"
#include "smf_writer.h"

namespace {

using midiimport::Plan;
using smftest::File;
using smftest::TrackWriter;

midi::Song Song(std::vector<TrackWriter*> tracks, int division = 96) {
  std::vector<std::vector<uint8_t>> bodies;
  for (TrackWriter* t : tracks) bodies.push_back(t->Bytes());
  midi::Song song;
  std::string error;
  EXPECT_TRUE(midi::ReadSong(File(1, division, bodies), song, error)) << error;
  return song;
}

Plan PlanOf(const midi::Song& song) {
  Plan plan;
  std::string error;
  EXPECT_TRUE(midiimport::PlanSong(song, plan, error)) << error;
  return plan;
}

int LaneHits(const std::vector<midiimport::Hit>& hits) {
  int n = 0;
  for (const auto& h : hits) n += h.kind != 0;
  return n;
}

TEST(MidiPlan, LaneTracksByName) {
  struct Case {
    const char* name;
    int32_t normal, alt;
  } cases[] = {
      {"lane wide", chart::kLane3, 0},
      {"Lane Middle", chart::kLane1, 0},
      {" LANE RIGHT ", chart::kLane2, 0},
      {"lane right ex", 0, chart::kLane2},
      {"Lane Wide EX", 0, chart::kLane3},
      {"lane left", 0, 0},
      {"lanes wide", 0, 0},
      {"piano", 0, 0},
      {"lane middle extra", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(midiimport::LaneOfTrack(c.name, false), c.normal) << c.name;
    EXPECT_EQ(midiimport::LaneOfTrack(c.name, true), c.alt) << c.name;
  }
}

TEST(MidiPlan, RefusesAFileWithoutLaneNotes) {
  TrackWriter piano, empty;
  piano.Name("piano").Note(0, 48, 0, 60, 90);
  empty.Name("lane wide");
  struct Case {
    const char* name;
    std::vector<TrackWriter*> tracks;
    const char* message;
  } cases[] = {{"no lane track", {&piano}, "no lane tracks: name the tracks"},
               {"an empty lane track", {&piano, &empty}, "hold no notes"}};
  for (const Case& c : cases) {
    Plan plan;
    std::string error;
    EXPECT_FALSE(midiimport::PlanSong(Song(c.tracks), plan, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(MidiPlan, TicksOffTheChartGridMoveToTheNearestAndAreCounted) {
  // 480 ticks a beat, a millisecond each at 125 BPM: 10 is a chart tick (48 a beat, 10 ms each);
  // 4 and 13 are not.
  TrackWriter conductor, lane;
  conductor.Bpm(0, 125);
  lane.Name("lane middle");
  for (int32_t t : {480 * 8, 480 * 9 + 4, 480 * 10 + 13}) lane.Note(t, 100, 0, 60, 90);
  Plan plan = PlanOf(Song({&conductor, &lane}, 480));
  std::vector<int32_t> ticks;
  for (const auto& h : plan.normal) ticks.push_back(h.tick);
  EXPECT_EQ(ticks, (std::vector<int32_t>{384, 432, 481}));
  EXPECT_EQ(plan.report.movedNotes, 2);
  // 4324 is chart tick 432.4, moved 4 ms; 4813 is 481.3, moved 3 ms.
  EXPECT_NEAR(plan.report.largestShiftMs, 4.0, 0.01);
  EXPECT_EQ(plan.report.leadInTicks, 0);
}

TEST(MidiPlan, AnEarlyFirstNoteGetsALeadInOfWholeMeasures) {
  TrackWriter conductor, lane;
  conductor.Bpm(0, 100).Meter(0, 3, 2).Bpm(96, 150);
  lane.Name("lane wide").Note(0, 48, 0, 40, 90).Note(96, 48, 0, 41, 90);
  Plan plan = PlanOf(Song({&conductor, &lane}));
  // Measures of 3/4 (144 ticks) until the first note is six beats (288 ticks) in: two.
  EXPECT_EQ(plan.report.leadInTicks, 288);
  EXPECT_EQ(plan.normal.front().tick, 288);
  EXPECT_EQ(plan.startBpm, 100);
  ASSERT_EQ(plan.tempos.size(), 1u);
  EXPECT_EQ(plan.tempos[0].Tick, 288 + 48);
  EXPECT_EQ(plan.tempos[0].Value, 150);
  EXPECT_EQ(plan.measures[0].Length, 144);
}

TEST(MidiPlan, MeterChangesMakeTheMeasuresAndTempoRoundingIsReported) {
  TrackWriter conductor, lane;
  // 4/4, then 7/8 from the third measure, then 2/4 in the middle of a 7/8 measure.
  conductor.Tempo(0, 500000).Meter(0, 4, 2).Meter(768, 7, 3).Tempo(768, 433000);  // 138.568
  conductor.Meter(768 + 336 + 96, 2, 2);
  lane.Name("lane right");
  for (int i = 0; i < 14; ++i) lane.Note(96 * 6 + i * 96, 48, 0, 60 + i % 5, 90);
  Plan plan = PlanOf(Song({&conductor, &lane}));
  std::vector<int32_t> lengths;
  for (const auto& m : plan.measures) lengths.push_back(m.Length);
  ASSERT_GE(lengths.size(), 6u);
  EXPECT_EQ(std::vector<int32_t>(lengths.begin(), lengths.begin() + 6),
            (std::vector<int32_t>{192, 192, 168, 48, 96, 96}));
  ASSERT_EQ(plan.report.tempoRoundings.size(), 1u);
  EXPECT_NE(plan.report.tempoRoundings[0].find("138.568"), std::string::npos)
      << plan.report.tempoRoundings[0];
  EXPECT_EQ(plan.tempos[0].Value, 139);
}

TEST(MidiPlan, ALanesNotesOfOneTickAreOneChordNote) {
  TrackWriter conductor, right, middle;
  conductor.Bpm(0, 120);
  right.Name("lane right");
  middle.Name("lane middle");
  for (int pitch : {60, 64, 67}) right.Note(96 * 8, 96, 1, pitch, 80);
  middle.Note(96 * 8, 96, 0, 72, 90);
  Plan plan = PlanOf(Song({&conductor, &right, &middle}));
  ASSERT_EQ(plan.normal.size(), 2u);
  EXPECT_EQ(LaneHits(plan.normal), 2);
  size_t chordParts = 0;
  for (const auto& h : plan.normal)
    if (h.kind == chart::kLane2)
      chordParts = plan.sounds[static_cast<size_t>(h.sound)].parts.size();
  EXPECT_EQ(chordParts, 3u);
}

TEST(MidiPlan, LaneNotesTooCloseToPlayGoToTheBackground) {
  TrackWriter conductor, middle, wide;
  conductor.Bpm(0, 120);  // a tick of 96 lasts 5.2 ms
  middle.Name("lane middle");
  wide.Name("lane wide");
  // 8 ticks (42 ms) apart: too close for a narrow lane (50 ms), close enough for the wide (34).
  for (int i = 0; i < 3; ++i) {
    middle.Note(96 * 8 + 8 * i, 4, 0, 60 + i, 90);
    wide.Note(96 * 8 + 8 * i, 4, 1, 40 + i, 90);
  }
  Plan plan = PlanOf(Song({&conductor, &middle, &wide}));
  int middleNotes = 0, wideNotes = 0;
  for (const auto& h : plan.normal) {
    middleNotes += h.kind == chart::kLane1;
    wideNotes += h.kind == chart::kLane3;
  }
  EXPECT_EQ(middleNotes, 2);  // the second goes, the third is 84 ms after the first
  EXPECT_EQ(wideNotes, 3);
  EXPECT_EQ(plan.report.tooCloseNotes, 1);
}

// A song with `background` distinct background sounds: one note each, `perTick` to a tick.
midi::Song ManySounds(int background, int perTick) {
  static TrackWriter conductor, lane, bg;
  conductor = TrackWriter();
  lane = TrackWriter();
  bg = TrackWriter();
  conductor.Bpm(0, 120);
  lane.Name("lane middle").Note(96 * 8, 48, 0, 60, 90);
  bg.Name("strings");
  for (int i = 0; i < background; ++i)
    bg.Note(96 * 8 + (i / perTick) * 24, 20, 1, 30 + i % 60, 1 + i / 60);
  return Song({&conductor, &lane, &bg});
}

TEST(MidiPlan, MoreThan255SoundsMergeBackgroundNotesThatStartTogetherThenStop) {
  Plan plan;
  std::string error;
  ASSERT_TRUE(midiimport::PlanSong(ManySounds(300, 4), plan, error)) << error;
  EXPECT_EQ(plan.sounds.size(), 76u);  // 75 groups of four and the lane note
  EXPECT_EQ(plan.report.mergedGroups, 75);
  EXPECT_FALSE(midiimport::PlanSong(ManySounds(300, 1), plan, error));
  EXPECT_NE(error.find("needs 301 distinct sounds"), std::string::npos) << error;
}

TEST(MidiPlan, BuiltChartsPassTheChecksAndRingingSoundsGetMoreSlots) {
  TrackWriter conductor, middle, pad;
  conductor.Bpm(0, 120);
  middle.Name("lane middle");
  pad.Name("pad");
  for (int i = 0; i < 8; ++i) {
    middle.Note(96 * 8 + i * 96, 48, 0, 60 + i % 2, 90);
    pad.Note(96 * 8 + i * 96, 48, 1, 48, 70);  // one sound, struck every beat
  }
  Plan plan = PlanOf(Song({&conductor, &middle, &pad}));
  // The pad rings 1.2 s, struck every 0.5 s: three at once; the notes ring 0.3 s.
  std::vector<double> ms;
  for (const auto& s : plan.sounds) ms.push_back(s.parts[0].channel == 1 ? 1200 : 300);
  midiimport::Built built;
  std::string error;
  ASSERT_TRUE(midiimport::BuildCharts(plan, ms, built, error)) << error;
  for (size_t s = 0; s < plan.sounds.size(); ++s)
    EXPECT_EQ(built.slotsOfSound[s].size(), plan.sounds[s].parts[0].channel == 1 ? 3u : 1u);
  EXPECT_EQ(chartkit::Check(built.normal.data, plan.startBpm, nullptr), std::vector<std::string>{});
  EXPECT_EQ(built.normal.notes, 8);
  // The last note at 7.5 s, the pad rings to 8.7 s: the chart ends on the beat after (the play
  // clock reaches the end tick when its tick before, 10.4 ms earlier, is done).
  EXPECT_NEAR(built.normal.lengthMs, 9000 - 500.0 / 48, 0.01);
  EXPECT_FALSE(built.alt);
}

}  // namespace
