// sdl_touch.cpp: the page's way into the game for a touch screen. The page follows the fingers on
// its touch zones, buttons and the picture and calls these; the SDL backend hands them to the
// game through platform::ReadTouch like any other device.
#include <emscripten.h>

#include "platform/sdl/sdl_backend.h"

extern "C" {

// Button 0..7 (platform::TouchButton) went down (1) or up (0).
EMSCRIPTEN_KEEPALIVE void kest_touch_button(int button, int down) {
  sdl_backend::OnTouchButton(button, down != 0);
}

// A tap on the picture at (x, y) in pixels of the 120 x 160 frame.
EMSCRIPTEN_KEEPALIVE void kest_touch_tap(int x, int y) { sdl_backend::OnTouchTap(x, y); }
}
