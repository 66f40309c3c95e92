// art.cpp: writes the four picture sheets of the game into image/ under the output folder.
#include <stdexcept>

#include "art_kit.h"
#include "gen.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace gen {

namespace {
void Write(const std::string& path, const platform::Image& image) {
  if (!platform::WriteFileAtomic(path, formats::EncodeBmp(image)))
    throw std::runtime_error("cannot write " + path);
}
}  // namespace

void GenerateArt(const std::string& outDir) {
  std::string dir = outDir + "/image";
  if (!MakeDirs(dir)) throw std::runtime_error("cannot create " + dir);
  Write(dir + "/title.bmp", art::TitleSheet());
  Write(dir + "/font.bmp", art::FontSheet());
  Write(dir + "/select.bmp", art::SelectSheet());
  Write(dir + "/skin.bmp", art::SkinSheet());
}

}  // namespace gen
