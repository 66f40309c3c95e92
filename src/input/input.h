// input.h: the keyboard and joystick snapshot of each frame, the window zoom, and the menu
// handlers of the title, song-select and high-score screens.
#pragma once

#include <cstdint>

namespace input {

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
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;

extern uint8_t KeyState[256];
extern JoyStateRecord JoyState;
extern int32_t JoystickCount;  // attached joysticks found at start-up (0 or 1 used)
extern int16_t FocusLost;
extern int16_t ZoomLevel;
extern int16_t ZoomOutHeld, ZoomInHeld;

// Menu state.
extern int32_t MenuCursor;
extern int16_t UpState, DownState;
extern int32_t RepeatMark;
extern int16_t EscapeHeld;
extern int16_t ConfirmHeld;
extern int16_t AltSelected;
extern int32_t TitleCursorTargetY;
extern float TitleCursorY;
extern int32_t ScrollTarget;

// Reads keyboard and joystick, handles the zoom keys, then runs the current screen's handler.
void KeyMain();

// Sizes the window to zoom step (0..4) and sets the caption suffix.
void SetZoom(int16_t step);

// Menu handlers of the title, song-select and high-score screens.
void KeyTitle();
void KeySelect();
void KeyHiScore();

void ResetState();

}  // namespace input
