// play.h: the play clock, the judgement of lane strikes and the end-of-play evaluation, with the
// play state they share with the play screen.
#pragma once

#include <cstdint>

#include "chart/chart.h"
#include "chart/judge.h"
#include "records/controls.h"

namespace play {

// A hit flash shows for this many frames, from the frame of the hit.
constexpr int32_t kFlashFrames = 7;

struct LaneFlashRecord {
  int32_t FlashStart;  // FrameCounter value when the lane's hit flash started
  int32_t FlashOn;     // 1 while the flash shows, 0 when off
};

// The play state: what the clock, the judgement and the play screen share. One instance,
// zero at process start; a reset assigns a fresh State.
struct State {
  int32_t CurrentTick = 0;     // ticks the play clock has processed since the play start
  double NextTickTime = 0.0;   // ms after PlayStartTime at which tick CurrentTick falls due
  uint32_t PlayStartTime = 0;  // millisecond clock reading when the play clock started
  int32_t ScanStart = 0;       // first chart event index the clock still scans
  int16_t FirstBar = 0;        // first measure whose bar line may still be on screen
  int16_t LastJudge = 0;       // judgement shown: kJudgeNone (0) or kJudgeTightGreat..kJudgePoor
  uint32_t LastJudgeTime = 0;  // millisecond clock reading when LastJudge was last set
  int32_t GreatCount = 0, GoodCount = 0, BadCount = 0, PoorCount = 0;  // judgements of this play
  int32_t Combo = 0;                                                   // GREATs and GOODs in a row
  double Score = 0.0;                                                  // 0 to 100000 points
  double Gauge = 0.0;                                                  // 0 to 100 per cent
  chart::ChartEvent LaneLastNote[4] = {};  // the lane's last note reached, by its slot (lanes.h)
  LaneFlashRecord LaneFlash[4] = {};       // by the lane's slot (lanes.h)
  // The four lane controls (app::LaneControl): -1 held since it struck, 0 released.
  int16_t LaneKeyHeld[4] = {};
};
extern State state;

// Fresh judgement counters, score, gauge and judgement display for a play about to load.
void ResetPlayCounters();
// Rewinds the clock to tick 0, so the field of the chart about to load is drawn from its start.
void RewindClock();
// Starts the play clock now, at tick 0 with the first event and bar line.
void StartClock();

// Advances the clock to the elapsed time: fires the events that fall due, counts notes that
// went by unhit, positions the bar lines and ends the chart. Once per frame in scene Play.
void CountPlay();

// Turns the frame's lane controls into press edges and judges each fresh press; a fresh press of
// Escape abandons the play.
void KeyPlay(const app::Controls& controls);

// Judges one fresh press of a lane (kind 11, 12 or 13) against its nearest pending note.
void KeyJudge(int32_t lane);

// Once a frame showing the play screen has been composed: switches off each hit flash whose
// last frame that was, and each one left with an age that has no frame to show (the frame
// counter was reset meanwhile). The frame loop calls it after DrawMain.
void EndShownFlashes();

// Raises the lamp and stores a better score for the chart just finished.
void HiScoreCheck();

void ResetState();

}  // namespace play
