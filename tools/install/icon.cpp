// icon.cpp: kestrovan-icon XPM OUT [SIZE]: turns the game's icon (an XPM of one character per
// pixel, colours as #RRGGBB or None) into
//   OUT.png  a PNG with transparency, for desktops that want PNG icons; at SIZE x SIZE pixels
//            when given (the browser's home-screen icons, 192 and 512), else at its own size;
//   OUT.ico  a Windows icon holding the picture at 16, 32, 48 and 256 pixels, for the program's
//            resources (Explorer, the taskbar, the window's title bar).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The picture at SIZE x SIZE pixels: each new pixel is the average of the old ones it covers,
// weighted by how much of each it covers, with the colours weighted by their opacity (so the
// transparent surroundings do not darken the edges). Growing by a whole factor keeps every
// pixel sharp; shrinking or a factor like 1.5 blends only where pixels are split.
platform::Image Resample(const platform::Image& from, int size) {
  platform::Image to;
  to.width = to.height = size;
  to.pixels.reserve(static_cast<size_t>(size) * static_cast<size_t>(size));
  const double sx = static_cast<double>(from.width) / size;
  const double sy = static_cast<double>(from.height) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      double sum[4] = {0, 0, 0, 0};  // alpha, and red, green, blue times alpha
      double area = 0;
      for (int fy = static_cast<int>(y0); fy < from.height && fy < y1; ++fy) {
        const double hy = std::min<double>(fy + 1, y1) - std::max<double>(fy, y0);
        for (int fx = static_cast<int>(x0); fx < from.width && fx < x1; ++fx) {
          const double w = hy * (std::min<double>(fx + 1, x1) - std::max<double>(fx, x0));
          if (w <= 0) continue;
          const uint32_t p = from.pixels[static_cast<size_t>(fy) * from.width + fx];
          const double a = (p >> 24) / 255.0;
          sum[0] += w * a;
          for (int c = 0; c < 3; ++c) sum[1 + c] += w * a * ((p >> (16 - 8 * c)) & 0xFF);
          area += w;
        }
      }
      uint32_t out = 0;
      if (sum[0] > 0) {
        out = static_cast<uint32_t>(std::lround(255.0 * sum[0] / area)) << 24;
        for (int c = 0; c < 3; ++c)
          out |= static_cast<uint32_t>(std::clamp(std::lround(sum[1 + c] / sum[0]), 0L, 255L))
                 << (16 - 8 * c);
      }
      to.pixels.push_back(out);
    }
  }
  return to;
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// One picture of the icon file in the classic form every Windows version reads: a bitmap header
// with twice the height (colour rows, then the mask rows), 32-bit BGRA rows from the bottom up,
// then a 1-bit mask that is set where the picture is fully transparent.
std::vector<uint8_t> IconBitmap(const platform::Image& image) {
  std::vector<uint8_t> out;
  const uint32_t maskStride = static_cast<uint32_t>((image.width + 31) / 32 * 4);
  const uint32_t colourBytes = static_cast<uint32_t>(image.width * image.height * 4);
  PutLe32(out, 40);
  PutLe32(out, static_cast<uint32_t>(image.width));
  PutLe32(out, static_cast<uint32_t>(image.height * 2));
  PutLe16(out, 1);   // planes
  PutLe16(out, 32);  // bits per pixel
  PutLe32(out, 0);   // no compression
  PutLe32(out, colourBytes + maskStride * static_cast<uint32_t>(image.height));
  for (int i = 0; i < 4; ++i) PutLe32(out, 0);  // resolution and palette: unused
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x)
      PutLe32(out, image.pixels[static_cast<size_t>(y) * image.width + x]);  // B, G, R, A
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < image.width; ++x)
      if ((image.pixels[static_cast<size_t>(y) * image.width + x] >> 24) == 0)
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// An .ico file with the picture at each size. The 256-pixel picture is stored as a PNG, as
// Windows expects at that size (a bitmap would be four times larger).
std::vector<uint8_t> EncodeIco(const platform::Image& image, const std::vector<int>& sizes) {
  std::vector<std::vector<uint8_t>> pictures;
  for (int size : sizes) {
    platform::Image scaled = Resample(image, size);
    pictures.push_back(size >= 256 ? docs::EncodePng(scaled, true) : IconBitmap(scaled));
  }
  std::vector<uint8_t> out;
  PutLe16(out, 0);
  PutLe16(out, 1);  // an icon, not a cursor
  PutLe16(out, static_cast<uint32_t>(sizes.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const uint8_t side = sizes[i] >= 256 ? 0 : static_cast<uint8_t>(sizes[i]);  // 0 means 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);
    PutLe16(out, 1);   // planes
    PutLe16(out, 32);  // bits per pixel
    PutLe32(out, static_cast<uint32_t>(pictures[i].size()));
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(pictures[i].size());
  }
  for (const auto& picture : pictures) out.insert(out.end(), picture.begin(), picture.end());
  return out;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  if (argc == 4) size = std::atoi(argv[3]);
  if (argc < 3 || argc > 4 || (argc == 4 && (size < 16 || size > 1024))) {
    std::fprintf(stderr, "usage: kestrovan-icon ICON.xpm OUT.png [SIZE 16..1024] | OUT.ico\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  platform::Image image;
  if (!platform::ReadFile(argv[1], bytes) ||
      !Decode(std::string(bytes.begin(), bytes.end()), image)) {
    std::fprintf(stderr, "kestrovan-icon: %s is not an icon of the expected form\n", argv[1]);
    return 1;
  }
  const std::string out = argv[2];
  const std::vector<uint8_t> encoded =
      EndsWith(out, ".ico") ? EncodeIco(image, {16, 32, 48, 256})
                            : docs::EncodePng(size > 0 ? Resample(image, size) : image, true);
  if (!platform::WriteFileAtomic(out, encoded)) {
    std::fprintf(stderr, "kestrovan-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
