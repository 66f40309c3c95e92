// scenes.h: what the current scene does in a frame: the handler that acts on the frame's
// controls (KeyMain) and the count (CountMain): the play clock, or a transition's moments as the
// transition table names them, and the menus' marks.
#pragma once

#include <functional>

namespace scenes {

// Reads the frame's input into the controls record, then runs the current screen's handler on
// it: the title, song-select or high-score menu, or play. Transitions take no input.
void KeyMain();

// Runs the per-frame update of the current scene (the play clock, or the transition's routine,
// which acts only when the frame counter is 21 or 40), then moves the menus' marks on the screen
// the frame will show: the title cursor bar glides one pixel toward its item, the banner strip
// eases toward its row.
void CountMain();

// The way into play. LoadPlay is the first moment (counter 21): fresh judgement counters,
// score and gauge, the opening wipe's code, then the chart's load by load (LoadBMS for the
// chosen chart). BeginPlay is the second (counter 40): scene Play, and the play clock starts
// now. EnterPlay does both at once, for the tools and benchmarks that play a chart directly.
void LoadPlay(const std::function<void()>& load);
void BeginPlay();
void EnterPlay(const std::function<void()>& load);

}  // namespace scenes
