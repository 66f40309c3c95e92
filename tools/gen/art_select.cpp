// art_select.cpp: the select sheet: song pictures, banners and the list arrows.
#include "art_kit.h"
namespace gen::art {
Canvas SongPicture(int p) {
  Canvas c(120, 160);
  VGradient(c, 0, 159, {Hex(0x102040 + p * 0x100000), Hex(0xF08040)});
  Quantize(c);
  return c;
}
platform::Image SelectSheet() {
  platform::Image s;
  s.width = 968;
  s.height = 446;
  s.pixels.assign(968 * 446, 0xFF000000u);
  for (int p = 0; p < 14; ++p) Blit(s, SongPicture(p), 121 * (p % 8) + 1, 223 * (p / 8) + 1, true);
  return s;
}
}  // namespace gen::art
