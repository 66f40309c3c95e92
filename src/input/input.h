// input.h: the keyboard, joystick and touch snapshot of each frame, the window zoom, and the menu
// handlers of the title, song-select and high-score screens.
#pragma once

#include <cstdint>

#include "records/controls.h"

namespace input {

// The window's caption; each zoom step adds its suffix.
inline constexpr char kBaseCaption[] = "Kestrovan VANTREL";

struct JoyStateRecord {
  int32_t lX;
  int32_t lY;
  uint8_t rgbButtons[32];
};

// Scan codes the game itself uses.
constexpr int kKeyEscape = 1;
constexpr int kKeyQ = 16;
constexpr int kKeyW = 17;
constexpr int kKeyReturn = 28;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyRightShift = 54;
constexpr int kKeySpace = 57;
constexpr int kKeyHome = 199;
constexpr int kKeyUp = 200;
constexpr int kKeyPageUp = 201;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyEnd = 207;
constexpr int kKeyDown = 208;
constexpr int kKeyPageDown = 209;

// The input state: the devices' snapshot of this frame, the zoom, and the menus' cursors.
// One instance, zero at process start; a reset assigns a fresh State.
struct State {
  uint8_t KeyState[256] = {};    // this frame's keyboard by scan code: nonzero while down
  JoyStateRecord JoyState = {};  // this frame's stick (-1000..1000 per axis) and buttons
  int32_t JoystickCount = 0;     // attached joysticks found at start-up (0 or 1 used)
  int16_t FocusLost = 0;         // 1 while the window is in the background, else 0
  int16_t ZoomLevel = 0;         // zoom step 0 (120 x 160) to 4 (480 x 640)
  int16_t ZoomOutHeld = 0, ZoomInHeld = 0;  // -1 while Q (W) is held since it acted, 0 released
  app::Controls Controls;  // this frame's controls, read from the snapshot after the zoom keys

  // Menu state.
  int32_t MenuCursor = 0;              // the title item (0 to 2) or the catalogue row
  int16_t UpState = 0, DownState = 0;  // 0 released, 1 held, 2 newly pressed
  int32_t RepeatMark = 0;              // FrameCounter value of the last cursor move
  int16_t EscapeHeld = 0;              // -1 while Escape is held since it acted, 0 released
  int16_t JumpHeld = 0;  // -1 while a jump key (Page Up/Down, Home, End) is held since it acted
  // -1 while a confirm key is held since it acted (or since arriving from the title), 0 released
  int16_t ConfirmHeld = 0;
  bool AltChosen = false;          // true while the alternative chart is chosen
  int32_t TitleCursorTargetY = 0;  // screen row of the title item under the cursor
  float TitleCursorY = 0.0f;       // screen row of the cursor bar, gliding to the target
  int32_t ScrollTarget = 0;        // banner strip position the list eases to, in pixels
  float ScrollPos = 0.0f;          // banner strip position shown, easing to ScrollTarget
};
extern State state;

// Reads keyboard, joystick and touch (a touch button counts as the key it stands for, a tap on
// the picture as what its place means on the screen shown), handles the zoom keys, turns the
// snapshot into the frame's controls (ReadControls), then runs the current screen's handler on
// them.
void KeyMain();

// Fills state.Controls from this frame's snapshot and the key bindings. The lanes are read on
// the play screen only, where a binding outside the arrays is error 9. A fresh press of Escape
// is taken (and latched until its release) on the screens that leave on one: song select, the
// viewer and play; the title counts its Escape presses itself.
void ReadControls();

// Sizes the window to zoom step (0..4) and sets the caption suffix.
void SetZoom(int16_t step);

// Menu handlers of the title, song-select and high-score screens.
void KeyTitle();
void KeySelect();
void KeyHiScore();

// Finds the joystick at start-up and takes it when the window is active.
void OpenJoystick();

// What a screen's arrival resets. The song list starts again at its first row, the strip there:
void ResetListCursor();
// The title cursor stands on its first item:
void ResetTitleCursor();
// A confirm key still held is ignored until every confirm key has been released:
void IgnoreHeldConfirm();
// The alternative chart is no longer chosen:
void ClearAltChoice();

// Moves the title cursor bar one pixel toward its target; once per frame showing the title.
void GlideTitleCursor();
// Moves the banner strip one eighth of the way to its target; once per frame showing a list.
void EaseBannerStrip();

void ResetState();

}  // namespace input
