// art.cpp: the four picture sheets (placeholder: plain sheets of the right sizes).
#include <stdexcept>

#include "gen.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace gen {

namespace {
void Plain(const std::string& path, int w, int h, uint32_t colour) {
  platform::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, colour);
  if (!platform::WriteFileAtomic(path, formats::EncodeBmp(image)))
    throw std::runtime_error("cannot write " + path);
}
}  // namespace

void GenerateArt(const std::string& outDir) {
  std::string dir = outDir + "/image";
  if (!MakeDirs(dir)) throw std::runtime_error("cannot create " + dir);
  Plain(dir + "/title.bmp", 242, 161, 0xFF203050u);
  Plain(dir + "/font.bmp", 288, 54, 0xFFF0F0F0u);
  Plain(dir + "/select.bmp", 968, 446, 0xFF305020u);
  Plain(dir + "/skin.bmp", 189, 163, 0xFF402030u);
}

}  // namespace gen
