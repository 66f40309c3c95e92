// play.h: the play clock, the judgement of lane strikes and the end-of-play evaluation, with the
// play state they share with the play screen.
#pragma once

#include <cstdint>

#include "chart/chart.h"

namespace play {

struct LaneFlashRecord {
  int32_t FlashStart;
  int32_t FlashOn;
};

extern int32_t CurrentTick;
extern double NextTickTime;
extern uint32_t PlayStartTime;
extern int32_t ScanStart;
extern int16_t FirstBar;
extern int16_t LastJudge;
extern uint32_t LastJudgeTime;
extern int32_t GreatCount, GoodCount, BadCount, PoorCount;
extern int32_t Combo;
extern double Score;
extern double Gauge;
extern chart::ChartEvent LaneLastNote[4];  // index = lane kind - 10
extern LaneFlashRecord LaneFlash[4];       // index = lane kind - 10
extern int16_t LaneKeyHeld[4];             // lane 1, lane 2, lane 3 down, lane 3 up

// Advances the clock to the elapsed time: fires the events that fall due, counts notes that
// went by unhit, positions the bar lines and ends the chart. Once per frame in scene Play.
void CountPlay();

// Turns the lane controls into press edges and judges each fresh press; Escape abandons play.
void KeyPlay();

// Judges one fresh press of a lane (kind 11, 12 or 13) against its nearest pending note.
void KeyJudge(int32_t lane);

// The judgement window of code 1 (tight GREAT) to 5 (POOR) in ticks at a tick length in ms:
// the window's milliseconds over msPerTick, rounded to the nearest integer, halves to even.
int32_t JudgeWindowTicks(int code, double msPerTick);

// Raises the lamp and stores a better score for the chart just finished.
void HiScoreCheck();

void ResetState();

}  // namespace play
