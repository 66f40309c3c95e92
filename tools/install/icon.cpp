// icon.cpp: kestrovan-icon XPM PNG: turns the game's icon (an XPM of one character per pixel,
// colours as #RRGGBB or None) into a PNG with transparency, for desktops that want PNG icons.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "png.h"

namespace {

// The quoted strings of the file, in order.
std::vector<std::string> QuotedStrings(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
    size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    out.push_back(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return out;
}

bool Decode(const std::string& text, platform::Image& image) {
  std::vector<std::string> strings = QuotedStrings(text);
  if (strings.empty()) return false;
  int colours = 0, perPixel = 0;
  std::istringstream header(strings[0]);
  if (!(header >> image.width >> image.height >> colours >> perPixel) || perPixel != 1 ||
      image.width <= 0 || image.height <= 0 || colours <= 0 ||
      strings.size() != static_cast<size_t>(1 + colours + image.height))
    return false;
  std::map<char, uint32_t> palette;
  for (int i = 1; i <= colours; ++i) {
    const std::string& entry = strings[static_cast<size_t>(i)];
    size_t c = entry.find(" c ");
    if (entry.empty() || c == std::string::npos) return false;
    std::string value = entry.substr(c + 3);
    if (value == "None") {
      palette[entry[0]] = 0;
    } else if (value.size() == 7 && value[0] == '#') {
      palette[entry[0]] =
          0xFF000000u | static_cast<uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    } else {
      return false;
    }
  }
  image.pixels.clear();
  for (int y = 0; y < image.height; ++y) {
    const std::string& row = strings[static_cast<size_t>(1 + colours + y)];
    if (row.size() != static_cast<size_t>(image.width)) return false;
    for (char p : row) {
      auto found = palette.find(p);
      if (found == palette.end()) return false;
      image.pixels.push_back(found->second);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kestrovan-icon ICON.xpm OUT.png\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  platform::Image image;
  if (!platform::ReadFile(argv[1], bytes) ||
      !Decode(std::string(bytes.begin(), bytes.end()), image)) {
    std::fprintf(stderr, "kestrovan-icon: %s is not an icon of the expected form\n", argv[1]);
    return 1;
  }
  if (!platform::WriteFileAtomic(argv[2], docs::EncodePng(image, true))) {
    std::fprintf(stderr, "kestrovan-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
