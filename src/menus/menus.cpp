// menus.cpp: the title, song-select and high-score menus: cursor moves with auto-repeat, the
// song lists' jumps, the alternative chart, taps, and the marks' motion.
#include "menus/menus.h"

#include <iterator>
#include <vector>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "input/input.h"
#include "layout/layout.h"
#include "play/play.h"

namespace menus {

State state;

namespace {

// Title items 0..2; Escape goes to the last one, the way out.
constexpr int32_t kTitleLastItem = static_cast<int32_t>(std::size(kTitleItems)) - 1;
constexpr int32_t kTitleExitItem = kTitleLastItem;
static_assert(kTitleItems[kTitleExitItem].action == TitleAction::kQuit);

// Pixels the banner strip scrolls per catalogue row.
using layout::screen::kRowScroll;

// Frames between two moves of a held direction: a move happens once more than this many frames
// passed since the last one.
constexpr int32_t kRepeatFrames = 30;
// A fresh press marks the last move this far back, which is always overdue: it moves at once.
constexpr int32_t kFreshPressAge = 61;

// Direction states.
constexpr int16_t kReleased = 0;
constexpr int16_t kHeld = 1;
constexpr int16_t kNewlyPressed = 2;

// The frame's controls, which a tap adds to.
app::Controls& Controls() { return input::state.Controls; }

// Updates one direction's state from its input; a fresh press makes the next move due at once.
void TrackDirection(bool down, int16_t& direction) {
  if (!down) {
    direction = kReleased;
  } else if (direction == kReleased) {
    direction = kNewlyPressed;
    state.RepeatMark = base::Sub32(flow::state.FrameCounter, kFreshPressAge);
  }
}

// The cursor movement shared by the three menus: moves MenuCursor one step within 0..last with
// auto-repeat. Returns true when a move happened (also when the clamp kept the cursor in place),
// so the caller updates its position variable.
bool MoveCursor(int32_t last) {
  // A press stays "new" while the other direction is held, so the newer press keeps winning.
  if (state.UpState == kNewlyPressed && state.DownState == kReleased) state.UpState = kHeld;
  if (state.DownState == kNewlyPressed && state.UpState == kReleased) state.DownState = kHeld;
  TrackDirection(Controls().up, state.UpState);
  TrackDirection(Controls().down, state.DownState);

  int32_t step = 0;
  if (state.UpState > state.DownState) step = -1;
  if (state.DownState > state.UpState) step = 1;
  if (step == 0 || base::Sub32(flow::state.FrameCounter, state.RepeatMark) <= kRepeatFrames)
    return false;

  state.MenuCursor = base::Add32(state.MenuCursor, step);
  if (state.MenuCursor > last) state.MenuCursor = last;
  if (state.MenuCursor < 0) state.MenuCursor = 0;
  state.RepeatMark = flow::state.FrameCounter;
  return true;
}

// The last catalogue row index.
int32_t LastRow() { return static_cast<int32_t>(chart::state.SongList.size()) - 1; }

// The catalogue row under the cursor; error 9 when the cursor is outside the catalogue.
const chart::SongInfo& RowAtCursor() {
  return chart::state.SongList[base::CheckIndex(state.MenuCursor, 0, LastRow())];
}

// Right Shift chooses the alternative chart while held, on rows that have one.
void TrackAlternative() {
  if (Controls().alternative) {
    state.AltChosen = RowAtCursor().HasAlt == 1;
  } else {
    state.AltChosen = false;
  }
}

// The title item whose row a tap at screen row y hits (the rows 13 pixels apart, each band
// centred on its item's text), or -1.
int32_t TitleItemAt(int32_t y) {
  constexpr int32_t kTextMiddle = 4, kReach = 6;
  for (int32_t item = 0; item <= kTitleLastItem; ++item) {
    int32_t middle = kTitleItems[item].y + kTextMiddle;
    if (y >= middle - kReach && y <= middle + kReach) return item;
  }
  return -1;
}

// A tap on the title: an item other than the cursor's takes the cursor, the cursor's own item
// is confirmed.
void TitleTap() {
  app::Controls& c = Controls();
  if (!c.tapped) return;
  int32_t item = TitleItemAt(c.tapY);
  if (item < 0) return;
  if (item == state.MenuCursor) {
    c.confirm = true;
  } else {
    state.MenuCursor = item;
    state.TitleCursorTargetY = kTitleItems[item].y;
  }
}

// A tap on a list screen whose strip is strip: beside the banner it moves as up or down, on it
// it confirms where the list plays (confirms is true).
void ListTap(const layout::screen::StripLayout& strip, bool confirms) {
  app::Controls& c = Controls();
  if (!c.tapped) return;
  // A finger is wider than the banner's edge: the band reaches a little above and below it.
  constexpr int32_t kReach = 10;
  if (c.tapY < strip.bannerY - kReach ||
      c.tapY >= strip.bannerY + layout::sheet::kBannerHeight + kReach)
    return;
  if (c.tapX < layout::screen::kBannerRestX) {
    c.up = true;
  } else if (c.tapX >= layout::screen::kBannerRestX + layout::screen::kBannerWidth) {
    c.down = true;
  } else if (confirms) {
    c.confirm = true;
  }
}

// The row a jump takes the cursor to in a list of rows by level: the first row of the next run
// of rows of one level (the last row when there is none), or of the cursor's own run when the
// cursor is not on its first row (else of the run before); the first or the last row.
int32_t JumpTarget(const app::Controls& c, int32_t cursor) {
  const std::vector<chart::SongInfo>& rows = chart::state.SongList;
  const int32_t last = LastRow();
  auto level = [&](int32_t row) { return rows[static_cast<size_t>(row)].Level; };
  if (c.firstRow) return 0;
  if (c.lastRow) return last;
  if (c.nextLevel) {
    int32_t row = cursor;
    while (row < last && level(row + 1) == level(cursor)) ++row;
    return row < last ? row + 1 : last;
  }
  int32_t row = cursor;
  while (row > 0 && level(row - 1) == level(cursor)) --row;
  if (row < cursor || row == 0) return row;
  const int32_t before = row - 1;
  row = before;
  while (row > 0 && level(row - 1) == level(before)) --row;
  return row;
}

// A fresh press of a jump key moves the list's cursor at once, once per press; the held
// direction's repeat is the arrows' own and goes on unchanged. True when the cursor moved.
bool JumpCursor() {
  const app::Controls& c = Controls();
  if (!(c.previousLevel || c.nextLevel || c.firstRow || c.lastRow)) {
    state.JumpHeld = 0;
    return false;
  }
  if (state.JumpHeld != 0) return false;
  state.JumpHeld = -1;
  const int32_t target = JumpTarget(c, base::CheckIndex(state.MenuCursor, 0, LastRow()));
  if (target == state.MenuCursor) return false;
  state.MenuCursor = target;
  state.ScrollTarget = base::Mul32(target, kRowScroll);
  return true;
}

// Escape on a fresh press leaves for scene; holding it acts once.
void EscapeBack(int32_t scene) {
  if (Controls().backPressed) flow::StartTransition(scene);
}

}  // namespace

void KeyTitle() {
  base::Trap("KeyTitle", [] {
    TitleTap();
    if (MoveCursor(kTitleLastItem)) state.TitleCursorTargetY = kTitleItems[state.MenuCursor].y;

    // No press edge here: a confirm still held when the title starts taking input acts at once.
    if (Controls().confirm && state.MenuCursor >= 0 && state.MenuCursor <= kTitleLastItem) {
      switch (kTitleItems[state.MenuCursor].action) {
        case TitleAction::kSongSelect: flow::StartTransition(flow::TitleToSelect); break;
        case TitleAction::kViewer: flow::StartTransition(flow::TitleToHiScore); break;
        case TitleAction::kQuit: base::Quit();
      }
    }

    // A first Escape jumps to the exit item, a second one on it leaves.
    if (Controls().backPressed) {
      if (state.MenuCursor == kTitleExitItem) base::Quit();
      state.MenuCursor = kTitleExitItem;
      state.TitleCursorTargetY = kTitleItems[kTitleExitItem].y;
      state.TitleCursorY = static_cast<float>(kTitleItems[kTitleExitItem].y);
    }
  });
}

void KeySelect() {
  base::Trap("KeySelect", [] {
    ListTap(layout::screen::kSelectStrip, true);
    bool moved = false;
    if (MoveCursor(LastRow())) {
      state.ScrollTarget = base::Mul32(state.MenuCursor, kRowScroll);
      moved = true;
    }
    moved = JumpCursor() || moved;
    const app::Controls& c = Controls();
    // A song that could not be played says so until the player moves on.
    if (moved || c.backPressed || (c.confirm && state.ConfirmHeld == 0)) chart::ClearLoadMessage();

    if (c.confirm) {
      if (state.ConfirmHeld == 0) {
        const chart::SongInfo& row = RowAtCursor();
        // AltChosen still describes the previous frame's row. When the cursor moved in this
        // frame onto a row without an alternative, adding it would pick a chart id that has no
        // chart, so the alternative only counts on rows that have one.
        const bool alt = row.HasAlt == 1 && state.AltChosen;
        chart::SelectChart(base::Add16(row.ChartId, alt ? 1 : 0));
        play::RewindClock();
        flow::StartTransition(flow::SelectToPlay);
      }
    } else {
      state.ConfirmHeld = 0;
    }

    // Runs after the confirm: right Shift has to be down before the confirm goes down.
    TrackAlternative();

    EscapeBack(flow::BackTitle);
  });
}

void KeyHiScore() {
  base::Trap("KeyHiScore", [] {
    ListTap(layout::screen::kViewerStrip, false);
    if (MoveCursor(LastRow())) state.ScrollTarget = base::Mul32(state.MenuCursor, kRowScroll);
    JumpCursor();
    TrackAlternative();
    EscapeBack(flow::BackTitleFromViewer);
  });
}

void ResetListCursor() {
  state.MenuCursor = 0;
  state.ScrollTarget = 0;
  state.ScrollPos = 0.0f;
}

void ResetTitleCursor() {
  state.MenuCursor = 0;
  state.TitleCursorTargetY = kTitleItems[0].y;
  state.TitleCursorY = static_cast<float>(kTitleItems[0].y);
}

void IgnoreHeldConfirm() { state.ConfirmHeld = -1; }

void ClearAltChoice() { state.AltChosen = false; }

void GlideTitleCursor() {
  double y = state.TitleCursorY;
  if (y > state.TitleCursorTargetY) {
    y -= 1.0;
  } else if (y < state.TitleCursorTargetY) {
    y += 1.0;
  }
  state.TitleCursorY = static_cast<float>(y);
}

// Worked in double, kept in single precision, so the strip comes to rest a hair short of the
// target once the steps underflow.
void EaseBannerStrip() {
  double pos = state.ScrollPos;
  double target = state.ScrollTarget;
  if (pos > target) {
    pos = pos - (pos - target) / 8.0;
  } else if (pos < target) {
    pos = pos + (target - pos) / 8.0;
  }
  state.ScrollPos = static_cast<float>(pos);
}

void ResetState() { state = State{}; }

}  // namespace menus
