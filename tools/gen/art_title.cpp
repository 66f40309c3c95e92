// art_title.cpp: the title picture and the wipe pattern.
#include "art_kit.h"
namespace gen::art {
platform::Image TitleSheet() {
  platform::Image s;
  s.width = 242;
  s.height = 161;
  s.pixels.assign(242 * 161, 0xFF203050u);
  return s;
}
}  // namespace gen::art
