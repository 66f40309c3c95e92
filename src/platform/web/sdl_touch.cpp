// sdl_touch.cpp: the page's way into the game for a touch screen and for the sound on a phone. The
// page follows the fingers on its touch zones, buttons and the picture and calls these; the SDL
// backend hands them to the game through platform::ReadTouch like any other device.
#include <emscripten.h>

#include "platform/sdl/sdl_backend.h"

namespace {

// The page's choice of mixing period for this kind of device, 0 when it made none. (JavaScript
// inside: clang-format would break its operators.)
// clang-format off
EM_JS(int, kest_page_audio_frames, (), {
  var frames = Module.kestAudioFrames;
  return typeof frames === 'number' && frames > 0 ? frames | 0 : 0;
});
// clang-format on

}  // namespace

extern "C" {

// Button 0..7 (platform::TouchButton) went down (1) or up (0).
EMSCRIPTEN_KEEPALIVE void kest_touch_button(int button, int down) {
  sdl_backend::OnTouchButton(button, down != 0);
}

// A tap on the picture at (x, y) in pixels of the 120 x 160 frame.
EMSCRIPTEN_KEEPALIVE void kest_touch_tap(int x, int y) { sdl_backend::OnTouchTap(x, y); }
}

namespace sdl_backend {

// A period the page asks for, a power of two from 256 to 16384 sample frames (what SDL's web
// audio can use); otherwise the backend's own.
int OsAudioFrames(int preferred) {
  int frames = kest_page_audio_frames();
  if (frames < 256 || frames > 16384 || (frames & (frames - 1)) != 0) return preferred;
  return frames;
}

}  // namespace sdl_backend
