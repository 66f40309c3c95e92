// flow.h: the scene code every dispatcher switches on, the frame counter, and the timed
// transitions between title, song select, play and the high-score viewer.
#pragma once

#include <cstdint>
#include <functional>

namespace flow {

// Screens: the four scenes on which the player acts (multiples of 10).
constexpr int32_t Title = 0;
constexpr int32_t Select = 10;
constexpr int32_t Play = 20;
constexpr int32_t HiScore = 40;

// Transitions, 40 frames each. The first half still shows the screen being left under a
// closing wipe; at counter 21 the second half shows the destination under an opening wipe;
// at counter 40 the destination screen begins. Both halves' codes end in 1 and 2 or 6 and 7.
constexpr int32_t TitleToSelect = 1;
constexpr int32_t TitleToSelectOpening = 2;
constexpr int32_t TitleToHiScore = 6;
constexpr int32_t TitleToHiScoreOpening = 7;
constexpr int32_t SelectToPlay = 11;
constexpr int32_t SelectToPlayOpening = 12;
constexpr int32_t BackTitle = 16;            // first half, leaving song select
constexpr int32_t BackTitleFromViewer = 41;  // first half, leaving the viewer
constexpr int32_t BackTitleOpening = 17;
constexpr int32_t PlayToSelect = 21;
constexpr int32_t PlayToSelectOpening = 22;

// The flow state, one instance; a reset assigns a fresh State.
struct State {
  int32_t SceneState = Title;  // the scene code above
  int32_t FrameCounter = 0;    // frames since the scene began (a transition acts at 21 and 40)
};
extern State state;

// The screen a frame shows. A transition's first half shows the screen it leaves and its second
// half the one it opens on, each under the wipe; a code of no scene shows none (a white frame).
enum class Screen { kNone, kTitle, kSelect, kPlay, kHiScore };
Screen ScreenOf(int32_t scene);

// Counts one more frame; the frame loop calls it first thing in every frame.
void CountFrame();

// Runs the per-frame update of the current scene (a transition routine or the play clock), then
// moves the menus' marks on the screen the frame will show: the title cursor bar glides one pixel
// toward its item, the banner strip eases toward its row.
void CountMain();

// Starts a transition: its first-half code, and the counter at 1 in this frame.
void StartTransition(int32_t firstHalf);

// Transition routines; each acts only when FrameCounter is 21 or 40.
void CountTitleToSelect();
void CountTitleToHiScore();
void CountSelectToPlay();
void CountBackTitle();
void CountPlayToSelect();

// The way into play. LoadPlay is the first moment (counter 21): fresh judgement counters,
// score and gauge, the opening wipe's code, then the chart's load by load (LoadBMS for the
// chosen chart). BeginPlay is the second (counter 40): scene Play, and the play clock starts
// now. EnterPlay does both at once, for the tools and benchmarks that play a chart directly.
void LoadPlay(const std::function<void()>& load);
void BeginPlay();
void EnterPlay(const std::function<void()>& load);

// True when the scene code shows the wipe (code mod 5 is 1 or 2).
bool IsTransitionCode(int32_t scene);

void ResetState();

}  // namespace flow
