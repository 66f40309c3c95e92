// window_grab.cpp: reads what an X window shows, for the end-to-end tests.
//   kest_e2e_grab WINDOW                    prints "WIDTHxHEIGHT HASH" of the window's pixels
//   kest_e2e_grab WINDOW colours            prints each colour the window shows, one per line
//   kest_e2e_grab WINDOW SHEET X Y W H      exit 0 when the window's top-left W x H pixels equal
//                                           the rectangle at (X, Y) of the BMP file SHEET
// WINDOW is an X window id in decimal or 0x hexadecimal. Exit 2 on any failure to read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/common/formats.h"

namespace {

struct Grab {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row after row
};

bool GrabWindow(Window window, Grab& grab) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XWindowAttributes attributes;
  bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
  XImage* image = nullptr;
  if (ok) {
    image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    ok = image != nullptr;
  }
  if (ok) {
    grab.width = attributes.width;
    grab.height = attributes.height;
    grab.pixels.resize(static_cast<size_t>(grab.width) * grab.height);
    for (int y = 0; y < grab.height; ++y)
      for (int x = 0; x < grab.width; ++x)
        grab.pixels[static_cast<size_t>(y) * grab.width + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return ok;
}

uint64_t Hash(const std::vector<uint32_t>& pixels) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (uint32_t p : pixels)
    for (int i = 0; i < 4; ++i) {
      hash ^= (p >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 7) {
    std::fprintf(stderr, "usage: %s WINDOW [colours | SHEET X Y W H]\n", argv[0]);
    return 2;
  }
  Grab grab;
  if (!GrabWindow(static_cast<Window>(std::strtoul(argv[1], nullptr, 0)), grab)) return 2;
  if (argc == 2) {
    std::printf("%dx%d %016llx\n", grab.width, grab.height,
                static_cast<unsigned long long>(Hash(grab.pixels)));
    return 0;
  }
  if (argc == 3) {
    if (std::string(argv[2]) != "colours") return 2;
    for (uint32_t colour : std::set<uint32_t>(grab.pixels.begin(), grab.pixels.end()))
      std::printf("%06x\n", colour);
    return 0;
  }
  std::ifstream file(argv[2], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  platform::Image sheet;
  if (!formats::DecodeBmp(bytes, sheet)) return 2;
  int sx = std::atoi(argv[3]), sy = std::atoi(argv[4]);
  int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  if (sx < 0 || sy < 0 || w > grab.width || h > grab.height || sx + w > sheet.width ||
      sy + h > sheet.height)
    return 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t want = sheet.pixels[static_cast<size_t>(sy + y) * sheet.width + sx + x] & 0xFFFFFFu;
      if (grab.pixels[static_cast<size_t>(y) * grab.width + x] != want) return 1;
    }
  return 0;
}
