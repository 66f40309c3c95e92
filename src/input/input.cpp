// input.cpp: KeyMain, the window zoom and the menu handlers.
#include "input/input.h"

#include <cstring>

#include "app/app.h"
#include "platform/platform.h"

namespace input {

uint8_t KeyState[256] = {};
JoyStateRecord JoyState = {};
int32_t JoystickCount = 0;
int16_t FocusLost = 0;
int16_t ZoomLevel = 0;
int16_t ZoomOutHeld = 0, ZoomInHeld = 0;
int32_t MenuCursor = 0;
int16_t UpState = 0, DownState = 0;
int32_t RepeatMark = 0;
int16_t EscapeHeld = 0;
int16_t ConfirmHeld = 0;
int16_t AltSelected = 0;
int32_t TitleCursorTargetY = 0;
float TitleCursorY = 0.0f;
int32_t ScrollTarget = 0;

void KeyMain() {}
void SetZoom(int16_t) {}
void KeyTitle() {}
void KeySelect() {}
void KeyHiScore() {}

void ResetState() {
  std::memset(KeyState, 0, sizeof KeyState);
  JoyState = JoyStateRecord{};
  JoystickCount = 0;
  FocusLost = 0;
  ZoomLevel = 0;
  ZoomOutHeld = ZoomInHeld = 0;
  MenuCursor = 0;
  UpState = DownState = 0;
  RepeatMark = 0;
  EscapeHeld = 0;
  ConfirmHeld = 0;
  AltSelected = 0;
  TitleCursorTargetY = 0;
  TitleCursorY = 0.0f;
  ScrollTarget = 0;
}

}  // namespace input
