// sdl_input.cpp: keyboard and joystick of the SDL backend, read as snapshots that never lose a
// short tap between two frames.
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

// Keys held now, by SDL scancode: two SDL keys can share one PC code, and releasing one of them
// must not release the other.
bool gKeyDown[SDL_NUM_SCANCODES] = {};
// PC codes that went down since the last read, so a tap shorter than a frame is still seen once.
uint8_t gKeyTapped[256] = {};

bool gJoystickEnumerated = false;
int gJoystickCount = 0;
SDL_Joystick* gJoystick = nullptr;
SDL_JoystickID gJoystickId = -1;
uint8_t gButtonTapped[kButtons] = {};

}  // namespace

namespace sdl_backend {

void OnKey(const SDL_KeyboardEvent& event) {
  if (event.repeat) return;
  int scancode = event.keysym.scancode;
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  if (event.type == SDL_KEYDOWN) {
    gKeyDown[scancode] = true;
    if (uint8_t code = sdl_maps::PcScanCode(scancode)) gKeyTapped[code] = kDown;
  } else {
    gKeyDown[scancode] = false;
  }
}

void OnJoystickButton(const SDL_JoyButtonEvent& event) {
  if (gJoystick == nullptr || event.which != gJoystickId || event.button >= kButtons) return;
  if (event.type == SDL_JOYBUTTONDOWN) gButtonTapped[event.button] = kDown;
}

void ShutdownInput() {
  if (gJoystick != nullptr) SDL_JoystickClose(gJoystick);
  gJoystick = nullptr;
  gJoystickId = -1;
  gJoystickEnumerated = false;
  gJoystickCount = 0;
  std::memset(gKeyDown, 0, sizeof gKeyDown);
  std::memset(gKeyTapped, 0, sizeof gKeyTapped);
  std::memset(gButtonTapped, 0, sizeof gButtonTapped);
}

}  // namespace sdl_backend

namespace platform {

void AcquireKeyboard() {
  // Taps from before the focus went away are stale; the held keys are taken from SDL's own
  // state, so a key released while the window was in the background cannot stay stuck.
  std::memset(gKeyTapped, 0, sizeof gKeyTapped);
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) gKeyDown[i] = held != nullptr && i < count && held[i];
}

void AcquireJoystick() { std::memset(gButtonTapped, 0, sizeof gButtonTapped); }

void ReadKeyboard(uint8_t state[256]) {
  std::memcpy(state, gKeyTapped, sizeof gKeyTapped);
  std::memset(gKeyTapped, 0, sizeof gKeyTapped);
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i)
    if (gKeyDown[i])
      if (uint8_t code = sdl_maps::PcScanCode(i)) state[code] = kDown;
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
    app::Raise(app::kInvalidArgument, std::string("Cannot open the joystick: ") + SDL_GetError());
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
  for (int i = 0; i < buttons; ++i)
    if (SDL_JoystickGetButton(gJoystick, i)) state.buttons[i] = kDown;
  for (int i = 0; i < kButtons; ++i) state.buttons[i] |= gButtonTapped[i];
  std::memset(gButtonTapped, 0, sizeof gButtonTapped);
}

void CloseJoystick() {
  if (gJoystick != nullptr) SDL_JoystickClose(gJoystick);
  gJoystick = nullptr;
  gJoystickId = -1;
}

}  // namespace platform
