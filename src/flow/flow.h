// flow.h: the scene code every dispatcher switches on, the frame counter, and the timed
// transitions between title, song select, play and the high-score viewer.
#pragma once

#include <cstdint>

namespace flow {

// Scene codes. A transition has two codes: the first half shown below, the second half + 1
// (BackTitle from the viewer starts at 41 instead of 16).
constexpr int32_t Title = 0;
constexpr int32_t TitleToSelect = 1;
constexpr int32_t TitleToHiScore = 6;
constexpr int32_t Select = 10;
constexpr int32_t SelectToPlay = 11;
constexpr int32_t BackTitle = 16;
constexpr int32_t BackTitleFromViewer = 41;
constexpr int32_t Play = 20;
constexpr int32_t PlayToSelect = 21;
constexpr int32_t HiScore = 40;

extern int32_t SceneState;
extern int32_t FrameCounter;

// Runs the per-frame update of the current scene: a transition routine or the play clock.
void CountMain();

// Transition routines; each acts only when FrameCounter is 21 or 40.
void CountTitleToSelect();
void CountTitleToHiScore();
void CountSelectToPlay();
void CountBackTitle();
void CountPlayToSelect();

// The two halves of the way into play, shared with the tools that start a play directly:
// fresh judgement counters, score and gauge (counter 21, before the load), and the start of the
// play clock in scene Play (counter 40).
void ResetPlayCounters();
void StartPlayClock();

// True when the scene code shows the wipe (code mod 5 is 1 or 2).
bool IsTransitionCode(int32_t scene);

void ResetState();

}  // namespace flow
