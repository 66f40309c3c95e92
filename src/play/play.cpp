// play.cpp: the play clock, the judgement of lane strikes and the end-of-play evaluation.
#include "play/play.h"

#include "app/app.h"

namespace play {

int32_t CurrentTick = 0;
double NextTickTime = 0.0;
uint32_t PlayStartTime = 0;
int32_t ScanStart = 0;
int16_t FirstBar = 0;
int16_t LastJudge = 0;
uint32_t LastJudgeTime = 0;
int32_t GreatCount = 0, GoodCount = 0, BadCount = 0, PoorCount = 0;
int32_t Combo = 0;
double Score = 0.0;
double Gauge = 0.0;
chart::ChartEvent LaneLastNote[4] = {};
LaneFlashRecord LaneFlash[4] = {};
int16_t LaneKeyHeld[4] = {};

void CountPlay() {}
void KeyPlay() {}
void KeyJudge(int32_t) {}
void HiScoreCheck() {}

void ResetState() {
  CurrentTick = 0;
  NextTickTime = 0.0;
  PlayStartTime = 0;
  ScanStart = 0;
  FirstBar = 0;
  LastJudge = 0;
  LastJudgeTime = 0;
  GreatCount = GoodCount = BadCount = PoorCount = 0;
  Combo = 0;
  Score = 0.0;
  Gauge = 0.0;
  for (auto& n : LaneLastNote) n = chart::ChartEvent{};
  for (auto& f : LaneFlash) f = LaneFlashRecord{};
  for (auto& h : LaneKeyHeld) h = 0;
}

}  // namespace play
