// midi_import.h: how a MIDI song becomes charts and keysounds, without the synthesizer:
// which notes are the player's (the lane tracks), the file's ticks on the chart's 48 a beat,
// the tempo map and the measures, the distinct sounds and the slots they sit in.
//
//   MIDI song --PlanSong--> Plan (sounds to render, hits on chart ticks)
//   Plan + each sound's length --BuildCharts--> the charts and the slot of every sound
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "midi_file.h"

namespace midiimport {

constexpr int kMaxSlots = 255;            // slots 1..255; slot 0 stays empty
constexpr int32_t kLeadInTicks = 6 * 48;  // the first note scrolls in from the top of the field

// The lane a track's name gives, for the normal or the alternative chart: "lane wide",
// "lane middle", "lane right" (any letter case), with " ex" for the alternative. 0: background.
int32_t LaneOfTrack(const std::string& name, bool alt);

// One note of a keysound, as the synthesizer plays it.
struct Part {
  uint8_t channel = 0, pitch = 0, velocity = 0;
  midi::Patch patch;
  int32_t lengthMs = 0;
  auto operator<=>(const Part&) const = default;
};
// A keysound: one note, a lane's chord, or background notes merged; its parts sorted.
struct Sound {
  std::vector<Part> parts;
};

// A sound starting at a chart tick, as a lane note (kind 11..13) or in the background (0).
struct Hit {
  int32_t tick = 0;
  int32_t kind = 0;
  int sound = 0;
};

// What the import settled on its own, for the author.
struct Report {
  int movedNotes = 0;  // notes off the chart's ticks, moved to the nearest
  double largestShiftMs = 0;
  int32_t leadInTicks = 0;                  // added before the file's start
  std::vector<std::string> tempoRoundings;  // tempos that are not whole beats per minute
  int tooCloseNotes = 0;  // lane notes too soon after the one before, left in the background
  int mergedGroups = 0;   // background notes that start together, made one sound
};

struct Plan {
  int32_t startBpm = 120;
  std::vector<chart::ChartEvent> tempos;     // kind 1 events after tick 0
  std::vector<chart::MeasureSpan> measures;  // the file's meter up to its last note
  std::vector<int32_t> meterAfter;           // the measure length the end goes on with
  std::vector<Sound> sounds;
  std::vector<Hit> normal;
  std::optional<std::vector<Hit>> alt;  // when the file has " ex" lane tracks
  Report report;
};

// Plans the import; false with a message when the file cannot make a song (no lane tracks, a
// tempo the game cannot play, too many sounds).
bool PlanSong(const midi::Song& song, Plan& plan, std::string& error);

// A chart ready to write, with what the import prints about it.
struct BuiltChart {
  chart::ChartData data;
  int notes = 0;
  int laneNotes[3] = {0, 0, 0};  // wide, middle, right
  double lengthMs = 0;
};
struct Built {
  std::vector<std::vector<int>> slotsOfSound;  // each sound's slots (more than one: voices)
  BuiltChart normal;
  std::optional<BuiltChart> alt;
};

// The charts, once each sound's length (ms, its release tail included) is known: each sound
// gets a slot, and a spare slot more for each instance that would cut one still ringing; the
// measures go on until the last sound has rung out. False when a chart would be too long.
bool BuildCharts(const Plan& plan, const std::vector<double>& soundMs, Built& out,
                 std::string& error);

// A level of 1 to 7 for a chart of this many notes per second.
int LevelForDensity(double notesPerSecond);

}  // namespace midiimport
