// sdl_maps.h: pure translations between SDL and the game: SDL scancodes to PC keyboard scan
// codes, raw stick axes to the game's -1000..1000 scale, and message texts to SDL's line breaks.
#pragma once

#include <cstdint>
#include <string>

namespace sdl_maps {

// The PC scan code (set 1; extended keys as 0x80 + code) of an SDL scancode, or 0 when the key
// has no code in the 256-entry key state. Out-of-range scancodes also give 0.
uint8_t PcScanCode(int sdlScancode);

// Axis values whose magnitude on the -1000..1000 scale is at most this read as 0: a dead zone of
// 1 % of the full range around the centre.
constexpr int32_t kAxisDeadZone = 10;

// Scales a raw SDL axis reading (-32768..32767) to -1000..1000: -32768 counts as -32767 so the
// scale is symmetric, raw x 1000 / 32767 is rounded to the nearest integer, and results within
// the dead zone read 0 (raw -344..344). Values outside the dead zone are not stretched, so a
// stick just past it reads 11 or -11.
int32_t ScaleAxis(int32_t raw);

// The text with each line break (CR, CR LF or LF) as one LF, the only break SDL's message box
// knows.
std::string LineBreaks(const std::string& text);

}  // namespace sdl_maps
