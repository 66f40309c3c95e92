// autoplay.h: the autoplayer: strikes every note at the frame closest to it by pressing and
// releasing the lane controls in the headless input state, like a player with perfect timing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chart/timeline.h"
#include "replay.h"

namespace replay {

class Autoplayer {
 public:
  // Sets this frame's presses and releases; frameClock is the clock reading the frame will see.
  void BeforeFrame(int32_t frame, uint32_t frameClock);
  // Every change made so far, in frame order.
  const std::vector<InputChange>& Changes() const { return changes_; }

 private:
  void SetControl(int control, bool down, int32_t frame);

  bool down_[4] = {};  // the four lane controls as pressed in the previous frame
  int wideNext_ = 2;   // which of the wide lane's controls (2 or 3) strikes next
  std::vector<InputChange> changes_;
  std::optional<chart::Timeline> timeline_;  // when each tick falls due, made on first use
};

// The tick the play clock will stand on after the step of a frame that reads frameClock:
// what KeyJudge sees in the following frame.
int32_t PredictTickAfterStep(const chart::Timeline& timeline, uint32_t frameClock);

// The index of the note KeyJudge would judge for a press in lane (11, 12 or 13) at tick, or -1
// when the lane has no pending note left.
int64_t JudgedNote(int32_t lane, int32_t tick);

}  // namespace replay
