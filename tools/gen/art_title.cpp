// art_title.cpp: the title sheet: the title picture (a kestrel hovering over three lanes of
// light at dawn, under the game's name) and the wipe pattern (closed blinds with the kestrel
// crest), which is revealed band by band.
#include <algorithm>
#include <cmath>

#include "art_kit.h"
#include "layout/layout.h"

namespace gen::art {

namespace {

// One wing of a hovering kestrel, seen from below, for the right side (x grows outward).
// Points are relative to the body centre in units of one pixel at scale 1.
const Pt kWing[] = {{2, -5},   {12, -12}, {24, -18}, {36, -22}, {49, -25}, {43, -20},
                    {45, -17}, {38, -16}, {40, -12}, {33, -12}, {34, -8},  {27, -7},
                    {26, -3},  {19, -2},  {12, 2},   {4, 5}};
const Pt kTail[] = {{-2.5f, 6}, {2.5f, 6}, {7, 19}, {4, 21.5f}, {0, 22}, {-4, 21.5f}, {-7, 19}};

std::vector<Pt> Place(const Pt* pts, size_t n, float cx, float cy, float s, bool mirror) {
  std::vector<Pt> out;
  for (size_t i = 0; i < n; ++i)
    out.push_back({cx + (mirror ? -pts[i].x : pts[i].x) * s, cy + pts[i].y * s});
  return out;
}

// The kestrel in colour: rufous wings darkening to black-tipped primaries, a barred tail, a
// pale breast and a small head with its dark moustache stripe. Lit from the lanes below.
void Kestrel(Canvas& c, float cx, float cy, float s) {
  const size_t wingN = sizeof(kWing) / sizeof(kWing[0]);
  for (bool mirror : {false, true}) {
    Canvas mask(c.w, c.h, {}, false);
    FillPolygon(mask, Place(kWing, wingN, cx, cy, s, mirror), Hex(0xFFFFFF));
    auto in = [&](int x, int y) { return mask.In(x, y) && mask.IsOn(x, y); };
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        if (!in(x, y)) continue;
        float u = std::fabs(static_cast<float>(x) + 0.5f - cx) / (49 * s);  // 0 body .. 1 tip
        Rgb p =
            Ramp({Hex(0xE8A058), Hex(0xC8682A), Hex(0xA04420), Hex(0x4A1E16), Hex(0x22100E)}, u);
        // Fine spotting on the coverts, a lit leading edge and a warm rim underneath.
        if (u > 0.15f && u < 0.55f && Hash01(x, y, 7) < 0.12f) p = Scale(p, 0.6f);
        if (!in(x, y - 1))
          p = Mix(p, Hex(0xFFE8B0), 0.55f);
        else if (!in(x, y + 1))
          p = Mix(p, Hex(0xFFB070), 0.4f);
        c.Put(x, y, p);
      }
  }
  // Tail with bars and a dark band near the tip.
  Canvas tail(c.w, c.h, {}, false);
  FillPolygon(tail, Place(kTail, sizeof(kTail) / sizeof(kTail[0]), cx, cy, s, false),
              Hex(0xFFFFFF));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (!tail.IsOn(x, y)) continue;
      float v = (static_cast<float>(y) + 0.5f - cy) / s;
      Rgb p = Mix(Hex(0xC88A5A), Hex(0x9A5A3A), (v - 5) / 16);
      if (v > 16.5f && v < 19) p = Hex(0x2A1410);
      if (v >= 19) p = Hex(0xF0D8B0);
      c.Put(x, y, p);
    }
  // Body, breast streaks, head, eye and beak.
  FillEllipse(c, cx, cy + 1 * s, 4 * s, 8 * s, Hex(0xC8844A));
  FillEllipse(c, cx, cy + 2 * s, 2.6f * s, 6 * s, Hex(0xF0C890));
  for (int k = 0; k < 4; ++k)
    c.Put(static_cast<int>(cx + (k % 2 ? 1.5f : -1.5f) * s),
          static_cast<int>(cy + (static_cast<float>(k) * 1.6f) * s), Hex(0x6A3A24));
  FillEllipse(c, cx, cy - 8 * s, 3.6f * s, 3.6f * s, Hex(0x8A98B8));  // blue-grey crown
  FillEllipse(c, cx, cy - 6.8f * s, 2.8f * s, 2.4f * s, Hex(0xF8E8D0));
  for (float side : {-1.0f, 1.0f}) {
    c.Put(static_cast<int>(cx + side * 1.6f * s), static_cast<int>(cy - 8.2f * s), Hex(0x14101C));
    DrawLine(c, cx + side * 1.6f * s, cy - 7.4f * s, cx + side * 1.8f * s, cy - 5.6f * s,
             Hex(0x2A1A20));
  }
  FillPolygon(c, {{cx - 1, cy - 6.2f * s}, {cx + 1, cy - 6.2f * s}, {cx, cy - 4.6f * s}},
              Hex(0xF0C040));
}

// The kestrel as a flat crest of one colour.
void KestrelCrest(Canvas& c, float cx, float cy, float s, Rgb col, float a) {
  Canvas mask(c.w, c.h, {}, false);
  const size_t wingN = sizeof(kWing) / sizeof(kWing[0]);
  FillPolygon(mask, Place(kWing, wingN, cx, cy, s, false), col);
  FillPolygon(mask, Place(kWing, wingN, cx, cy, s, true), col);
  FillPolygon(mask, Place(kTail, sizeof(kTail) / sizeof(kTail[0]), cx, cy, s, false), col);
  FillEllipse(mask, cx, cy + s, 4.5f * s, 8 * s, col);
  FillEllipse(mask, cx, cy - 8 * s, 3.6f * s, 3.6f * s, col);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (mask.IsOn(x, y)) c.Blend(x, y, col, a);
}

// "KESTROVAN" in the big font's capitals at double size, slanted, with an extruded edge.
void Logo(Canvas& c, int x0, int y0) {
  const std::string name = "KESTROVAN";
  Canvas mask(c.w, c.h, {}, false);
  for (size_t i = 0; i < name.size(); ++i) {
    const Glyph& g = BigGlyph(name[i]);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        if (g.Set(gx, gy))
          for (int sy = 0; sy < 2; ++sy)
            for (int sx = 0; sx < 2; ++sx) {
              int y = gy * 2 + sy;
              int slant = (13 - y) / 4;
              mask.Put(x0 + static_cast<int>(i) * 12 + gx * 2 + sx + slant, y0 + y, Hex(0xFFFFFF));
            }
  }
  auto on = [&](int x, int y) { return mask.In(x, y) && mask.IsOn(x, y); };
  // Extrusion, then outline, then the face.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      for (int d = 1; d <= 2; ++d)
        if (on(x - d, y - d) && !on(x, y)) c.Put(x, y, d == 1 ? Hex(0x8A2418) : Hex(0x4A1018));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (on(x, y)) continue;
      bool ring = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) ring = ring || on(x + dx, y + dy);
      if (ring) c.Put(x, y, Hex(0x140A14));
    }
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (!on(x, y)) continue;
      float t = static_cast<float>(y - y0) / 13.0f;
      Rgb p = Ramp({Hex(0xFFFCE8), Hex(0xFFE070), Hex(0xFFA830), Hex(0xE8561C)}, t);
      if (!on(x - 1, y - 1)) p = Mix(p, Hex(0xFFFFFF), 0.5f);  // bevel highlight
      c.Put(x, y, p);
    }
}

Canvas TitlePicture() {
  Canvas c(120, 160);
  VGradient(c, 0, 104, {Hex(0x05071A), Hex(0x10103A), Hex(0x2A1850), Hex(0x6A2458), Hex(0xE0603A)});
  // Stars in the upper sky.
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 120; ++x) {
      float h = Hash01(x, y, 201);
      if (h < 0.022f * (1 - static_cast<float>(y) / 70.0f))
        c.Light(x, y, Hex(0xE0E8FF), 0.4f + 0.6f * Hash01(x, y, 202));
    }
  // Dawn glow on the horizon and distant ranges.
  Glow(c, 60, 104, 70, Hex(0xFF8040), 0.35f);
  for (int x = 0; x < 120; ++x) {
    float fx = static_cast<float>(x);
    float far = 96 - 10 * Fbm(fx * 0.04f, 1, 203, 4);
    float near = 104 - 8 * Fbm(fx * 0.06f, 2, 204, 4);
    for (int y = static_cast<int>(far); y < 160; ++y)
      c.Put(x, y,
            Mix(Hex(0x4A2050), Hex(0x2A1438), std::min(1.0f, (static_cast<float>(y) - far) / 20)));
    for (int y = static_cast<int>(near); y < 160; ++y)
      c.Put(x, y,
            Mix(Hex(0x24102C), Hex(0x0C0814), std::min(1.0f, (static_cast<float>(y) - near) / 40)));
  }
  // Three lanes of light, the wide one and two narrow ones, rising from the horizon.
  struct LaneBeam {
    int x, w;
    Rgb col;
  };
  for (const LaneBeam& l : {LaneBeam{42, 16, Hex(0xFF6A48)}, LaneBeam{59, 9, Hex(0x60C0FF)},
                            LaneBeam{69, 9, Hex(0x60C0FF)}}) {
    for (int y = 0; y < 108; ++y) {
      float t = static_cast<float>(y) / 107.0f;
      for (int x = l.x; x < l.x + l.w; ++x) {
        float edge = (x == l.x || x == l.x + l.w - 1) ? 1.6f : 1.0f;
        c.Light(x, y, l.col, (0.05f + 0.30f * t * t) * edge);
      }
    }
    // Notes falling down the lane.
    for (int k = 0; k < 4; ++k) {
      int ny = 8 + k * 26 + static_cast<int>(Hash01(l.x, k, 205) * 12);
      for (int x = l.x + 1; x < l.x + l.w - 1; ++x) {
        c.Light(x, ny, Mix(l.col, Hex(0xFFFFFF), 0.6f), 0.35f + 0.5f * ny / 108.0f);
        c.Light(x, ny + 1, l.col, 0.25f + 0.4f * ny / 108.0f);
      }
    }
  }
  // The judgement line where the lanes meet the horizon.
  for (int x = 38; x < 82; ++x) {
    float k = 1 - std::fabs(static_cast<float>(x) - 60) / 22;
    c.Light(x, 107, Hex(0xFFB0A0), 0.8f * k);
    c.Light(x, 108, Hex(0xFF4060), 0.5f * k);
  }
  Glow(c, 60, 108, 30, Hex(0xFF6080), 0.3f);

  Kestrel(c, 60, 32, 1.05f);
  Logo(c, 4, 66);
  // A thin rule under the name with the tagline.
  for (int x = 14; x < 106; ++x) {
    float k = 1 - std::fabs(static_cast<float>(x) - 60) / 46;
    c.Light(x, 86, Hex(0xFFC080), 0.6f * k);
  }
  std::string tag = "RHYTHM OF THE LANES";
  DrawTinyText(c, tag, 60 - TinyWidth(tag) / 2, 90, Hex(0xF0C8A8), Hex(0x140A14));

  // The menu plate: calm and dark so that the labels and the cursor bar read clearly, with a
  // faint inner glow and small gold studs in its corners.
  for (int y = 116; y < 159; ++y)
    for (int x = 12; x < 108; ++x) {
      bool rim = y == 116 || y == 158 || x == 12 || x == 107;
      float t = static_cast<float>(y - 116) / 42.0f;
      Rgb p = c.Get(x, y);
      Rgb inner = Mix(Hex(0x22163A), Hex(0x0E0A1A), t);
      p = rim ? Mix(p, Hex(0xB07050), 0.5f) : Mix(Scale(Desaturate(p, 0.5f), 0.4f), inner, 0.6f);
      c.Put(x, y, p);
    }
  for (auto [x, y] : {std::pair{12, 116}, {107, 116}, {12, 158}, {107, 158}})
    c.Put(x, y, Hex(0x0C0814));
  for (auto [x, y] : {std::pair{15, 119}, {104, 119}, {15, 155}, {104, 155}}) {
    c.Put(x, y, Hex(0xE0A060));
    c.Put(x + 1, y + 1, Hex(0x5A3020));
  }
  return c;
}

// Closed blinds: eight slats, each lit along its top edge and shadowed at its foot, over a
// dusk gradient with diagonal pinstripes and the kestrel crest across the middle.
Canvas WipePattern() {
  Canvas c(120, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      float t = static_cast<float>(y) / 159.0f;
      Rgb p = Ramp({Hex(0x1A1440), Hex(0x2A1A58), Hex(0x4A2060), Hex(0x7A2A50)}, t);
      if (((x + y) / 2) % 6 == 0) p = Scale(p, 1.25f);
      c.Put(x, y, p);
    }
  KestrelCrest(c, 60, 70, 1.1f, Hex(0xFFB060), 0.35f);
  for (int band = 0; band < 8; ++band)
    for (int r = 0; r < 20; ++r) {
      int y = band * 20 + r;
      // Each slat curves: bright at its top edge, darkening to a shadowed lip.
      float shade = r == 0 ? 1.7f : r == 1 ? 1.3f : r >= 18 ? 0.45f : 1.05f - 0.25f * r / 17.0f;
      for (int x = 0; x < 120; ++x) {
        Rgb p = Scale(c.Get(x, y), shade);
        if (r == 19) p = Hex(0x0A0812);
        c.Put(x, y, p);
      }
    }
  return c;
}

}  // namespace

platform::Image TitleSheet() {
  platform::Image sheet =
      BlankSheet(layout::sheet::kTitleSheetWidth, layout::sheet::kTitleSheetHeight, 0xFF0C0814u);
  Canvas title = TitlePicture();
  Quantize(title);
  Blit(sheet, title, layout::sheet::TitlePicture().left, layout::sheet::TitlePicture().top, false);
  Canvas wipe = WipePattern();
  Quantize(wipe);
  Blit(sheet, wipe, layout::sheet::WipePattern().left, layout::sheet::WipePattern().top, false);
  return sheet;
}

}  // namespace gen::art
