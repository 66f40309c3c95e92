// sdl_input.cpp: keyboard, joystick and touch controls of the SDL backend, read as snapshots that
// never lose a press: neither a tap between two frames nor a second press soon after the first.
#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_maps.h"

namespace {

// The value of a down key or button in a snapshot.
constexpr uint8_t kDown = 0x80;
constexpr int kButtons = 32;

// One key code or button as the snapshots show it. A press is seen by at least one read, and
// two presses are never merged into one: when a release and the next press both fall between
// two reads, and the earlier read showed the key down, the next read shows it up and the one
// after shows the new press. So a tap shorter than a frame is seen once, and a quick second
// press (or a slow frame on a busy machine) costs at most a frame, never the press.
struct Presses {
  uint8_t unseen = 0;  // presses no read has shown yet
  bool shown = false;  // the last read showed it down

  void Press() {
    if (unseen < UINT8_MAX) ++unseen;
  }
  // The snapshot value of the next read, given whether the key or button is held now.
  uint8_t Read(bool held) {
    if (shown && unseen > 0) {
      shown = false;  // the release before the next press
    } else if (!shown && unseen > 0) {
      --unseen;
      shown = true;
    } else {
      shown = held;
    }
    return shown ? kDown : 0;
  }
};

// Keys held now, by SDL scancode: two SDL keys can share one PC code, and releasing one of them
// must not release the other; pressing one while the other is held is no new press.
bool gKeyDown[SDL_NUM_SCANCODES] = {};
Presses gKeyPresses[256] = {};

bool gJoystickEnumerated = false;
int gJoystickCount = 0;
SDL_Joystick* gJoystick = nullptr;
SDL_JoystickID gJoystickId = -1;
Presses gButtonPresses[kButtons] = {};

// The touch screen's buttons (fed by the system's own code: the browser's page) and the last tap
// on the picture not read yet.
bool gTouchHeld[platform::kTouchButtons] = {};
Presses gTouchPresses[platform::kTouchButtons] = {};
bool gTapped = false;
int32_t gTapX = 0, gTapY = 0;

// True while any SDL key with this PC code is held.
bool CodeHeld(uint8_t code) {
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i)
    if (gKeyDown[i] && sdl_maps::PcScanCode(i) == code) return true;
  return false;
}

void ForgetPresses(Presses* presses, size_t count) {
  for (size_t i = 0; i < count; ++i) presses[i].unseen = 0;
}

}  // namespace

namespace sdl_backend {

void OnKey(const SDL_KeyboardEvent& event) {
  if (event.repeat) return;
  int scancode = event.keysym.scancode;
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  uint8_t code = sdl_maps::PcScanCode(scancode);
  if (event.type == SDL_KEYDOWN) {
    if (code != 0 && !CodeHeld(code)) gKeyPresses[code].Press();
    gKeyDown[scancode] = true;
  } else {
    gKeyDown[scancode] = false;
  }
}

void OnJoystickButton(const SDL_JoyButtonEvent& event) {
  if (gJoystick == nullptr || event.which != gJoystickId || event.button >= kButtons) return;
  if (event.type == SDL_JOYBUTTONDOWN) gButtonPresses[event.button].Press();
}

void OnTouchButton(int button, bool down) {
  if (button < 0 || button >= platform::kTouchButtons) return;
  if (down && !gTouchHeld[button]) gTouchPresses[button].Press();
  gTouchHeld[button] = down;
}

void OnTouchTap(int32_t x, int32_t y) {
  gTapped = true;
  gTapX = x;
  gTapY = y;
}

void OnFocusLost() {
  // Presses not read before the focus went away would act much later, when it comes back; they
  // are dropped here. Presses after the focus returns are kept, even those that arrive in the
  // same batch of events as the focus itself.
  ForgetPresses(gKeyPresses, 256);
  ForgetPresses(gButtonPresses, kButtons);
  ForgetPresses(gTouchPresses, platform::kTouchButtons);
  gTapped = false;
}

void ShutdownInput() {
  if (gJoystick != nullptr) SDL_JoystickClose(gJoystick);
  gJoystick = nullptr;
  gJoystickId = -1;
  gJoystickEnumerated = false;
  gJoystickCount = 0;
  std::memset(gKeyDown, 0, sizeof gKeyDown);
  std::fill(std::begin(gKeyPresses), std::end(gKeyPresses), Presses{});
  std::fill(std::begin(gButtonPresses), std::end(gButtonPresses), Presses{});
  std::fill(std::begin(gTouchHeld), std::end(gTouchHeld), false);
  std::fill(std::begin(gTouchPresses), std::end(gTouchPresses), Presses{});
  gTapped = false;
}

}  // namespace sdl_backend

namespace platform {

void AcquireKeyboard() {
  // The held keys are taken from SDL's own state, so a key released while the window was in
  // the background cannot stay stuck. Presses from before the focus went away were dropped
  // when it went (OnFocusLost); those since are kept.
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) gKeyDown[i] = held != nullptr && i < count && held[i];
}

void AcquireJoystick() {}

void ReadKeyboard(uint8_t state[256]) {
  bool held[256] = {};
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i)
    if (gKeyDown[i])
      if (uint8_t code = sdl_maps::PcScanCode(i)) held[code] = true;
  for (int code = 0; code < 256; ++code) state[code] = gKeyPresses[code].Read(held[code]);
}

int OpenFirstJoystick() {
  // The count found here stays for the whole run: a stick plugged in later is not used.
  if (gJoystickEnumerated) return gJoystickCount;
  gJoystickEnumerated = true;
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return 0;
  gJoystickCount = std::max(SDL_NumJoysticks(), 0);
  if (gJoystickCount == 0) return 0;
  gJoystick = SDL_JoystickOpen(0);
  if (gJoystick == nullptr)
    base::Raise(base::kInvalidArgument, std::string("Cannot open the joystick: ") + SDL_GetError());
  gJoystickId = SDL_JoystickInstanceID(gJoystick);
  return gJoystickCount;
}

void ReadJoystick(JoystickState& state) {
  state = JoystickState();
  if (gJoystick == nullptr) return;
  int axes = SDL_JoystickNumAxes(gJoystick);
  if (axes > 0) state.x = sdl_maps::ScaleAxis(SDL_JoystickGetAxis(gJoystick, 0));
  if (axes > 1) state.y = sdl_maps::ScaleAxis(SDL_JoystickGetAxis(gJoystick, 1));
  int buttons = std::min(SDL_JoystickNumButtons(gJoystick), kButtons);
  for (int i = 0; i < kButtons; ++i)
    state.buttons[i] = gButtonPresses[i].Read(i < buttons && SDL_JoystickGetButton(gJoystick, i));
}

void CloseJoystick() {
  if (gJoystick != nullptr) SDL_JoystickClose(gJoystick);
  gJoystick = nullptr;
  gJoystickId = -1;
}

void ReadTouch(TouchState& state) {
  state = TouchState();
  for (int i = 0; i < kTouchButtons; ++i) state.buttons[i] = gTouchPresses[i].Read(gTouchHeld[i]);
  state.tapped = gTapped;
  state.tapX = gTapX;
  state.tapY = gTapY;
  gTapped = false;
}

}  // namespace platform
