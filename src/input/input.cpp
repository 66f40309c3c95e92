// input.cpp: the devices' snapshot of each frame, the zoom keys, and the frame's controls record.
#include "input/input.h"

#include <cstring>
#include <string>

#include "base/checked.h"
#include "flow/flow.h"
#include "records/lanes.h"
#include "records/store.h"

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

bool KeyDown(int code) { return state.KeyState[code] != 0; }

bool TouchDown(int button) { return state.Touch.buttons[button] != 0; }

bool UpDown() {
  return KeyDown(kKeyUp) || KeyDown(kKeyLeft) || state.JoyState.lX < 0 || state.JoyState.lY < 0 ||
         TouchDown(platform::kTouchPrevious);
}

bool DownDown() {
  return KeyDown(kKeyDown) || KeyDown(kKeyRight) || state.JoyState.lX > 0 ||
         state.JoyState.lY > 0 || TouchDown(platform::kTouchNext);
}

bool ConfirmDown() {
  return KeyDown(kKeySpace) || KeyDown(kKeyReturn) || state.JoyState.rgbButtons[0] != 0 ||
         state.JoyState.rgbButtons[1] != 0 || state.JoyState.rgbButtons[2] != 0 ||
         TouchDown(platform::kTouchConfirm);
}

// The state of one bound key or joystick button; error 9 for a binding outside the arrays.
bool BoundKeyDown(int32_t binding) {
  return state.KeyState[base::CheckIndex(binding, 0, 255)] != 0;
}
bool BoundButtonDown(int32_t binding) {
  return state.JoyState.rgbButtons[base::CheckIndex(binding, 0, 31)] != 0;
}

// A lane control is its key, its joystick button or the stick's direction, if it has them, or a
// finger on its touch button. Both bindings of a control are always looked up, so a bad binding
// fails whatever is held, a finger included.
bool LaneDown(const app::LaneRow& lane) {
  const int32_t* cfg = app::store.KeyConfig;
  const int32_t lY = state.JoyState.lY;
  const bool key = BoundKeyDown(cfg[lane.keyBinding]);
  const bool button = lane.buttonBinding >= 0 && BoundButtonDown(cfg[lane.buttonBinding]);
  const bool stick = (lane.stick > 0 && lY > 0) || (lane.stick < 0 && lY < 0);
  const bool finger = lane.touchButton >= 0 && TouchDown(lane.touchButton);
  return key || button || stick || finger;
}

// A fresh press of Escape or the back button: true once per press.
bool EscapePressed(bool down) {
  if (!down) {
    state.EscapeHeld = 0;
    return false;
  }
  if (state.EscapeHeld != 0) return false;
  state.EscapeHeld = -1;
  return true;
}

// Q and W step the zoom once per press.
void StepZoom(int key, int16_t& held, int16_t step) {
  if (!KeyDown(key)) {
    held = 0;
  } else if (held == 0) {
    SetZoom(base::Add16(state.ZoomLevel, step));
    held = -1;
  }
}

}  // namespace

void ReadInput() {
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
    platform::ReadTouch(state.Touch);
  } else {
    // Nothing is read: the snapshot keeps what the last active frame saw, but a tap acts once.
    state.FocusLost = 1;
    state.Touch.tapped = false;
  }
  StepZoom(kKeyQ, state.ZoomOutHeld, -1);
  StepZoom(kKeyW, state.ZoomInHeld, 1);
  ReadControls();
}

void ReadControls() {
  app::Controls c;
  c.up = UpDown();
  c.down = DownDown();
  c.confirm = ConfirmDown();
  c.back = KeyDown(kKeyEscape) || TouchDown(platform::kTouchBack);
  c.alternative = KeyDown(kKeyRightShift) || TouchDown(platform::kTouchAlternative);
  c.previousLevel = KeyDown(kKeyPageUp);
  c.nextLevel = KeyDown(kKeyPageDown);
  c.firstRow = KeyDown(kKeyHome);
  c.lastRow = KeyDown(kKeyEnd);
  c.tapped = state.Touch.tapped;
  c.tapX = state.Touch.tapX;
  c.tapY = state.Touch.tapY;
  const int32_t scene = flow::state.SceneState;
  if (scene == flow::Play)
    for (const app::LaneRow& lane : app::kLanes) c.lane[lane.control] = LaneDown(lane);
  if (flow::IsScreenCode(scene)) c.backPressed = EscapePressed(c.back);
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

void OpenJoystick() {
  state.JoystickCount = platform::OpenFirstJoystick();
  if (state.JoystickCount != 0 && platform::IsWindowActive()) platform::AcquireJoystick();
}

void ResetState() { state = State{}; }

}  // namespace input
