// controls.h: one frame's controls, in the terms the game acts on. The input room fills the
// record once a frame from keyboard, joystick and touch (and the key bindings); play and the menus
// act on it and never read a device or a binding themselves.
#pragma once

#include <cstdint>

namespace app {

// The four lane controls, in the order play judges them. The wide lane has two, so that
// alternating its keys (or the stick down and up) strikes it twice.
enum LaneControl : int {
  kLane1Control = 0,
  kLane2Control = 1,
  kLane3DownControl = 2,  // its key, or the stick pushed down
  kLane3UpControl = 3,    // its key, or the stick pushed up
  kLaneControls = 4,
};

struct Controls {
  // Each lane control down in this frame: a bound key, a bound button, the stick or a finger on
  // its touch zone (the wide lane's on its first control). Play sees a strike where a control is
  // down that was not in the frame before. Filled on the play screen only, where the bindings are
  // checked.
  bool lane[kLaneControls] = {};
  // Each also down while the touch button of the same name is.
  bool up = false;           // an arrow up or left, the stick up or left
  bool down = false;         // an arrow down or right, the stick down or right
  bool confirm = false;      // Space, Return or one of the first three joystick buttons
  bool back = false;         // Escape down
  bool backPressed = false;  // a fresh press of Escape, once per press, on a screen (no wipe)
  bool alternative = false;  // right Shift down: the alternative chart, on rows that have one
  // The song lists' jumps, each down in this frame: Page Up and Page Down to the previous and
  // the next level, Home and End to the first and the last row.
  bool previousLevel = false, nextLevel = false, firstRow = false, lastRow = false;
  // A tap on the picture in this frame, in pixels of the 120 x 160 frame; what it means depends
  // on the place and the screen, which the menus know.
  bool tapped = false;
  int32_t tapX = 0, tapY = 0;
};

}  // namespace app
