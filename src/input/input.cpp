// input.cpp: KeyMain, the window zoom and the menu handlers of the title, song-select and
// high-score screens.
#include "input/input.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "play/play.h"
#include "records/store.h"
#include "render/layout.h"

namespace input {

State state;

namespace {

// One zoom step: the picture size in pixels and the caption suffix.
struct ZoomStep {
  int width;
  int height;
  const char* suffix;
};
constexpr ZoomStep kZoomSteps[5] = {
    {120, 160, ""},        {180, 240, " (x1.5)"}, {240, 320, " (x2.0)"},
    {360, 480, " (x3.0)"}, {480, 640, " (x4.0)"},
};

// Title items 0..2; the cursor bar stands on the item's screen row.
constexpr int32_t kTitleLastItem = 2;
constexpr int32_t kTitleExitItem = 2;
using render::screen::kTitleItemY;

// Pixels the banner strip scrolls per catalogue row.
using render::screen::kRowScroll;

// Frames between two moves of a held direction: a move happens once more than this many frames
// passed since the last one.
constexpr int32_t kRepeatFrames = 30;
// A fresh press marks the last move this far back, which is always overdue: it moves at once.
constexpr int32_t kFreshPressAge = 61;

// Direction states.
constexpr int16_t kReleased = 0;
constexpr int16_t kHeld = 1;
constexpr int16_t kNewlyPressed = 2;

bool KeyDown(int code) { return state.KeyState[code] != 0; }

bool UpDown() {
  return KeyDown(kKeyUp) || KeyDown(kKeyLeft) || state.JoyState.lX < 0 || state.JoyState.lY < 0;
}

bool DownDown() {
  return KeyDown(kKeyDown) || KeyDown(kKeyRight) || state.JoyState.lX > 0 || state.JoyState.lY > 0;
}

bool ConfirmDown() {
  return KeyDown(kKeySpace) || KeyDown(kKeyReturn) || state.JoyState.rgbButtons[0] != 0 ||
         state.JoyState.rgbButtons[1] != 0 || state.JoyState.rgbButtons[2] != 0;
}

// The state of one bound key or joystick button; error 9 for a binding outside the arrays.
bool BoundKeyDown(int32_t binding) {
  return state.KeyState[base::CheckIndex(binding, 0, 255)] != 0;
}
bool BoundButtonDown(int32_t binding) {
  return state.JoyState.rgbButtons[base::CheckIndex(binding, 0, 31)] != 0;
}

// Lane controls 1 and 2 are a key or a button; the wide lane's two are a key or the stick pushed
// down or up. Both inputs of a control are always looked up, so a bad binding fails whatever is
// held.
bool LaneDown(int control) {
  const int32_t* cfg = app::store.KeyConfig;
  const int32_t lY = state.JoyState.lY;
  switch (control) {
    case app::kLane1Control: {
      bool key = BoundKeyDown(cfg[app::kBindLane1Key]);
      bool button = BoundButtonDown(cfg[app::kBindLane1Button]);
      return key || button;
    }
    case app::kLane2Control: {
      bool key = BoundKeyDown(cfg[app::kBindLane2Key]);
      bool button = BoundButtonDown(cfg[app::kBindLane2Button]);
      return key || button;
    }
    case app::kLane3DownControl: return BoundKeyDown(cfg[app::kBindLane3DownKey]) || lY > 0;
    default: return BoundKeyDown(cfg[app::kBindLane3UpKey]) || lY < 0;
  }
}

// A fresh press of Escape: true once per press.
bool EscapePressed() {
  if (!KeyDown(kKeyEscape)) {
    state.EscapeHeld = 0;
    return false;
  }
  if (state.EscapeHeld != 0) return false;
  state.EscapeHeld = -1;
  return true;
}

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
  TrackDirection(state.Controls.up, state.UpState);
  TrackDirection(state.Controls.down, state.DownState);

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
  if (state.Controls.alternative) {
    state.AltChosen = RowAtCursor().HasAlt == 1;
  } else {
    state.AltChosen = false;
  }
}

// A key down in this frame's snapshot, as a press read from the keyboard would be.
void PressKey(int code) { state.KeyState[code] = 0x80; }

// The title item whose row a tap at screen row y hits (the rows 13 pixels apart, each band
// centred on its item's text), or -1.
int32_t TitleItemAt(int32_t y) {
  constexpr int32_t kTextMiddle = 4, kReach = 6;
  for (int32_t item = 0; item <= kTitleLastItem; ++item) {
    int32_t middle = kTitleItemY[item] + kTextMiddle;
    if (y >= middle - kReach && y <= middle + kReach) return item;
  }
  return -1;
}

// A tap on the picture is what its place means on the screen shown: on the title, an item
// other than the cursor's takes the cursor and the cursor's own item is confirmed; on the list
// screens, the arrows' sides of the banner strip move (as Up and Down) and the banner itself is
// confirmed (song select). Confirming is a Return press of this frame, so it follows the same
// rules as a key.
void TapAt(int32_t x, int32_t y) {
  const int32_t scene = flow::state.SceneState;
  if (scene == flow::Title) {
    int32_t item = TitleItemAt(y);
    if (item < 0) return;
    if (item == state.MenuCursor) {
      PressKey(kKeyReturn);
    } else {
      state.MenuCursor = item;
      state.TitleCursorTargetY = kTitleItemY[item];
    }
    return;
  }
  if (scene != flow::Select && scene != flow::HiScore) return;
  // A finger is wider than the banner's edge: the band reaches a little above and below it.
  constexpr int32_t kReach = 10;
  const int32_t top =
      (scene == flow::Select ? render::screen::kSelectStrip : render::screen::kViewerStrip).bannerY;
  if (y < top - kReach || y >= top + render::sheet::kBannerHeight + kReach) return;
  if (x < render::screen::kBannerRestX) {
    PressKey(kKeyUp);
  } else if (x >= render::screen::kBannerRestX + render::screen::kBannerWidth) {
    PressKey(kKeyDown);
  } else if (scene == flow::Select) {
    PressKey(kKeyReturn);
  }
}

// A touch screen's buttons count as the keys they stand for: each lane as its first bound key,
// so play judges a finger exactly as it judges that key in the same frame, and the menu buttons
// as the arrows, Return, Escape and right Shift. A lane bound outside the keyboard gets nothing
// here: play reports that binding as it does for the keyboard.
void MergeTouch(const platform::TouchState& touch) {
  const int32_t* cfg = app::store.KeyConfig;
  const int32_t keys[platform::kTouchButtons] = {cfg[app::kBindLane3DownKey],
                                                 cfg[app::kBindLane1Key],
                                                 cfg[app::kBindLane2Key],
                                                 kKeyUp,
                                                 kKeyDown,
                                                 kKeyReturn,
                                                 kKeyEscape,
                                                 kKeyRightShift};
  for (int button = 0; button < platform::kTouchButtons; ++button)
    if (touch.buttons[button] != 0 && keys[button] >= 0 && keys[button] <= 255)
      PressKey(keys[button]);
  if (touch.tapped) TapAt(touch.tapX, touch.tapY);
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
  const app::Controls& c = state.Controls;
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
  if (state.Controls.backPressed) flow::StartTransition(scene);
}

}  // namespace

void KeyMain() {
  base::Trap("KeyMain", [] {
    if (platform::IsWindowActive()) {
      // Devices stop delivering while the window is in the background; take them back first.
      if (state.FocusLost == 1) {
        state.FocusLost = 0;
        platform::AcquireKeyboard();
        if (state.JoystickCount != 0) platform::AcquireJoystick();
      }
      platform::ReadKeyboard(state.KeyState);
      if (state.JoystickCount != 0) {
        platform::JoystickState stick;
        platform::ReadJoystick(stick);
        state.JoyState.lX = stick.x;
        state.JoyState.lY = stick.y;
        std::memcpy(state.JoyState.rgbButtons, stick.buttons, sizeof state.JoyState.rgbButtons);
      }
      platform::TouchState touch;
      platform::ReadTouch(touch);
      MergeTouch(touch);
    } else {
      // Nothing is read: KeyState and JoyState keep what the last active frame saw.
      state.FocusLost = 1;
    }

    if (KeyDown(kKeyQ)) {
      if (state.ZoomOutHeld == 0) {
        SetZoom(base::Sub16(state.ZoomLevel, 1));
        state.ZoomOutHeld = -1;
      }
    } else {
      state.ZoomOutHeld = 0;
    }
    if (KeyDown(kKeyW)) {
      if (state.ZoomInHeld == 0) {
        SetZoom(base::Add16(state.ZoomLevel, 1));
        state.ZoomInHeld = -1;
      }
    } else {
      state.ZoomInHeld = 0;
    }

    ReadControls();
    switch (flow::state.SceneState) {
      case flow::Title: KeyTitle(); break;
      case flow::Select: KeySelect(); break;
      case flow::HiScore: KeyHiScore(); break;
      case flow::Play: play::KeyPlay(state.Controls); break;
      default: break;  // transitions take no input
    }
  });
}

void ReadControls() {
  app::Controls c;
  c.up = UpDown();
  c.down = DownDown();
  c.confirm = ConfirmDown();
  c.back = KeyDown(kKeyEscape);
  c.alternative = KeyDown(kKeyRightShift);
  c.previousLevel = KeyDown(kKeyPageUp);
  c.nextLevel = KeyDown(kKeyPageDown);
  c.firstRow = KeyDown(kKeyHome);
  c.lastRow = KeyDown(kKeyEnd);
  const int32_t scene = flow::state.SceneState;
  if (scene == flow::Play)
    for (int control = 0; control < app::kLaneControls; ++control)
      c.lane[control] = LaneDown(control);
  if (scene == flow::Select || scene == flow::HiScore || scene == flow::Play)
    c.backPressed = EscapePressed();
  state.Controls = c;
}

void SetZoom(int16_t step) {
  if (step < 0) {
    state.ZoomLevel = 0;
    return;
  }
  if (step > 4) {
    state.ZoomLevel = 4;
    return;
  }
  const ZoomStep& zoom = kZoomSteps[step];
  platform::SetClientSize(zoom.width, zoom.height);
  state.ZoomLevel = step;
  platform::SetCaption(std::string(kBaseCaption) + zoom.suffix);
}

void KeyTitle() {
  base::Trap("KeyTitle", [] {
    if (MoveCursor(kTitleLastItem)) state.TitleCursorTargetY = kTitleItemY[state.MenuCursor];

    // No press edge here: a confirm still held when the title starts taking input acts at once.
    if (state.Controls.confirm) {
      switch (state.MenuCursor) {
        case 0: flow::StartTransition(flow::TitleToSelect); break;
        case 1: flow::StartTransition(flow::TitleToHiScore); break;
        case kTitleExitItem: base::Quit();
        default: break;
      }
    }

    // A first Escape jumps to the exit item, a second one on it leaves.
    if (state.Controls.back) {
      if (state.EscapeHeld == 0) {
        if (state.MenuCursor == kTitleExitItem) base::Quit();
        state.MenuCursor = kTitleExitItem;
        state.TitleCursorTargetY = kTitleItemY[kTitleExitItem];
        state.TitleCursorY = static_cast<float>(kTitleItemY[kTitleExitItem]);
        state.EscapeHeld = -1;
      }
    } else {
      state.EscapeHeld = 0;
    }
  });
}

void KeySelect() {
  base::Trap("KeySelect", [] {
    bool moved = false;
    if (MoveCursor(LastRow())) {
      state.ScrollTarget = base::Mul32(state.MenuCursor, kRowScroll);
      moved = true;
    }
    moved = JumpCursor() || moved;
    // A song that could not be played says so until the player moves on.
    if (moved || state.Controls.backPressed || (state.Controls.confirm && state.ConfirmHeld == 0))
      chart::ClearLoadMessage();

    if (state.Controls.confirm) {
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
    if (MoveCursor(LastRow())) state.ScrollTarget = base::Mul32(state.MenuCursor, kRowScroll);
    JumpCursor();
    TrackAlternative();
    EscapeBack(flow::BackTitleFromViewer);
  });
}

void OpenJoystick() {
  state.JoystickCount = platform::OpenFirstJoystick();
  if (state.JoystickCount != 0 && platform::IsWindowActive()) platform::AcquireJoystick();
}

void ResetListCursor() {
  state.MenuCursor = 0;
  state.ScrollTarget = 0;
  state.ScrollPos = 0.0f;
}

void ResetTitleCursor() {
  state.MenuCursor = 0;
  state.TitleCursorTargetY = kTitleItemY[0];
  state.TitleCursorY = static_cast<float>(kTitleItemY[0]);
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

}  // namespace input
