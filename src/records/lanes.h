// lanes.h: the three lanes in every numbering the game uses, in one table: the lane controls
// the frame's controls record holds, the note kind each strikes, the key bindings, the touch
// screen's button, where the lane lies on the play field and its hit flash. Every room reads the
// lanes from here instead of numbering them itself.
#pragma once

#include <cstdint>

#include "chart/chart.h"
#include "layout/layout.h"
#include "platform/platform.h"
#include "records/controls.h"
#include "records/store.h"

namespace app {

struct LaneRow {
  LaneControl control;  // its place in Controls::lane and play's held keys
  int32_t kind;         // the note kind it strikes (chart::kLane1 to kLane3)
  int32_t slot;         // play's records of the lane: its hit flash, its last note reached
  int keyBinding;       // the KeyConfig slot of its key
  int buttonBinding;    // the KeyConfig slot of its joystick button, or -1 (none)
  int stick;            // 1: the stick pushed down counts, -1: pushed up, 0: the stick does not
  int touchButton;      // the touch screen's button for it, or -1 (none)
  int32_t x, width;     // where the lane lies on the play field
  int32_t flashX;       // where its hit flash is drawn
};

// One row per lane control, in the order play judges them. The wide lane has two controls, so
// that alternating its keys (or the stick down and up) strikes it twice; a finger on it is the
// first of them.
inline constexpr LaneRow kLanes[kLaneControls] = {
    {kLane1Control, chart::kLane1, 1, kBindLane1Key, kBindLane1Button, 0,
     platform::kTouchMiddleLane, layout::screen::kLane1X, layout::screen::kNarrowLaneWidth,
     layout::screen::kFlashX[1]},
    {kLane2Control, chart::kLane2, 2, kBindLane2Key, kBindLane2Button, 0, platform::kTouchRightLane,
     layout::screen::kLane2X, layout::screen::kNarrowLaneWidth, layout::screen::kFlashX[2]},
    {kLane3DownControl, chart::kLane3, 3, kBindLane3DownKey, -1, 1, platform::kTouchWideLane,
     layout::screen::kWideLaneX, layout::screen::kWideLaneWidth, layout::screen::kFlashX[3]},
    {kLane3UpControl, chart::kLane3, 3, kBindLane3UpKey, -1, -1, -1, layout::screen::kWideLaneX,
     layout::screen::kWideLaneWidth, layout::screen::kFlashX[3]},
};

// The first row of a note kind (the wide lane's first control), or nullptr for a kind that is
// no lane's.
constexpr const LaneRow* LaneOfKind(int32_t kind) {
  for (const LaneRow& row : kLanes)
    if (row.kind == kind) return &row;
  return nullptr;
}

// True for the first row of its lane: each lane once, in the table's order.
constexpr bool FirstOfItsLane(const LaneRow& row) { return LaneOfKind(row.kind) == &row; }

// True for a lane as wide as the wide lane.
constexpr bool IsWide(const LaneRow& row) { return row.width == layout::screen::kWideLaneWidth; }

}  // namespace app
