// input.h: the keyboard, joystick and touch snapshot of each frame, turned into the frame's
// controls record, and the window zoom.
#pragma once

#include <cstdint>

#include "platform/platform.h"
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

// The input state: the devices' snapshot of this frame, the zoom and the frame's controls.
// One instance, zero at process start; a reset assigns a fresh State.
struct State {
  uint8_t KeyState[256] = {};    // this frame's keyboard by scan code: nonzero while down
  JoyStateRecord JoyState = {};  // this frame's stick (-1000..1000 per axis) and buttons
  platform::TouchState Touch;    // this frame's touch buttons and tap
  int32_t JoystickCount = 0;     // attached joysticks found at start-up (0 or 1 used)
  int16_t FocusLost = 0;         // 1 while the window is in the background, else 0
  int16_t ZoomLevel = 0;         // zoom step 0 (120 x 160) to 4 (480 x 640)
  int16_t ZoomOutHeld = 0, ZoomInHeld = 0;  // -1 while Q (W) is held since it acted, 0 released
  int16_t EscapeHeld = 0;  // -1 while Escape (or the back button) is held since it acted
  app::Controls Controls;  // this frame's controls, read from the snapshot after the zoom keys
};
extern State state;

// Reads keyboard, joystick and touch, handles the zoom keys and turns the snapshot into the
// frame's controls (ReadControls). The frame step runs it first, then the screen's handler.
void ReadInput();

// Fills state.Controls from this frame's snapshot and the key bindings: a touch button is the
// control it shows, a tap is passed on as a tap. The lanes are read on the play screen only,
// where a binding outside the arrays is error 9. A fresh press of Escape is taken (and latched
// until its release) on the four screens on which the player acts; transitions take none.
void ReadControls();

// Sizes the window to zoom step (0..4) and sets the caption suffix.
void SetZoom(int16_t step);

// Finds the joystick at start-up and takes it when the window is active.
void OpenJoystick();

void ResetState();

}  // namespace input
