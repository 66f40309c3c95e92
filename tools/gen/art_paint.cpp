// art_paint.cpp: colour helpers, canvases, shapes, noise and the final dithering pass.
#include <algorithm>
#include <cmath>

#include "art_kit.h"

namespace gen::art {

// Channels stay on a 0..255 scale, not 0..1, so 0x101018 gives (16, 16, 24); Quantize and Pack
// rely on that scale.
Rgb Hex(uint32_t v) {
  return {static_cast<float>((v >> 16) & 255), static_cast<float>((v >> 8) & 255),
          static_cast<float>(v & 255)};
}
// t is not clamped here: values outside 0..1 overshoot the two colours, so callers limit it
// themselves where that matters.
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
float Luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
// The Luma weights add up to 1, so the grey has the same luma as c and the brightness holds at any
// amount.
Rgb Desaturate(Rgb c, float amount) {
  float l = Luma(c);
  return Mix(c, {l, l, l}, amount);
}
// Needs at least one stop. With three stops, t = 0.75 scales to 1.5 and gives an even mix of stops
// 1 and 2.
Rgb Ramp(const std::vector<Rgb>& stops, float t) {
  if (stops.size() == 1) return stops[0];
  t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(stops.size() - 1);
  // The cap matters at t = 1: the last pair is used with a fraction of 1, instead of reading past
  // the end.
  size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

Canvas::Canvas(int width, int height, Rgb fill, bool opaque)
    : w(width),
      h(height),
      px(static_cast<size_t>(width) * height, fill),
      on(static_cast<size_t>(width) * height, opaque ? 1 : 0) {}

void Canvas::Put(int x, int y, Rgb c) {
  if (!In(x, y)) return;
  px[static_cast<size_t>(y) * w + x] = c;
  on[static_cast<size_t>(y) * w + x] = 1;
}
void Canvas::Blend(int x, int y, Rgb c, float a) {
  if (!In(x, y) || a <= 0) return;
  size_t i = static_cast<size_t>(y) * w + x;
  // An unowned pixel takes c in full whatever the coverage, so the hidden colour beneath never
  // bleeds into a sprite's edge.
  px[i] = on[i] ? Mix(px[i], c, std::min(a, 1.0f)) : c;
  on[i] = 1;
}
void Canvas::Light(int x, int y, Rgb c, float k) {
  if (!In(x, y) || k <= 0) return;
  size_t i = static_cast<size_t>(y) * w + x;
  // Sums may pass 255; they stay unclamped so that lights add up, and Quantize or Pack cuts them
  // off at the end.
  px[i] = Add(px[i], Scale(c, k));
  on[i] = 1;
}
void Canvas::Clear(int x, int y) {
  if (!In(x, y)) return;
  size_t i = static_cast<size_t>(y) * w + x;
  // Resetting to black matters because Light adds to the stored colour even when the pixel is
  // unowned.
  px[i] = {};
  on[i] = 0;
}

// Depends on nothing but its arguments, with unsigned wraparound, so the same seed repeats the
// same picture. Changing any constant changes all the noise.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
float Hash01(int x, int y, uint32_t seed) {
  // Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
  return static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 8) /
         16777216.0f;
}
float Noise(float x, float y, uint32_t seed) {
  // floor rather than a plain cast, which would round negative coordinates towards zero and break
  // the lattice there.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Eases the fraction so that the slope is zero at lattice points and cell borders don't show:
  // 0.25 becomes 0.15625.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
// Needs at least one octave, or the final division is 0 / 0. Four octaves weigh 1 + 0.5 + 0.25 +
// 0.125 = 1.875.
float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += Noise(x, y, seed + static_cast<uint32_t>(o) * 101u) * amp;
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / norm;
}
float Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step centres the 16 levels on zero, from -0.46875 to 0.46875, so dithering doesn't
  // shift the average brightness.
  return (static_cast<float>(m[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
}

void VGradient(Canvas& c, int y0, int y1, const std::vector<Rgb>& stops) {
  for (int y = std::max(0, y0); y <= std::min(c.h - 1, y1); ++y) {
    // Measured from the unclipped y0, so a gradient that starts above the canvas keeps its
    // proportions.
    float t = y1 > y0 ? static_cast<float>(y - y0) / static_cast<float>(y1 - y0) : 0;
    Rgb col = Ramp(stops, t);
    for (int x = 0; x < c.w; ++x) c.Put(x, y, col);
  }
}
void FillRect(Canvas& c, int x, int y, int w, int h, Rgb col, float a) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) c.Blend(i, j, col, a);
}
void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, Rgb col, float a) {
  int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
  int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
      float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) c.Blend(x, y, col, a);
    }
}
void FillPolygon(Canvas& c, const std::vector<Pt>& pts, Rgb col, float a) {
  if (pts.size() < 3) return;
  float minY = pts[0].y, maxY = pts[0].y;
  for (const Pt& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  std::vector<float> xs;
  for (int y = std::max(0, static_cast<int>(std::floor(minY)));
       y <= std::min(c.h - 1, static_cast<int>(std::ceil(maxY))); ++y) {
    float sy = static_cast<float>(y) + 0.5f;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      Pt p = pts[i], q = pts[(i + 1) % pts.size()];
      // The half-open test counts a vertex lying on the scanline once, which keeps crossings in
      // pairs, and skips horizontal edges, which would divide by zero.
      if ((p.y <= sy && q.y > sy) || (q.y <= sy && p.y > sy))
        xs.push_back(p.x + (sy - p.y) / (q.y - p.y) * (q.x - p.x));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Keeps pixels whose centres lie between the crossings: 2.3 and 5.7 fill pixels 2 to 5.
      int from = static_cast<int>(std::ceil(xs[i] - 0.5f));
      int to = static_cast<int>(std::floor(xs[i + 1] - 0.5f));
      for (int x = from; x <= to; ++x) c.Blend(x, y, col, a);
    }
  }
}
void DrawLine(Canvas& c, float x0, float y0, float x1, float y1, Rgb col, float a) {
  float dx = x1 - x0, dy = y1 - y0;
  // One step per pixel of the longer axis leaves no gaps: (0,0) to (3,1) paints (0,0), (1,0),
  // (2,1) and (3,1).
  int n = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  if (n == 0) n = 1;
  int lastX = INT32_MIN, lastY = INT32_MIN;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    int x = static_cast<int>(std::floor(x0 + dx * t + 0.5f));
    int y = static_cast<int>(std::floor(y0 + dy * t + 0.5f));
    // A pixel hit twice in a row would be blended twice and show as a darker or stronger dot when
    // a is below 1.
    if (x == lastX && y == lastY) continue;
    c.Blend(x, y, col, a);
    lastX = x;
    lastY = y;
  }
}
void Glow(Canvas& c, float cx, float cy, float r, Rgb col, float k) {
  int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
  int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!c.In(x, y)) continue;
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) / r;
      if (d >= 1) continue;
      float f = (1 - d) * (1 - d);
      c.Light(x, y, col, f * k);
    }
}
void Mute(Canvas& c, int y0, int y1, float keep, float desat, int feather) {
  for (int y = std::max(0, y0 - feather); y <= std::min(c.h - 1, y1 + feather); ++y) {
    float t = 1;
    // With feather 3, the rows outwards from the edge get 0.75, 0.5 and 0.25; the + 1 keeps the
    // outermost row from being wasted at 0.
    if (y < y0) t = 1 - static_cast<float>(y0 - y) / static_cast<float>(feather + 1);
    if (y > y1) t = 1 - static_cast<float>(y - y1) / static_cast<float>(feather + 1);
    float k = 1 - (1 - keep) * t;
    for (int x = 0; x < c.w; ++x) {
      // Towards a deep indigo rather than black: dimmed colours stay dusky instead of muddy.
      Rgb& p = c.At(x, y);
      // k is the share of the pixel that survives: keep 0.4 at t = 0.5 gives 0.7. Ownership is
      // left alone.
      p = Mix(Hex(0x0C0A1C), Desaturate(p, desat * t), k);
    }
  }
}

void Quantize(Canvas& c, float strength) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      Rgb& p = c.At(x, y);
      float d = Bayer(x, y) * strength;
      auto q = [d](float v) {
        // At strength 1, a value of 100 becomes 85 in 2 of 16 cells and 102 in the rest, averaging
        // 99.875. Exact multiples of 17 stay put.
        float s = std::floor(v / 17.0f + 0.5f + d);
        return std::clamp(s, 0.0f, 15.0f) * 17.0f;
      };
      p = {q(p.r), q(p.g), q(p.b)};
    }
}

uint32_t Pack(Rgb c) {
  auto ch = [](float v) {
    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
  };
  return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

platform::Image BlankSheet(int width, int height, uint32_t fill) {
  platform::Image sheet;
  sheet.width = width;
  sheet.height = height;
  sheet.pixels.assign(static_cast<size_t>(width) * height, fill);
  return sheet;
}

void Blit(platform::Image& sheet, const Canvas& c, int dx, int dy, bool keyed) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      int sx = dx + x, sy = dy + y;
      if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
      if (keyed && !c.IsOn(x, y)) continue;
      uint32_t v = Pack(c.Get(x, y));
      // Tested after packing, so that a nearly black colour that rounds to 0 is caught too.
      if (keyed && (v & 0xFFFFFFu) == 0) v = 0xFF000000u | kInk;
      sheet.pixels[static_cast<size_t>(sy) * sheet.width + sx] = v;
    }
}

}  // namespace gen::art
