// art_scenes.cpp: the fourteen song pictures, one painted scene per song, and the finishing
// pass that calms the rows where the select screen writes its text.
#include <algorithm>
#include <cmath>

#include "art_kit.h"

namespace gen::art {

namespace {

// Paints 120 by 160 pixel song pictures procedurally and hands them back as finished canvases. A
// scene function draws back to front on the canvas it is given: sky gradient first, then scenery,
// then light effects, so the order of calls decides what hides what. Shared helpers such as
// StarField, Ridge and Clouds take their variation from hashes and noise keyed by position, index
// and fixed seeds. SongArts pairs folder names with scene functions, FindSongArt looks one up, and
// SongPicture runs the scene and then Finish. PlayerSongPicture follows the same two steps with
// its own scene.
constexpr float kPi = 3.14159265f;

// ---- shared scenery -----------------------------------------------------------------------

// Scattered stars, brighter ones with a faint cross, thinning towards y1.
void StarField(Canvas& c, int y0, int y1, float density, uint32_t seed, Rgb tint) {
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < c.w; ++x) {
      // Two hashes are taken per star: this one decides whether the pixel is a star, the one at
      // seed + 1 sets its brightness. Reusing h for brightness would not work, since the pixels
      // that pass the density test all have a small h.
      float h = Hash01(x, y, seed);
      // Runs from 1 on row y0 down to 1 / rows on row y1. With rows 0 to 50 the last row gets
      // 1/51, about 0.02 of the density. The + 1 keeps the divisor from being zero for a single
      // row.
      float fade = 1.0f - static_cast<float>(y - y0) / static_cast<float>(y1 - y0 + 1);
      if (h > density * fade) continue;
      float b = Hash01(x, y, seed + 1);
      c.Light(x, y, tint, 0.35f + 0.65f * b);
      // Stars above this cut also light their four direct neighbours at a fixed 0.3, whatever
      // their own brightness.
      if (b > 0.93f)
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          c.Light(x + dx, y + dy, tint, 0.3f);
    }
}

// Fills everything below a noisy ridge line.
void Ridge(Canvas& c, float base, float amp, float scale, uint32_t seed, Rgb top, Rgb bottom,
           float sharp = 0) {
  for (int x = 0; x < c.w; ++x) {
    // The noise is sampled along one line with a fixed second coordinate, so a column gets a
    // single height and the ridge has no overhangs. A larger scale packs more hills into the
    // width.
    float n = Fbm(static_cast<float>(x) * scale, 0.5f, seed, 4);
    if (sharp > 0) n = 1 - std::fabs(n * 2 - 1) * sharp;
    // Rows count downwards, so more noise means a higher ridge. With base 112 and amp 10, noise of
    // 0.5 puts the ridge at row 107.
    float ry = base - amp * n;
    // The start row is clamped so that a ridge rising above the canvas still fills from row 0. A
    // ridge below the canvas skips the loop, which also keeps the division by c.h - ry away from
    // zero.
    for (int y = std::max(0, static_cast<int>(ry)); y < c.h; ++y) {
      // Shades by depth below the column's own ridge: with the ridge at 107 on a 160-row canvas,
      // row 133 gives 26 / 53, about 0.49. The first row can lie a fraction above ry because of
      // the integer cast, hence the clamp.
      float t =
          std::clamp((static_cast<float>(y) - ry) / (static_cast<float>(c.h) - ry), 0.0f, 1.0f);
      // Pixels are overwritten down to the bottom edge, so a Ridge call must come before anything
      // that stands in front of it, and several ridges must be drawn far to near.
      c.Put(x, y, Mix(top, bottom, t));
    }
  }
}

// Soft clouds from thresholded noise, lit from above.
void Clouds(Canvas& c, int y0, int y1, float sx, float sy, float cover, Rgb lit, Rgb shade,
            uint32_t seed, float alpha = 1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < c.w; ++x) {
      float n = Fbm(static_cast<float>(x) * sx, static_cast<float>(y) * sy, seed, 5);
      // Noise above 1 - cover becomes cloud, rescaled so that the threshold is 0 and noise of 1
      // gives 1. With cover 0.4 the threshold is 0.6, and noise of 0.7 gives v = 0.25. Cover must
      // be above zero because it is the divisor.
      float v = (n - (1 - cover)) / cover;
      if (v <= 0) continue;
      // Compares with the noise two rows higher. Where the cloud is denser here than above, the
      // pixel lies on an upper edge and turns towards the lit colour: a difference of 0.05 gives
      // light 0.8, and no difference gives an even 0.5.
      float above = Fbm(static_cast<float>(x) * sx, static_cast<float>(y - 2) * sy, seed, 5);
      float light = std::clamp(0.5f + (n - above) * 6, 0.0f, 1.0f);
      // Opacity climbs three times as fast as v, so only the rim of a cloud is translucent: v =
      // 0.25 gives 0.75, and from v = 1/3 upwards the cloud reaches the full alpha.
      c.Blend(x, y, Mix(shade, lit, light), std::min(1.0f, v * 3) * alpha);
    }
}

// Builds an outline of points * 2 corners that alternate between the outer radius ro and the inner
// radius ri, then fills it once. Five points give ten corners 36 degrees apart. With rot at 0 the
// first tip points straight up, and a positive rot in radians turns the star clockwise on screen.
void FillStar(Canvas& c, float cx, float cy, float ro, float ri, int points, float rot, Rgb col,
              float a = 1) {
  std::vector<Pt> pts;
  for (int i = 0; i < points * 2; ++i) {
    float ang = rot + kPi * static_cast<float>(i) / static_cast<float>(points);
    float r = i % 2 == 0 ? ro : ri;
    pts.push_back({cx + std::sin(ang) * r, cy - std::cos(ang) * r});
  }
  FillPolygon(c, pts, col, a);
}

// Draws a circle outline about one pixel wide by testing pixel centres: a pixel is painted when
// its distance from the centre is within half a pixel of r. The box scanned has a margin of 2 so
// that integer casts cannot cut the edge off. Clipping at the canvas border is left to the canvas
// itself.
void Ring(Canvas& c, float cx, float cy, float r, Rgb col, float a = 1) {
  for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y)
    for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy);
      if (std::fabs(d - r) < 0.5f) c.Blend(x, y, col, a);
    }
}

// A small four-point twinkle.
void Twinkle(Canvas& c, int x, int y, int arm, Rgb col) {
  c.Light(x, y, col, 1.0f);
  for (int i = 1; i <= arm; ++i) {
    // The arms fade with distance: 0.8 next to the centre, then 0.4, then about 0.27.
    float k = 0.8f / static_cast<float>(i);
    c.Light(x + i, y, col, k);
    c.Light(x - i, y, col, k);
    c.Light(x, y + i, col, k);
    c.Light(x, y - i, col, k);
  }
}

// ---- 0: Paper Lanterns: strings of paper lanterns over rooftops at dusk --------------------

void Lantern(Canvas& c, float cx, float top, float size, Rgb body) {
  // All lantern measures come from size, and top is the row it hangs from, not its centre. For
  // size 4.5 and top 20 the half-width is 3.24, the centre row 25.5 and the tassel runs from row
  // 31 to 33.
  float rx = size * 0.72f, ry = size;
  float cy = top + ry + 1;
  // The glow goes down before the paper and the caps, so that it lights the surroundings without
  // washing out the lantern itself.
  Glow(c, cx, cy, size * 3.2f, Hex(0xFF9040), 0.35f);
  FillRect(c, static_cast<int>(cx - rx * 0.5f), static_cast<int>(top), static_cast<int>(rx) + 1, 2,
           Hex(0x2A1418));
  FillEllipse(c, cx, cy, rx, ry, body);
  // Ribs and the bright inner light.
  for (float k : {-0.55f, 0.0f, 0.55f}) {
    for (int y = static_cast<int>(cy - ry + 1); y < static_cast<int>(cy + ry); ++y) {
      float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      // Scaling by the ellipse's half-width at this row bends the two side ribs along the outline
      // and leaves the middle one straight. The max keeps rounding from passing a negative number
      // to the square root.
      float x = cx + k * rx * std::sqrt(std::max(0.0f, 1 - dy * dy));
      c.Blend(static_cast<int>(x), y, Scale(body, 0.6f), 0.7f);
    }
  }
  // The light patch sits slightly up and to the left of the centre and is laid over the ribs, so
  // they look dimmer where the flame is behind them.
  FillEllipse(c, cx - rx * 0.15f, cy - ry * 0.1f, rx * 0.45f, ry * 0.55f,
              Mix(body, Hex(0xFFF0B0), 0.6f), 0.8f);
  FillRect(c, static_cast<int>(cx - rx * 0.5f), static_cast<int>(cy + ry - 1),
           static_cast<int>(rx) + 1, 2, Hex(0x2A1418));
  DrawLine(c, cx, cy + ry + 1, cx, cy + ry + 3, Hex(0xE8B040));
}

// Paints sky, moon, hills, houses, then lantern strings from the top down, so that lower strings
// and their lanterns lie in front. The gradient may stop at row 120 because the hills and house
// walls take over beneath it.
void PaperLanterns(Canvas& c) {
  VGradient(c, 0, 120, {Hex(0x140E2C), Hex(0x2C1A4A), Hex(0x6A2C5E), Hex(0xC8566A), Hex(0xF4A060)});
  StarField(c, 0, 50, 0.012f, 11, Hex(0xFFE8D0));
  FillEllipse(c, 96, 20, 7, 7, Hex(0xFFF0D8));
  FillEllipse(c, 99, 18, 6.5f, 6.5f, Hex(0x1E1236));  // crescent: the dark disc bites the moon
  Glow(c, 96, 20, 18, Hex(0xFFC0A0), 0.15f);
  // Far hills and rooftops with curved eaves and lit windows.
  Ridge(c, 112, 10, 0.03f, 5, Hex(0x5A2A52), Hex(0x3A1C40));
  for (int i = 0; i < 7; ++i) {
    // Houses start about 19 pixels apart with up to 6 of jitter and are 18 to 24 wide, so
    // neighbours may overlap and the later one is in front. The first starts left of the canvas to
    // avoid a gap at the edge.
    float x0 = -6 + static_cast<float>(i) * 19 + Hash01(i, 0, 3) * 6;
    // Everything on a house is placed from this row. The roof polygon lets its eaves hang lower
    // than its inner edge, and the wall's 60 rows run past the bottom of the canvas even from the
    // highest roof.
    float roof = 112 + Hash01(i, 1, 3) * 14;
    float w = 18 + Hash01(i, 2, 3) * 6;
    FillPolygon(c,
                {{x0 - 3, roof + 6},
                 {x0 + w * 0.5f, roof - 2},
                 {x0 + w + 3, roof + 6},
                 {x0 + w + 1, roof + 4},
                 {x0 + w * 0.5f, roof + 1},
                 {x0 - 1, roof + 4}},
                Hex(0x1A0C1E));
    FillRect(c, static_cast<int>(x0), static_cast<int>(roof + 5), static_cast<int>(w), 60,
             Hex(0x24122A));
    // The window grid starts 9 rows under the roof line and keeps 3 pixels clear of both walls.
    // Whether a window is lit hangs on its own position, so moving a house changes its lit windows
    // too.
    for (int wy = static_cast<int>(roof + 9); wy < 158; wy += 7)
      for (int wx = static_cast<int>(x0) + 3; wx < static_cast<int>(x0 + w) - 3; wx += 5)
        if (Hash01(wx, wy, 9) < 0.45f) {
          FillRect(c, wx, wy, 2, 3, Hex(0xFFC060));
          c.Light(wx, wy - 1, Hex(0xFF8030), 0.2f);
        }
  }
  // Three sagging strings of lanterns.
  struct Line {
    // Here y is the row where the string meets the canvas edges, and sag is how many rows lower it
    // hangs in the middle.
    float y, sag;
    int count;
    float size;
    uint32_t seed;
  };
  for (const Line& l :
       {Line{18, 10, 5, 4.5f, 1}, Line{50, 14, 4, 6.5f, 2}, Line{88, 9, 6, 4.0f, 3}}) {
    // A parabola that is zero at both edges and 1 in the middle, times sag. The first string is at
    // row 18 at x = 0, at 25.5 at x = 30 and at 28 at x = 60. The string and its lanterns both use
    // it, so they stay attached.
    auto yAt = [&](float x) {
      float t = x / 120.0f;
      return l.y + l.sag * 4 * t * (1 - t);
    };
    for (int x = 0; x < 120; ++x) c.Blend(x, static_cast<int>(yAt(x)), Hex(0x1A0E16), 0.9f);
    for (int i = 0; i < l.count; ++i) {
      // Lanterns sit at the centres of equal shares of the width, moved by up to 3 pixels either
      // way. Five lanterns give centres 12, 36, 60, 84 and 108, so even the worst jitter leaves 18
      // pixels between neighbours.
      float x = (static_cast<float>(i) + 0.5f) * 120.0f / static_cast<float>(l.count) +
                (Hash01(i, 0, l.seed) - 0.5f) * 6;
      Rgb body = Hash01(i, 1, l.seed) < 0.5f ? Hex(0xE8402C) : Hex(0xF08A2A);
      // The gold choice overrides the red or orange one. With evenly spread hashes that makes
      // about 20 percent gold and 40 percent of each other colour.
      if (Hash01(i, 2, l.seed) < 0.2f) body = Hex(0xF0C040);
      DrawLine(c, x, yAt(x), x, yAt(x) + 2, Hex(0x1A0E16));
      Lantern(c, x, yAt(x) + 2, l.size, body);
    }
  }
  // Floating embers.
  for (int i = 0; i < 26; ++i)
    c.Light(static_cast<int>(Hash01(i, 0, 77) * 120), static_cast<int>(30 + Hash01(i, 1, 77) * 120),
            Hex(0xFFB050), 0.6f);
}

// ---- 1: Copper Rush: a copper racing machine tearing past city lights ----------------------

void CopperRush(Canvas& c) {
  // The gradient covers the whole canvas, but the road later overwrites everything from row 90
  // down. The city streaks stay within rows 0 to 85 and so above the road.
  VGradient(c, 0, 159, {Hex(0x0E0A14), Hex(0x2A1018), Hex(0x4A1C14), Hex(0x1A0E10)});
  // Motion-blurred city lights: long horizontal streaks.
  for (int i = 0; i < 80; ++i) {
    int y = static_cast<int>(Hash01(i, 0, 21) * 86);
    float x0 = Hash01(i, 1, 21) * 150 - 20, len = 10 + Hash01(i, 2, 21) * 40;
    Rgb col = Ramp({Hex(0xFF8A30), Hex(0xFFD070), Hex(0x60C0FF), Hex(0xFF4060)}, Hash01(i, 3, 21));
    for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + len); ++x) {
      float t = (static_cast<float>(x) - x0) / len;
      // The factor t * (1 - t) * 4 is 0 at the ends of a streak and 1 in its middle, so a light
      // smears out both ways instead of ending in a hard edge. The last hash gives one streak a
      // single brightness.
      c.Light(x, y, col, 0.45f * t * (1 - t) * 4 * (0.4f + 0.6f * Hash01(i, 4, 21)));
    }
  }
  // Track with rushing kerb and lane marks.
  const int road = 90;
  for (int y = road; y < 160; ++y) {
    float t = static_cast<float>(y - road) / static_cast<float>(159 - road);
    for (int x = 0; x < 120; ++x) {
      Rgb p = Mix(Hex(0x2A2024), Hex(0x141014), t);
      // Dividing x by 4 makes four neighbouring pixels share one grain value while rows differ,
      // which turns plain noise into short horizontal smears that suggest speed.
      p = Scale(p, 0.85f + 0.3f * Hash01(x / 4, y, 5));
      c.Put(x, y, p);
    }
  }
  for (int x = 0; x < 120; ++x) {
    c.Put(x, road, Hex(0xE8A060));
    // Six-pixel blocks alternate between red and white. The row below repeats the same test with
    // darker versions of the two colours, so the test must be the same in both for the kerb's
    // faces to line up.
    c.Put(x, road + 1, (x / 6) % 2 ? Hex(0xE83A2A) : Hex(0xF0E8E0));
    c.Put(x, road + 2, (x / 6) % 2 ? Hex(0x9A2418) : Hex(0xA8A0A0));
  }
  // Dashes of 22 pixels with gaps of 14. The first begins at x = -6, so it is cut by the left
  // edge.
  for (int k = 0; k < 4; ++k)
    for (int x = k * 36 - 6; x < k * 36 + 16; ++x)
      for (int y = 124; y < 127; ++y) c.Blend(x, y, Hex(0xE8C890), 0.7f);
  // Speed lines across everything.
  for (int i = 0; i < 24; ++i) {
    int y = 20 + static_cast<int>(Hash01(i, 0, 23) * 120);
    float x0 = Hash01(i, 1, 23) * 120 - 30, len = 20 + Hash01(i, 2, 23) * 50;
    // These lines are painted before the machine, so its body covers them and they show only
    // around it.
    DrawLine(c, x0, static_cast<float>(y), x0 + len, static_cast<float>(y), Hex(0xFFE0C0), 0.3f);
  }
  // The machine, racing to the right: a low wedge with a copper shell, a glass canopy, a rear
  // wing, a racing number and wheels blurred by speed.
  const float bx = 12, by = 62;
  // Offsets from bx and by place the whole machine, including wheels, flame and sparks, so
  // changing those two constants moves it as one piece.
  std::vector<Pt> body = {{bx + 2, by + 5},   {bx + 34, by + 4}, {bx + 44, by - 3},
                          {bx + 58, by - 2},  {bx + 70, by + 6}, {bx + 99, by + 14},
                          {bx + 97, by + 20}, {bx + 4, by + 21}, {bx, by + 17}};
  Glow(c, bx + 50, by + 10, 60, Hex(0xFF7020), 0.18f);
  // A scratch canvas used as a mask: the outline is filled there once, and the loop then shades
  // those pixels of the picture that are on in the mask. Its size must match the picture's,
  // because both are addressed with the same x and y.
  Canvas shell(120, 160, {}, false);
  FillPolygon(shell, body, Hex(0xFFFFFF));
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      if (!shell.IsOn(x, y)) continue;
      // Maps the body's height onto the colour ramp: row 59, its highest point, gives 0 and row
      // 83, its lowest, gives 1.
      float t = (static_cast<float>(y) - (by - 3)) / 24.0f;
      Rgb col =
          Ramp({Hex(0xFFE0B0), Hex(0xF0A060), Hex(0xC8662C), Hex(0x7A3418), Hex(0x3A160C)}, t);
      // A body pixel with nothing of the body above it is part of the top edge and gets a
      // highlight. In is asked first so that IsOn is not called for row -1.
      if (!shell.In(x, y - 1) || !shell.IsOn(x, y - 1)) col = Mix(col, Hex(0xFFF4E0), 0.6f);
      c.Put(x, y, col);
    }
  DrawLine(c, bx + 4, by + 12, bx + 94, by + 15, Hex(0xFFF0D0), 0.8f);  // chrome stripe
  FillPolygon(c, {{bx + 38, by + 4}, {bx + 45, by - 2}, {bx + 56, by - 1}, {bx + 64, by + 5}},
              Hex(0x1A3A48));
  FillPolygon(c, {{bx + 46, by - 1}, {bx + 52, by - 1}, {bx + 49, by + 3}, {bx + 44, by + 3}},
              Hex(0x8AD8F0));
  FillRect(c, static_cast<int>(bx - 3), static_cast<int>(by - 5), 15, 3, Hex(0xB05A28));
  FillRect(c, static_cast<int>(bx - 3), static_cast<int>(by - 5), 15, 1, Hex(0xFFC890));
  FillRect(c, static_cast<int>(bx + 5), static_cast<int>(by - 2), 2, 8, Hex(0x5A2412));
  FillEllipse(c, bx + 36, by + 13, 4.5f, 4.5f, Hex(0xF8F0E0));
  DrawTinyText(c, "7", static_cast<int>(bx + 35), static_cast<int>(by + 10), Hex(0x2A1410),
               Hex(0xC8B8A0));
  for (float wx : {bx + 20, bx + 80}) {
    FillEllipse(c, wx, by + 21, 8, 8, Hex(0x141014));
    Ring(c, wx, by + 21, 5, Hex(0xD88A48));
    Ring(c, wx, by + 21, 2.5f, Hex(0xFFC890));
    // Three dashes trail behind a wheel, each starting 6 pixels further left and 2 rows higher
    // than the one before.
    for (int k = 0; k < 3; ++k)
      DrawLine(c, wx - 9 - 6 * static_cast<float>(k), by + 26 - 2 * static_cast<float>(k),
               wx - 19 - 6 * static_cast<float>(k), by + 26 - 2 * static_cast<float>(k),
               Hex(0x8A5030), 0.5f);
  }
  // Exhaust flame and sparks from the tail.
  for (int k = 0; k < 16; ++k) {
    float t = static_cast<float>(k) / 16.0f;
    // Sixteen overlapping puffs shrink, redden and fade as they go left. The first is 4 by 2.7 in
    // radius at opacity 0.8. The centre reaches x = 0 at k = 4, so the rest of the flame runs off
    // the picture.
    FillEllipse(c, bx - 2 - static_cast<float>(k) * 2.5f, by + 15, 3.5f * (1 - t) + 0.5f,
                2.2f * (1 - t) + 0.5f, Ramp({Hex(0xFFFFD0), Hex(0xFFB030), Hex(0xE04018)}, t),
                0.8f * (1 - t));
  }
  for (int i = 0; i < 30; ++i)
    c.Light(static_cast<int>(bx - Hash01(i, 0, 29) * 24),
            static_cast<int>(by + 8 + Hash01(i, 1, 29) * 22), Hex(0xFFC060), 0.9f);
}

// ---- 2: Tidepool Lullaby: a sunlit tidepool, seen from under the surface -------------------

void Tidepool(Canvas& c) {
  // The water gets its light first, then rock, then plants and animals. The shafts must come
  // before the rocks, which overwrite them, or they would shine through stone.
  VGradient(c, 0, 159, {Hex(0x7EE0E0), Hex(0x2AA8B8), Hex(0x147890), Hex(0x0C3E5E), Hex(0x081E3A)});
  // Caustic net near the surface.
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 120; ++x) {
      float n = Noise(x * 0.12f, y * 0.16f, 31) + Noise(x * 0.12f + 7, y * 0.16f + 3, 32);
      // Bright lines appear where the sum of two noise fields is close to 1, which traces thin
      // winding curves. A line is positive within 1/7 of that value: a sum of 1.05 gives 0.65, and
      // a sum of 1.2 gives nothing.
      float line = 1 - std::fabs(n - 1) * 7;
      if (line > 0) c.Light(x, y, Hex(0xD0FFFF), line * 0.35f * (1 - y / 70.0f));
    }
  // Shafts of light slanting down.
  for (int k = 0; k < 4; ++k) {
    float x0 = 10 + static_cast<float>(k) * 30;
    // The shafts widen from 8 pixels at the surface to 16 at the bottom while leaning right.
    FillPolygon(c, {{x0, 0}, {x0 + 8, 0}, {x0 + 34, 160}, {x0 + 18, 160}}, Hex(0xB8FFF8), 0.10f);
  }
  // Rocks along the floor and the sides.
  Ridge(c, 132, 26, 0.05f, 33, Hex(0x2A4858), Hex(0x10202E));
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      // Distance to the nearer side edge, less up to 8 pixels of noise that depends on the row.
      // With noise at 0.5 the wall is 6 pixels thick. The offset of 9 samples another stretch of
      // noise on the right, so the two walls are not mirror images.
      float side = std::min(x, 119 - x) - 8 * Fbm(0.3f, y * 0.05f + (x < 60 ? 0 : 9), 34, 3);
      if (side < 2 && y > 70)
        c.Put(x, y, Mix(Hex(0x2A4858), Hex(0x142A38), Hash01(x, y, 35) * 0.4f));
    }
  // Seaweed swaying up from the floor.
  for (int k = 0; k < 9; ++k) {
    float x0 = 6 + static_cast<float>(k) * 13 + Hash01(k, 0, 36) * 6;
    float height = 30 + Hash01(k, 1, 36) * 40;
    for (int i = 0; i < static_cast<int>(height); ++i) {
      float y = 150 - static_cast<float>(i);
      // A full sway takes about 35 rows, and k shifts the phase so that neighbouring stalks do not
      // bend in step. The second column painted beside it is darker and gives the stalk a shaded
      // side.
      float x = x0 + std::sin(static_cast<float>(i) * 0.18f + static_cast<float>(k)) * 3;
      Rgb col = Mix(Hex(0x2E9A5A), Hex(0x8CE070), static_cast<float>(i) / height);
      c.Put(static_cast<int>(x), static_cast<int>(y), col);
      c.Put(static_cast<int>(x) + 1, static_cast<int>(y), Scale(col, 0.7f));
    }
  }
  // Anemones and starfish on the rocks.
  for (int k = 0; k < 4; ++k) {
    float ax = 14 + static_cast<float>(k) * 30 + Hash01(k, 0, 37) * 8,
          ay = 132 + Hash01(k, 1, 37) * 14;
    for (int t = 0; t < 9; ++t) {
      // Nine tentacles fan out evenly about straight up, 0.28 radians apart, so the outer ones
      // lean 1.12 radians. The body is filled after them to hide where they meet.
      float ang = -kPi / 2 + (static_cast<float>(t) - 4) * 0.28f;
      DrawLine(c, ax, ay, ax + std::cos(ang) * 7, ay + std::sin(ang) * 7, Hex(0xFF7AB0));
      c.Put(static_cast<int>(ax + std::cos(ang) * 7), static_cast<int>(ay + std::sin(ang) * 7),
            Hex(0xFFD0E8));
    }
    FillEllipse(c, ax, ay + 1, 4, 2.5f, Hex(0xC03870));
  }
  FillStar(c, 92, 122, 7, 3, 5, 0.3f, Hex(0xF08A3A));
  // A smaller star with the same centre and rotation lies on the first, which leaves the orange as
  // a rim.
  FillStar(c, 92, 122, 4, 1.5f, 5, 0.3f, Hex(0xFFC070));
  FillStar(c, 30, 110, 5, 2, 5, 1.1f, Hex(0xE85A5A));
  // Little fish and rising bubbles.
  for (int k = 0; k < 5; ++k) {
    float fx = 16 + Hash01(k, 0, 38) * 88, fy = 46 + Hash01(k, 1, 38) * 40;
    FillEllipse(c, fx, fy, 3.5f, 1.6f, Hex(0xFFD040));
    // The tail is on the right and the eye on the left, so the fish swim to the left.
    FillPolygon(c, {{fx + 3, fy}, {fx + 6, fy - 2}, {fx + 6, fy + 2}}, Hex(0xF0A020));
    c.Put(static_cast<int>(fx - 2), static_cast<int>(fy - 1), Hex(0x102030));
  }
  for (int k = 0; k < 22; ++k) {
    float bx = Hash01(k, 0, 39) * 120, byy = Hash01(k, 1, 39) * 150,
          r = 0.8f + Hash01(k, 2, 39) * 2.2f;
    Ring(c, bx, byy, r, Hex(0xD8FFFF), 0.8f);
    c.Light(static_cast<int>(bx - r * 0.4f), static_cast<int>(byy - r * 0.4f), Hex(0xFFFFFF), 0.6f);
  }
}

// ---- 3: Iron Orchard Overture: rows of iron trees against a blazing sky --------------------

void IronTree(Canvas& c, float x, float y, float ang, float len, int depth, Rgb col, Rgb rim,
              uint32_t seed) {
  float x1 = x + std::sin(ang) * len, y1 = y - std::cos(ang) * len;
  // Thickness is one less than the depth but at least 1, built from lines set side by side to the
  // right. The rim line goes just past the last of them, so limbs catch the light on their right
  // side.
  int thick = std::max(1, depth - 1);
  for (int t = 0; t < thick; ++t) {
    DrawLine(c, x + static_cast<float>(t), y, x1 + static_cast<float>(t), y1, col);
  }
  DrawLine(c, x + static_cast<float>(thick), y, x1 + static_cast<float>(thick), y1, rim, 0.8f);
  if (depth == 0) {
    // Fruit: glowing iron spheres.
    if (Hash01(static_cast<int>(x1), static_cast<int>(y1), seed) < 0.55f) {
      Glow(c, x1, y1 + 2, 5, Hex(0xFF6020), 0.4f);
      FillEllipse(c, x1, y1 + 2, 1.8f, 1.8f, Hex(0xFF5A28));
      c.Put(static_cast<int>(x1), static_cast<int>(y1 + 1), Hex(0xFFD090));
    }
    return;
  }
  // Each child turns away by 0.45 to 0.6 radians. The same spread is used to the left and right,
  // so a fork is symmetrical about its parent, while other forks open by other amounts.
  float spread = 0.45f + 0.15f * Hash01(depth, static_cast<int>(x), seed);
  // The children get seeds 1 and 2 higher than their parent. Different branches can end up with
  // equal seeds, but the hashes also take in coordinates or depth, so they need not look alike.
  IronTree(c, x1, y1, ang - spread, len * 0.72f, depth - 1, col, rim, seed + 1);
  IronTree(c, x1, y1, ang + spread, len * 0.72f, depth - 1, col, rim, seed + 2);
  // Rivets along the limb.
  c.Put(static_cast<int>((x + x1) / 2), static_cast<int>((y + y1) / 2),
        Mix(rim, Hex(0xFFFFFF), 0.3f));
}

void IronOrchard(Canvas& c) {
  VGradient(c, 0, 84, {Hex(0x2A0C1E), Hex(0x7A1C24), Hex(0xD8502A), Hex(0xFFB040), Hex(0xFFE890)});
  // The sun on the horizon with bold rays.
  for (int k = 0; k < 14; ++k) {
    // Fourteen wedges cover the half circle above the horizon. One starts every pi / 14 and is
    // half that wide, so light and gap alternate evenly. The length of 160 carries them past the
    // farthest corner of the sky.
    float a0 = kPi * (static_cast<float>(k) / 14.0f) - kPi / 2, a1 = a0 + kPi / 28;
    FillPolygon(c,
                {{60, 78},
                 {60 + std::sin(a0) * 160, 78 - std::cos(a0) * 160},
                 {60 + std::sin(a1) * 160, 78 - std::cos(a1) * 160}},
                Hex(0xFFE0A0), 0.10f);
  }
  Glow(c, 60, 78, 40, Hex(0xFFD080), 0.5f);
  // The disc is centred on the horizon row 78, and the ground painted afterwards hides its lower
  // half.
  FillEllipse(c, 60, 78, 16, 16, Hex(0xFFF4C8));
  Clouds(c, 6, 50, 0.04f, 0.09f, 0.45f, Hex(0xFF9A50), Hex(0x5A1428), 41, 0.85f);
  // Ground with furrows converging to the horizon.
  for (int y = 78; y < 160; ++y) {
    float t = static_cast<float>(y - 78) / 81.0f;
    for (int x = 0; x < 120; ++x) {
      // Dividing the distance from column 60 by a width that grows with t makes the furrows meet
      // at the horizon. They repeat every 14 units, which is 2.8 pixels at the horizon and 30.8 on
      // the bottom row.
      float lane = std::fmod(std::fabs((static_cast<float>(x) - 60) / (0.2f + t * 2.0f)), 14.0f);
      Rgb p = Ramp({Hex(0xC8602A), Hex(0x8A3420), Hex(0x5A2018)}, t);
      if (lane < 1.2f + t * 3)
        p = Mix(p, Hex(0xFFB060), 0.45f * (1 - t * 0.5f));
      else if (lane < 2.5f + t * 6)
        p = Scale(p, 0.7f);
      c.Put(x, y, p);
    }
  }
  // Trees: the far row small, the near ones large, all lit from the sun behind.
  for (int k = 0; k < 7; ++k)
    IronTree(c, 4 + static_cast<float>(k) * 19, 81, 0, 6, 4, Hex(0x3A2230), Hex(0xD87048), 50 + k);
  // The order is far row, middle pair, near pair, so nearer trees overlap the farther ones. The
  // two last start below the bottom edge and lean inwards, one to the right and one to the left,
  // which frames the sun.
  IronTree(c, 34, 112, 0.0f, 11, 5, Hex(0x24182A), Hex(0xE88A50), 80);
  IronTree(c, 88, 110, 0.0f, 11, 5, Hex(0x24182A), Hex(0xE88A50), 90);
  IronTree(c, 10, 160, 0.10f, 36, 6, Hex(0x140E1A), Hex(0xFFB070), 60);
  IronTree(c, 108, 160, -0.10f, 34, 6, Hex(0x140E1A), Hex(0xFFB070), 70);
  // The horizon line comes last and so crosses the trunks as well.
  for (int x = 0; x < 120; ++x) c.Put(x, 78, Hex(0xFFD890));
}

// ---- 4: Neon Ferry to Midnight: a neon-lit ferry crossing dark water ------------------------

void NeonFerry(Canvas& c) {
  // The sky, moon and skyline must be complete before the water is painted, since the water copies
  // its reflections from them. The ferry comes later and is given a reflection of its own.
  VGradient(c, 0, 84, {Hex(0x080620), Hex(0x1A0E3C), Hex(0x46185C), Hex(0x8A2A6A)});
  StarField(c, 0, 70, 0.02f, 51, Hex(0xD8D0FF));
  // A striped moon sinking behind the skyline.
  for (int y = 30; y < 84; ++y)
    for (int x = 30; x < 90; ++x) {
      float dx = static_cast<float>(x) + 0.5f - 60, dy = static_cast<float>(y) + 0.5f - 58;
      if (dx * dx + dy * dy > 24 * 24) continue;
      float t = (static_cast<float>(y) - 34) / 48.0f;
      int gapRow = y - 56;
      // Cuts stripes that get thicker downwards by leaving the sky showing: gapRow 6 is one empty
      // row, 12 and 13 are two, and 18 to 20 are three. The rows just below the moon's middle stay
      // whole because gapRow / 6 is still 0 there.
      if (gapRow > 0 && gapRow % 6 < gapRow / 6) continue;
      c.Put(x, y, Mix(Hex(0xFFE070), Hex(0xFF3C8C), t));
    }
  Glow(c, 60, 58, 40, Hex(0xFF4090), 0.25f);
  // Skyline on the far shore.
  for (int k = 0; k < 16; ++k) {
    float x0 = static_cast<float>(k) * 8 - 2 + Hash01(k, 0, 52) * 3;
    float top = 66 + Hash01(k, 1, 52) * 14;
    // The height is worked out from the top row so that the building ends exactly at the
    // shoreline, row 84.
    FillRect(c, static_cast<int>(x0), static_cast<int>(top), 7, 84 - static_cast<int>(top),
             Hex(0x120A26));
    for (int wy = static_cast<int>(top) + 2; wy < 82; wy += 3)
      for (int wx = static_cast<int>(x0) + 1; wx < static_cast<int>(x0) + 6; wx += 2)
        if (Hash01(wx, wy, 53) < 0.3f)
          c.Put(wx, wy, Hash01(wx, wy, 54) < 0.5f ? Hex(0x40F0FF) : Hex(0xFF60C0));
  }
  // Water with broken reflections.
  for (int y = 84; y < 160; ++y) {
    float t = static_cast<float>(y - 84) / 75.0f;
    for (int x = 0; x < 120; ++x) {
      Rgb p = Mix(Hex(0x1A0C36), Hex(0x06041A), t);
      // Mirrors about row 84 at half speed, so two water rows share one source row. With the
      // further 10 subtracted below, the rows read go from 74 at the shore up to 37, all above the
      // water, and so the loop does not read what it has just written.
      int my = 84 - (y - 84) / 2;
      // The noise changes slowly along x and quickly along y, so the reflection breaks into wide
      // flat streaks.
      float ripple = Noise(static_cast<float>(x) * 0.08f, static_cast<float>(y) * 0.9f, 55);
      if (ripple > 0.55f && my >= 0) p = Mix(p, c.Get(x, std::max(0, my - 10)), 0.55f * (1 - t));
      c.Put(x, y, p);
    }
  }
  for (int x = 0; x < 120; ++x) c.Put(x, 84, Hex(0x6A2C8A));
  // The ferry: a long hull with stacked decks, neon trim and glowing windows.
  const float fx = 16, fy = 90;
  // Hull, decks and funnel are stacked upwards from row fy: the decks occupy the 9 rows above it,
  // then 7, and the funnel 8 more. The trim and windows use the same offsets, so a change to a
  // deck's size has to be carried into them.
  FillPolygon(c, {{fx, fy}, {fx + 88, fy}, {fx + 80, fy + 12}, {fx + 6, fy + 12}}, Hex(0x16102A));
  FillRect(c, static_cast<int>(fx + 12), static_cast<int>(fy - 9), 60, 9, Hex(0x221A3C));
  FillRect(c, static_cast<int>(fx + 24), static_cast<int>(fy - 16), 34, 7, Hex(0x2A2048));
  FillRect(c, static_cast<int>(fx + 46), static_cast<int>(fy - 24), 6, 8, Hex(0x2A2048));
  for (int x = static_cast<int>(fx); x < static_cast<int>(fx + 88); ++x)
    c.Put(x, static_cast<int>(fy), Hex(0xFF4CC8));
  for (int x = static_cast<int>(fx + 6); x < static_cast<int>(fx + 81); ++x)
    c.Put(x, static_cast<int>(fy + 6), Hex(0x40F0FF));
  for (int x = static_cast<int>(fx + 12); x < static_cast<int>(fx + 72); ++x)
    c.Put(x, static_cast<int>(fy - 9), Hex(0x40F0FF));
  for (int x = static_cast<int>(fx + 24); x < static_cast<int>(fx + 58); ++x)
    c.Put(x, static_cast<int>(fy - 16), Hex(0xFF4CC8));
  for (int wx = static_cast<int>(fx + 14); wx < static_cast<int>(fx + 70); wx += 4)
    FillRect(c, wx, static_cast<int>(fy - 6), 2, 3, Hex(0xFFE8A0));
  for (int wx = static_cast<int>(fx + 27); wx < static_cast<int>(fx + 56); wx += 4)
    FillRect(c, wx, static_cast<int>(fy - 13), 2, 2, Hex(0xA0F8FF));
  Glow(c, fx + 44, fy - 4, 46, Hex(0xFF40C0), 0.16f);
  // Its reflection, broken into streaks.
  for (int y = static_cast<int>(fy + 13); y < 160; ++y)
    for (int x = static_cast<int>(fx); x < static_cast<int>(fx + 88); ++x)
      if (Noise(static_cast<float>(x) * 0.2f, static_cast<float>(y) * 0.8f, 56) > 0.6f)
        c.Light(x, y, (y / 3) % 2 ? Hex(0xFF4CC8) : Hex(0x40F0FF),
                0.45f * (1 - static_cast<float>(y - fy) / 60.0f));
}

// ---- 5: Sugar Comet: a candy comet streaking through a pastel sky -------------------------

void SugarComet(Canvas& c) {
  VGradient(c, 0, 159, {Hex(0x3A2A8A), Hex(0xA050C0), Hex(0xFF90C0), Hex(0xC878C8), Hex(0x6A70D0)});
  StarField(c, 0, 90, 0.015f, 61, Hex(0xFFFFFF));
  // Cotton-candy clouds along the bottom.
  for (int k = 0; k < 9; ++k) {
    float x = static_cast<float>(k) * 16 - 6, y = 138 + Hash01(k, 0, 62) * 14;
    float r = 12 + Hash01(k, 1, 62) * 8;
    Rgb col = k % 2 ? Hex(0xFFC8E8) : Hex(0xE8D8FF);
    // Three layers make one puff: a darker copy two rows lower, the cloud itself one pixel
    // smaller, and a white patch near its top. What is left of the first shows as shadow along the
    // lower edge.
    FillEllipse(c, x, y + 2, r, r * 0.8f, Scale(col, 0.8f));
    FillEllipse(c, x - 1, y, r - 1, r * 0.8f - 1, col);
    FillEllipse(c, x - 4, y - r * 0.35f, r * 0.4f, r * 0.3f, Hex(0xFFFFFF), 0.6f);
  }
  // The tail: rainbow sprinkles fanning out behind the head.
  const float hx = 86, hy = 40;
  const Rgb sprinkle[] = {Hex(0xFF4A8A), Hex(0xFFD23A), Hex(0x4AD8FF),
                          Hex(0x8AF060), Hex(0xFFFFFF), Hex(0xC070FF)};
  for (int i = 0; i < 240; ++i) {
    float t = Hash01(i, 0, 63);
    float along = t * 110;
    // The tail's spread grows with distance: 4 pixels wide at the head and 49 wide at 100 pixels
    // behind it.
    float across = (Hash01(i, 1, 63) - 0.5f) * (4 + along * 0.45f);
    // Turns the pair into canvas coordinates. The direction (-0.78, 0.62) points down and to the
    // left with a length of about 1, and (0.6, 0.78) is nearly at right angles to it.
    float x = hx - along * 0.78f + across * 0.6f, y = hy + along * 0.62f + across * 0.78f;
    // The 6 must equal the number of entries in sprinkle.
    Rgb col = sprinkle[i % 6];
    if (Hash01(i, 2, 63) < 0.5f) {
      c.Put(static_cast<int>(x), static_cast<int>(y), col);
      c.Put(static_cast<int>(x) + 1, static_cast<int>(y) - 1, col);
    } else {
      c.Light(static_cast<int>(x), static_cast<int>(y), col, 0.9f * (1 - t));
    }
  }
  for (int k = 0; k < 40; ++k) {
    float t = static_cast<float>(k) / 40.0f;
    // Forty faint discs at steps of 1.75 pixels overlap heavily, so their low opacity builds up to
    // a bright core that tapers from radius 10 to about 1.
    FillEllipse(c, hx - t * 70 * 0.78f, hy + t * 70 * 0.62f, 9 * (1 - t) + 1, 9 * (1 - t) + 1,
                Hex(0xFFF0FA), 0.10f);
  }
  Glow(c, hx, hy, 30, Hex(0xFFE0F0), 0.6f);
  // The head: a peppermint swirl candy.
  for (int y = static_cast<int>(hy - 10); y <= static_cast<int>(hy + 10); ++y)
    for (int x = static_cast<int>(hx - 10); x <= static_cast<int>(hx + 10); ++x) {
      float dx = static_cast<float>(x) + 0.5f - hx, dy = static_cast<float>(y) + 0.5f - hy;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d > 9) continue;
      // Adding a share of the distance to the angle twists straight sectors into a swirl, by 2.25
      // radians at the rim.
      float ang = std::atan2(dy, dx) + d * 0.25f;
      // Six red and six white stripes go round the candy. The 4 * kPi added keeps the first
      // argument of fmod positive, because atan2 can return values down to -pi and a negative
      // remainder would count as red.
      bool stripe = std::fmod(ang + 4 * kPi, kPi / 3) < kPi / 6;
      Rgb col = stripe ? Hex(0xFF3A6A) : Hex(0xFFF6FA);
      if (d > 8) col = Scale(col, 0.8f);
      if (dx + dy < -6) col = Mix(col, Hex(0xFFFFFF), 0.5f);
      c.Put(x, y, col);
    }
  // Twinkles.
  for (int k = 0; k < 10; ++k)
    Twinkle(c, static_cast<int>(Hash01(k, 0, 64) * 120), static_cast<int>(Hash01(k, 1, 64) * 130),
            1 + static_cast<int>(Hash01(k, 2, 64) * 3), Hex(0xFFFFFF));
}

// ---- 6: Velvet Static: velvet curtains around an old screen full of static ------------------

void VelvetStatic(Canvas& c) {
  VGradient(c, 0, 159, {Hex(0x1A0818), Hex(0x2A0C24), Hex(0x120610)});
  // Smoke in the air.
  Clouds(c, 0, 159, 0.05f, 0.03f, 0.4f, Hex(0x6A3A6A), Hex(0x2A1028), 71, 0.35f);
  // Floor: a checkerboard in perspective.
  for (int y = 118; y < 160; ++y) {
    // Perspective depth: 4 on row 118 and about 0.78 on row 159. A tile is 4 / z pixels wide, so
    // it grows from 1 pixel at the back to about 5 in front. The divisor is at least 10 because
    // the loop starts at row 118.
    float z = 40.0f / static_cast<float>(y - 108);
    for (int x = 0; x < 120; ++x) {
      float u = (static_cast<float>(x) - 60) * z * 0.25f;
      // Uses floor because a plain cast rounds towards zero, which would give a tile of double
      // width at the centre column, where u changes sign.
      bool check = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(z * 4))) % 2 == 0;
      Rgb p = check ? Hex(0x3A1A3A) : Hex(0x140814);
      c.Put(x, y, Scale(p, 0.6f + 0.4f * static_cast<float>(y - 118) / 42.0f));
    }
  }
  // The set: a rounded cabinet with a static-filled screen and dials.
  FillRect(c, 30, 50, 60, 56, Hex(0x3A2418));
  FillRect(c, 31, 51, 58, 2, Hex(0x6A4428));
  FillRect(c, 34, 104, 6, 8, Hex(0x2A180E));
  FillRect(c, 80, 104, 6, 8, Hex(0x2A180E));
  for (int y = 56; y < 98; ++y)
    for (int x = 35; x < 75; ++x) {
      float dx = (static_cast<float>(x) - 55) / 20, dy = (static_cast<float>(y) - 77) / 21;
      // The fourth powers give a shape between an ellipse and a rectangle, the rounded outline of
      // an old picture tube, with half-sizes 20 and 21.
      if (std::pow(std::fabs(dx), 4.0f) + std::pow(std::fabs(dy), 4.0f) > 1) continue;
      float n = Hash01(x, y, 72);
      // Squaring the hash pushes the static towards dark with few bright specks: a hash of 0.5
      // gives about 0.44. Even rows are then dimmed to look like scan lines.
      float v = 0.25f + 0.75f * n * n;
      if (y % 2 == 0) v *= 0.75f;
      if ((y / 4) % 7 == 3) v = std::min(1.0f, v + 0.3f);  // rolling bar
      c.Put(x, y, Mix(Hex(0x2A3048), Hex(0xE8F0FF), v));
    }
  Glow(c, 55, 77, 50, Hex(0x9AB0FF), 0.25f);
  for (int k = 0; k < 2; ++k) {
    FillEllipse(c, 82, 64 + static_cast<float>(k) * 12, 3, 3, Hex(0xC8A060));
    c.Put(82, 62 + k * 12, Hex(0x2A1808));
  }
  for (int y = 90; y < 100; y += 2)
    DrawLine(c, 79, static_cast<float>(y), 86, static_cast<float>(y), Hex(0x1A0E08));
  // Antenna.
  DrawLine(c, 55, 50, 42, 30, Hex(0xB0B0C0));
  DrawLine(c, 56, 50, 70, 28, Hex(0xB0B0C0));
  // Velvet curtains on both sides and the scalloped valance above.
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      float side = x < 60 ? static_cast<float>(x) : static_cast<float>(119 - x);
      // The curtain's width in pixels at this row: 26 at the top, 19 halfway down and almost 32 at
      // the bottom, as if it were gathered in the middle. The same width counts from both canvas
      // edges.
      float edge = 26 - 10 * std::sin(static_cast<float>(y) / 160.0f * kPi) + 6 * (y / 160.0f);
      if (side > edge) continue;
      // Folds are a sine across the width, used below to pick from a dark, middle and bright red.
      // The phase of 1.3 on the right keeps the two sides from mirroring each other.
      float fold = std::sin(side * 0.9f + (x < 60 ? 0.0f : 1.3f));
      Rgb p = Ramp({Hex(0x2A0418), Hex(0x8A0C34), Hex(0xE0406A)}, 0.5f + 0.5f * fold);
      if (side > edge - 1.5f) p = Scale(p, 0.6f);
      c.Put(x, y, p);
    }
  for (int x = 0; x < 120; ++x) {
    // The lower edge swings between 12 and about 16 rows with a scallop every 20 pixels. It is
    // painted after the curtains so that it covers their tops, and its last row becomes the gold
    // trim.
    int depth = 12 + static_cast<int>(4 * std::fabs(std::sin(static_cast<float>(x) * kPi / 20.0f)));
    for (int y = 0; y < depth; ++y) {
      float fold = std::sin(static_cast<float>(x) * kPi / 10.0f);
      Rgb p = Ramp({Hex(0x4A0620), Hex(0xA8123E), Hex(0xF05A7A)}, 0.5f + 0.4f * fold);
      if (y == depth - 1) p = Hex(0xE8B040);
      c.Put(x, y, p);
    }
  }
}

// ---- 7: Glass Cathedral Bells: light through a great stained-glass window ------------------

void GlassCathedral(Canvas& c) {
  // Stone walls.
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      Rgb p = Mix(Hex(0x2A2838), Hex(0x161420), static_cast<float>(y) / 160.0f);
      // Stones are 12 by 8 pixels, and odd courses are shifted by 6 so that the upright joints do
      // not line up.
      bool joint = y % 8 == 0 || (x + (y / 8 % 2) * 6) % 12 == 0;
      if (joint) p = Scale(p, 0.7f);
      p = Scale(p, 0.9f + 0.2f * Hash01(x / 2, y / 2, 81));
      c.Put(x, y, p);
    }
  // The pointed window: lancet body with a rose at the top.
  auto inside = [](float x, float y) {
    float dx = x - 60;
    if (y >= 48 && y <= 118) return std::fabs(dx) <= 34;
    if (y < 48) {
      // Pointed arch of two circles.
      float l = (x - 26) * (x - 26) + (y - 48) * (y - 48),
            r = (x - 94) * (x - 94) + (y - 48) * (y - 48);
      return y > 4 && l <= 68 * 68 && r <= 68 * 68;
    }
    return false;
  };
  const Rgb glass[] = {Hex(0x2A5AE8), Hex(0xE83A4A), Hex(0xF0C040),
                       Hex(0x3AC890), Hex(0x9A4AE0), Hex(0x40B8F0)};
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      if (!inside(fx, fy)) continue;
      // A point whose neighbour two pixels away in one of the four directions is outside belongs
      // to the stone frame. The frame thus lies within the opening and follows the arch without
      // geometry of its own.
      bool frame =
          !inside(fx - 2, fy) || !inside(fx + 2, fy) || !inside(fx, fy - 2) || !inside(fx, fy + 2);
      if (frame) {
        c.Put(x, y, Hex(0x5A5670));
        continue;
      }
      Rgb p;
      bool lead;
      float rx = fx - 60, ry = fy - 34;
      float d = std::sqrt(rx * rx + ry * ry);
      if (d < 24) {
        // The rose: rings of petals.
        float ang = std::atan2(ry, rx) + kPi;
        int ring = static_cast<int>(d / 8);
        // Rings 8 pixels deep hold 6, 12 and 18 petals. As these are multiples of the six glass
        // colours, the colour sequence closes without a break where the angle wraps round.
        int petal = static_cast<int>(ang / (2 * kPi) * static_cast<float>(6 + ring * 6));
        lead = std::fmod(d, 8.0f) < 1 ||
               std::fmod(ang / (2 * kPi) * static_cast<float>(6 + ring * 6), 1.0f) < 0.12f;
        p = glass[(petal + ring * 2) % 6];
        if (ring == 0) p = Hex(0xFFE890);
      } else {
        // Lancets: diamond quarries in three columns.
        int col = static_cast<int>((fx - 26) / 23);
        // Two sets of slanted lines cross to form the diamonds, with a lead line every 7 units in
        // both directions. The 100 added to v keeps it positive, since v falls as low as about
        // -33, and so the remainder and the glass index stay valid.
        float u = fx + fy * 0.5f, v = fx - fy * 0.5f;
        lead = std::fmod(u, 7.0f) < 1 || std::fmod(v + 100, 7.0f) < 1 ||
               std::fabs(fmod(fx - 26, 23.0f)) < 1.5f;
        p = glass[(static_cast<int>(u / 7) * 3 + static_cast<int>((v + 100) / 7) + col) % 6];
      }
      p = Mix(p, Hex(0xFFFFFF), 0.15f + 0.25f * Hash01(x, y, 82));
      c.Put(x, y, lead ? Hex(0x1A1624) : p);
    }
  // Shafts of coloured light falling to the floor.
  for (int k = 0; k < 3; ++k) {
    float x0 = 34 + static_cast<float>(k) * 22;
    // Picks entries 1, 3 and 5 of glass, so three shafts are as many as this index allows. A
    // narrower pale shaft is laid in each to brighten its core.
    FillPolygon(c, {{x0, 60}, {x0 + 14, 60}, {x0 + 30, 160}, {x0 + 8, 160}}, glass[k * 2 + 1],
                0.12f);
    FillPolygon(c, {{x0 + 3, 60}, {x0 + 10, 60}, {x0 + 24, 160}, {x0 + 12, 160}}, Hex(0xFFF8E0),
                0.12f);
  }
  // Sill, floor and the two bells hanging in the upper corners.
  FillRect(c, 22, 119, 76, 4, Hex(0x6A6680));
  for (int y = 123; y < 160; ++y)
    for (int x = 0; x < 120; ++x)
      c.Blend(x, y, (x / 10 + y / 6) % 2 ? Hex(0x2A2638) : Hex(0x3A3650), 0.7f);
  for (float bx : {12.0f, 108.0f}) {
    DrawLine(c, bx, 0, bx, 14, Hex(0x8A7A50));
    FillPolygon(
        c, {{bx - 4, 15}, {bx + 4, 15}, {bx + 6, 26}, {bx + 8, 29}, {bx - 8, 29}, {bx - 6, 26}},
        Hex(0xC89A3A));
    FillEllipse(c, bx, 15.5f, 4, 2, Hex(0xC89A3A));
    DrawLine(c, bx - 3, 17, bx - 5, 27, Hex(0xFFE0A0));
    FillEllipse(c, bx, 30, 1.5f, 1.5f, Hex(0x8A6A2A));
  }
}

// ---- 8: Kite Festival Morning: kites over green hills on a sunny morning -------------------

void Kite(Canvas& c, float x, float y, float s, Rgb a, Rgb b, float sway, float anchorX) {
  Pt top{x, y - s * 1.3f}, right{x + s, y}, bottom{x, y + s * 1.8f}, left{x - s, y};
  FillPolygon(c, {top, right, {x, y}}, a);
  FillPolygon(c, {top, {x, y}, left}, Mix(a, Hex(0xFFFFFF), 0.35f));
  FillPolygon(c, {left, {x, y}, bottom}, b);
  FillPolygon(c, {{x, y}, right, bottom}, Scale(b, 0.8f));
  DrawLine(c, top.x, top.y, bottom.x, bottom.y, Hex(0x5A3A20), 0.8f);
  DrawLine(c, left.x, left.y, right.x, right.y, Hex(0x5A3A20), 0.8f);
  // Tail with bows.
  float tx = bottom.x, ty = bottom.y;
  for (int i = 1; i <= 22; ++i) {
    // The tail's 22 links advance 1.4 rows each, about 31 rows in all, and swing 4 pixels either
    // way. The sway argument shifts the phase so that kites do not wave alike.
    float nx = bottom.x + std::sin(static_cast<float>(i) * 0.35f + sway) * 4,
          ny = bottom.y + static_cast<float>(i) * 1.4f;
    DrawLine(c, tx, ty, nx, ny, Hex(0xFFFFFF), 0.7f);
    if (i % 6 == 0) {
      // The corners are listed in crossing order, which makes two triangles touching at the
      // middle, a bow, instead of a rectangle. Bows fall on links 6, 12 and 18, and the middle one
      // takes the upper colour.
      FillPolygon(c,
                  {{nx - 2.5f, ny - 1.5f},
                   {nx + 2.5f, ny + 1.5f},
                   {nx + 2.5f, ny - 1.5f},
                   {nx - 2.5f, ny + 1.5f}},
                  i % 12 == 0 ? a : b);
    }
    tx = nx;
    ty = ny;
  }
  // The line down to the hill.
  for (int i = 0; i <= 40; ++i) {
    float t = static_cast<float>(i) / 40.0f;
    // The line runs straight to (anchorX, 160) with up to 6 rows of sag added halfway. It is drawn
    // as 41 separate dots, so a high kite's line looks dotted.
    float lx = x + (anchorX - x) * t, ly = y + (160 - y) * t + std::sin(t * kPi) * 6;
    c.Blend(static_cast<int>(lx), static_cast<int>(ly), Hex(0xF0F0F0), 0.45f);
  }
}

void KiteFestival(Canvas& c) {
  VGradient(c, 0, 130, {Hex(0x2A78E0), Hex(0x4A9AF0), Hex(0x8AC8FF), Hex(0xD8F0FF)});
  Glow(c, 16, 14, 50, Hex(0xFFF0B0), 0.6f);
  FillEllipse(c, 16, 14, 8, 8, Hex(0xFFFAE0));
  Clouds(c, 6, 120, 0.05f, 0.1f, 0.38f, Hex(0xFFFFFF), Hex(0xB8D4F0), 91);
  // Rolling hills, far to near, with hedges and a path.
  Ridge(c, 124, 14, 0.02f, 92, Hex(0x7AC86A), Hex(0x4A9A4A));
  Ridge(c, 140, 12, 0.03f, 93, Hex(0x5AB850), Hex(0x2E7A3A));
  Ridge(c, 156, 8, 0.025f, 94, Hex(0x48A040), Hex(0x1E5A2A));
  for (int k = 0; k < 12; ++k) {
    float fx = Hash01(k, 0, 95) * 120, fy = 130 + Hash01(k, 1, 95) * 26;
    c.Put(static_cast<int>(fx), static_cast<int>(fy), k % 3 ? Hex(0xFFF070) : Hex(0xFF80A0));
  }
  Kite(c, 30, 34, 9, Hex(0xF03A3A), Hex(0xFFD030), 0.0f, 48);
  Kite(c, 84, 24, 7, Hex(0x3A6AF0), Hex(0x40D0E0), 1.5f, 60);
  Kite(c, 66, 62, 8, Hex(0xFF8A20), Hex(0x8A40E0), 3.0f, 66);
  Kite(c, 100, 70, 5, Hex(0x30C060), Hex(0xF0F0F0), 4.0f, 80);
  Kite(c, 14, 78, 5, Hex(0xFF5AA0), Hex(0xFFE060), 2.2f, 36);
  // Birds far off.
  for (int k = 0; k < 3; ++k) {
    int x = 50 + k * 9, y = 18 + (k % 2) * 4;
    c.Put(x - 1, y - 1, Hex(0x2A3A5A));
    c.Put(x, y, Hex(0x2A3A5A));
    c.Put(x + 1, y - 1, Hex(0x2A3A5A));
  }
}

// ---- 9: Rust Engine: rusted gears grinding in a dark engine room ---------------------------

void Gear(Canvas& c, float cx, float cy, float r, int teeth, float rot, Rgb base, uint32_t seed) {
  for (int y = static_cast<int>(cy - r - 4); y <= static_cast<int>(cy + r + 4); ++y)
    for (int x = static_cast<int>(cx - r - 4); x <= static_cast<int>(cx + r + 4); ++x) {
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy);
      float ang = std::atan2(dy, dx) + rot;
      // The fraction of the way through the current tooth pitch: the first half is tooth, reaching
      // r + 3, the second half is gap, ending at r. Adding 100 keeps the value positive for
      // negative angles, where fmod would otherwise return a negative remainder.
      float tooth = std::fmod(ang / (2 * kPi) * static_cast<float>(teeth) + 100, 1.0f);
      float outer = tooth < 0.5f ? r + 3 : r;
      if (d > outer) continue;
      if (d < r * 0.22f) continue;  // axle hole
      // Spoke holes.
      float sa = std::fmod(ang / (2 * kPi) * 5 + 100, 1.0f);
      // Five openings between 0.38 and 0.72 of the radius, each taking the middle 60 percent of
      // its sector and leaving the rest as spoke. For r = 26 they run from about 10 to 19 pixels
      // out.
      if (d > r * 0.38f && d < r * 0.72f && sa > 0.2f && sa < 0.8f) continue;
      // Light falls from the upper left, where -dx - dy is positive. The + 1 keeps the division
      // defined at the centre.
      float light = 0.55f + 0.45f * (-dx - dy) / (d + 1) * 0.7f;
      float rust = Fbm(static_cast<float>(x) * 0.25f, static_cast<float>(y) * 0.25f, seed, 3);
      Rgb p = Mix(base, Hex(0xC8642A), rust * 0.8f);
      if (rust > 0.62f) p = Mix(p, Hex(0x3A2A20), 0.6f);
      if (d > outer - 1 || std::fabs(d - r * 0.72f) < 0.8f) p = Scale(p, 0.65f);
      c.Put(x, y, Scale(p, light * 1.1f));
    }
  Ring(c, cx, cy, r * 0.22f + 0.6f, Hex(0x8A5A3A));
}

void RustEngine(Canvas& c) {
  VGradient(c, 0, 159, {Hex(0x1A120E), Hex(0x2A1A12), Hex(0x140C0A)});
  // Riveted wall plates.
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      bool seam = x % 30 == 0 || y % 40 == 0;
      bool rivet = (x % 30 == 3 || x % 30 == 27) && y % 8 == 4;
      // Reads back the gradient and tints it, so the gradient has to be painted before this loop.
      Rgb p = c.Get(x, y);
      p = Mix(p, Hex(0x4A2A1A), 0.3f * Fbm(x * 0.1f, y * 0.1f, 101, 3));
      if (seam) p = Scale(p, 0.5f);
      if (rivet) p = Hex(0x6A4A3A);
      c.Put(x, y, p);
    }
  // Pipes.
  for (int y = 12; y < 20; ++y)
    for (int x = 0; x < 120; ++x)
      c.Put(x, y,
            Scale(Hex(0x6A4A3A), 0.5f + 0.5f * std::sin(static_cast<float>(y - 12) / 8.0f * kPi)));
  for (int x = 96; x < 104; ++x)
    for (int y = 20; y < 160; ++y)
      c.Put(x, y,
            Scale(Hex(0x5A3E30), 0.5f + 0.5f * std::sin(static_cast<float>(x - 96) / 8.0f * kPi)));
  for (int k = 0; k < 3; ++k) FillRect(c, 94, 40 + k * 40, 12, 3, Hex(0x3A2418));
  Gear(c, 40, 60, 26, 14, 0.1f, Hex(0x7A4A30), 102);
  Gear(c, 82, 92, 16, 10, 0.5f, Hex(0x8A5A3A), 103);
  Gear(c, 26, 124, 18, 11, 0.3f, Hex(0x6A3E28), 104);
  Gear(c, 104, 34, 12, 8, 0.0f, Hex(0x8A5A3A), 105);
  // Sparks where the big gears meet and steam from a valve.
  for (int i = 0; i < 40; ++i) {
    float ang = Hash01(i, 0, 106) * kPi - kPi * 0.9f, len = 3 + Hash01(i, 1, 106) * 16;
    // The sparks start on the tooth rim of the largest gear: 24 right and 18 down from its centre
    // is 30 pixels, and its teeth reach 29. Their angles run from -0.9 pi to 0.1 pi, so nearly all
    // of them fly upwards.
    float x0 = 64, y0 = 78;
    DrawLine(c, x0, y0, x0 + std::cos(ang) * len, y0 + std::sin(ang) * len,
             Hash01(i, 2, 106) < 0.5f ? Hex(0xFFE070) : Hex(0xFF9A30), 0.7f);
  }
  Glow(c, 64, 78, 20, Hex(0xFFA040), 0.5f);
  // The steam goes on last, at half opacity, and so drifts in front of the gears.
  Clouds(c, 100, 159, 0.06f, 0.05f, 0.35f, Hex(0x8A7A70), Hex(0x3A2E28), 107, 0.5f);
}

// ---- 10: Starling: a murmuration of starlings over the reeds at sunset --------------------

void Starling(Canvas& c) {
  VGradient(c, 0, 130, {Hex(0x2A3A7A), Hex(0x6A5A9A), Hex(0xE08A8A), Hex(0xFFC070), Hex(0xFFE8A0)});
  Glow(c, 78, 128, 50, Hex(0xFFD080), 0.5f);
  Clouds(c, 60, 120, 0.03f, 0.18f, 0.3f, Hex(0xFFB090), Hex(0x8A5A8A), 111, 0.7f);
  // The flock: a flowing ribbon made of thousands of tiny birds.
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 120; ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float centre = 56 + 26 * std::sin(fx * 0.045f + 0.6f) - fx * 0.12f;
      // The squared sine cannot go negative, so the ribbon's half-width stays between 10 and 22
      // pixels.
      float width = 10 + 12 * std::sin(fx * 0.03f + 1.4f) * std::sin(fx * 0.03f + 1.4f);
      float inRibbon = 1 - std::fabs(fy - centre) / width;
      float swirl = Fbm(fx * 0.07f, fy * 0.07f, 112, 3);
      // Birds thin out towards the ribbon's edge and cluster where the swirl noise is high.
      // Halfway out with a swirl of 0.5, this is 0.7 * 0.9 = 0.63, and the test below turns about
      // 35 percent of such pixels into birds.
      float density = std::clamp(inRibbon * 1.4f, 0.0f, 1.0f) * (0.4f + swirl);
      if (Hash01(x, y, 113) < density * 0.55f) c.Put(x, y, Hex(0x1A1428));
    }
  // A few birds close by, wings up and down.
  for (int k = 0; k < 9; ++k) {
    float bx = 10 + Hash01(k, 0, 114) * 100, by = 14 + Hash01(k, 1, 114) * 40;
    float s = 2 + Hash01(k, 2, 114) * 2;
    // Odd birds have wingtips two rows above the body, even ones only slightly above it, so the
    // group looks caught in mid-beat.
    float lift = k % 2 ? -1.0f : 0.6f;
    DrawLine(c, bx - s, by + lift, bx, by + 1, Hex(0x1A1428));
    DrawLine(c, bx, by + 1, bx + s, by + lift, Hex(0x1A1428));
  }
  // Reeds and marsh water.
  for (int y = 130; y < 160; ++y)
    for (int x = 0; x < 120; ++x)
      c.Put(x, y, Mix(Hex(0xE8A070), Hex(0x6A4A6A), static_cast<float>(y - 130) / 29.0f));
  for (int y = 131; y < 160; y += 3)
    for (int x = 0; x < 120; ++x)
      if (Noise(x * 0.1f, static_cast<float>(y), 115) > 0.6f) c.Light(x, y, Hex(0xFFE0A0), 0.4f);
  for (int k = 0; k < 60; ++k) {
    float x = Hash01(k, 0, 116) * 120, h = 8 + Hash01(k, 1, 116) * 24;
    float lean = (Hash01(k, 2, 116) - 0.5f) * 6;
    // Reeds root just below the canvas and lean up to 3 pixels either way. Every third one gets a
    // seed head at its tip.
    DrawLine(c, x, 160, x + lean, 160 - h, Hex(0x2A1A2A));
    if (k % 3 == 0) FillEllipse(c, x + lean, 160 - h, 1, 2.5f, Hex(0x3A2230));
  }
}

// ---- 11: Moth Parade at Dusk: moths circling a street lamp in a quiet lane ------------------

void MothParade(Canvas& c) {
  VGradient(c, 0, 159, {Hex(0x1A1438), Hex(0x3A2A5A), Hex(0x6A4A6A), Hex(0x2A1E34)});
  StarField(c, 0, 60, 0.015f, 121, Hex(0xE0D8FF));
  // Brick walls and a doorway.
  for (int y = 70; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      // Leaves a gap between the side walls down to row 95, where the sky shows. From row 96 the
      // brick runs across the full width.
      if (x > 30 && x < 92 && y < 96) continue;
      bool mortar = y % 5 == 0 || (x + (y / 5 % 2) * 5) % 10 == 0;
      Rgb p =
          mortar ? Hex(0x1E1420) : Mix(Hex(0x4A2430), Hex(0x5A2E30), Hash01(x / 10, y / 5, 122));
      c.Put(x, y, p);
    }
  FillRect(c, 70, 108, 16, 52, Hex(0x140C18));
  FillRect(c, 72, 110, 12, 22, Hex(0xE8A050));
  FillRect(c, 77, 110, 2, 22, Hex(0x140C18));
  // The lamp: a post, an arm and a glowing head.
  const float lx = 40, ly = 58;
  // The glow comes after the wall and door, so it warms them, and before the post, which stays a
  // dark silhouette.
  Glow(c, lx, ly, 70, Hex(0xFFC070), 0.45f);
  Glow(c, lx, ly, 20, Hex(0xFFF0C0), 0.6f);
  FillRect(c, 38, 62, 4, 98, Hex(0x16101E));
  FillRect(c, 36, 150, 8, 10, Hex(0x16101E));
  FillPolygon(c, {{lx - 7, ly - 4}, {lx + 7, ly - 4}, {lx + 4, ly + 5}, {lx - 4, ly + 5}},
              Hex(0xFFF0B0));
  FillPolygon(c, {{lx - 9, ly - 4}, {lx, ly - 10}, {lx + 9, ly - 4}}, Hex(0x16101E));
  FillRect(c, static_cast<int>(lx) - 4, static_cast<int>(ly) + 5, 8, 2, Hex(0x16101E));
  // The parade: moths on a loose spiral around the lamp.
  for (int k = 0; k < 16; ++k) {
    float ang = static_cast<float>(k) * 0.9f, rad = 9 + static_cast<float>(k) * 3.2f;
    // Each moth is 0.9 radians further round and 3.2 pixels further out than the one before, with
    // the height squashed to 0.7 so the spiral looks tilted. For k = 5 the radius is 25 and the
    // moth is at about (35, 41). Wings grow duller further from the lamp.
    float mx = lx + std::cos(ang) * rad, my = ly + std::sin(ang) * rad * 0.7f;
    float s = 1.6f + Hash01(k, 0, 123) * 1.4f;
    Rgb wing = Mix(Hex(0xF0E0C0), Hex(0xA08A70), static_cast<float>(k) / 16.0f);
    FillPolygon(c, {{mx, my}, {mx - s * 2, my - s}, {mx - s * 1.8f, my + s * 0.8f}}, wing);
    FillPolygon(c, {{mx, my}, {mx + s * 2, my - s}, {mx + s * 1.8f, my + s * 0.8f}}, wing);
    c.Put(static_cast<int>(mx), static_cast<int>(my), Hex(0x3A2A20));
    c.Put(static_cast<int>(mx), static_cast<int>(my) + 1, Hex(0x3A2A20));
  }
  // A crescent moon over the rooftops.
  FillEllipse(c, 96, 20, 6, 6, Hex(0xFFF0D0));
  FillEllipse(c, 93, 18, 5.5f, 5.5f, Hex(0x1E1840));
}

// ---- 12: Aurora Shift: northern lights over snowy peaks and a frozen lake ------------------

void AuroraShift(Canvas& c) {
  VGradient(c, 0, 110, {Hex(0x02061A), Hex(0x081838), Hex(0x12305A)});
  StarField(c, 0, 100, 0.03f, 131, Hex(0xE0F0FF));
  // Curtains: wavy bands with vertical rays, green at the foot, violet at the top.
  for (int band = 0; band < 3; ++band)
    for (int x = 0; x < 120; ++x) {
      float fx = static_cast<float>(x);
      // The lower edge of a band is two sine waves around a row 14 lower for each band. The band
      // number also shifts their phases, so the three curtains do not run parallel.
      float foot = 58 + static_cast<float>(band) * 14 +
                   10 * std::sin(fx * 0.05f + static_cast<float>(band) * 2.1f) +
                   5 * std::sin(fx * 0.13f + static_cast<float>(band));
      float height = 30 + 20 * Noise(fx * 0.05f, static_cast<float>(band), 132);
      // Depends on the column and band but not on the row, so a whole column brightens or dims
      // together and reads as an upright ray.
      float ray = 0.5f + 0.5f * Noise(fx * 0.6f, static_cast<float>(band) * 3, 133);
      for (int y = static_cast<int>(foot - height); y <= static_cast<int>(foot); ++y) {
        float t = (foot - static_cast<float>(y)) / height;  // 0 at the foot, 1 at the top
        Rgb col = Ramp({Hex(0x80FFB0), Hex(0x30E0A0), Hex(0x2090C0), Hex(0x8040C0)}, t);
        // Brightness falls with the square of the height: halfway up a quarter is left. The middle
        // band is the strongest, and the rows at the foot get a further 1.3 to give a crisp lower
        // edge.
        float k = (1 - t) * (1 - t) * ray * (band == 1 ? 0.9f : 0.6f);
        if (y > foot - 2) k *= 1.3f;
        c.Light(x, y, col, k);
      }
    }
  // Two ranges of mountains, snow on their peaks, the slopes facing left lit by the aurora.
  struct Range {
    // Row at which the range's slopes end. Peak heights are counted upwards from here, so a height
    // of 40 on base 104 puts the summit at row 64.
    float base;
    std::vector<std::pair<float, float>> peaks;  // x, height
    Rgb rock, rockDeep, snowLit, snowShade;
    uint32_t seed;
  };
  const Range ranges[] = {
      {104,
       {{14, 30}, {58, 40}, {100, 34}},
       Hex(0x34507A),
       Hex(0x1A2C4A),
       Hex(0xE8F6FF),
       Hex(0x8AA8D0),
       134},
      {120, {{34, 44}, {88, 32}}, Hex(0x16223C), Hex(0x0A1226), Hex(0xD8ECFF), Hex(0x6A88B8), 137},
  };
  for (const Range& r : ranges)
    for (int x = 0; x < 120; ++x) {
      // Searches the peaks for the one whose slope is highest in this column and remembers it for
      // lighting and snow. The start height is 1 rather than 0 because the snow cap divides by it.
      float fx = static_cast<float>(x), top = r.base, nearest = 0, height = 1;
      for (auto [px, h] : r.peaks) {
        // Slopes drop 1.1 rows per column away from the summit. In the far range, x = 68 is 10
        // columns from the peak at 58, which gives row 75.
        float y = r.base - h + std::fabs(fx - px) * 1.1f;
        if (y < top) {
          top = y;
          nearest = px;
          height = h;
        }
      }
      top -= 3 * Fbm(fx * 0.2f, 0, r.seed, 3);
      bool litSide = fx <= nearest;
      bool snowy = r.base - top > height * 0.5f;
      // Both ranges fill down to row 119 whatever their base, so no sky is left between the far
      // mountains and the lake.
      for (int y = static_cast<int>(top); y < 120; ++y) {
        float depth = static_cast<float>(y) - top;
        // Caps: deepest under the summit, thinning out to nothing halfway down.
        float cap = (r.base - top - height * 0.5f) / (height * 0.5f);
        float snowLine = cap * 16 * (0.6f + 0.8f * Fbm(fx * 0.3f, 0, r.seed + 1, 3));
        Rgb p = Mix(r.rock, r.rockDeep, std::min(1.0f, depth / 30));
        if (snowy && depth < snowLine) p = litSide ? r.snowLit : r.snowShade;
        // Scatters shaded specks through the snow and up to 3 rows past its edge, which breaks up
        // the line between snow and rock.
        if (snowy && depth < snowLine + 3 && Hash01(x, y, r.seed + 2) < 0.2f) p = r.snowShade;
        c.Put(x, y, p);
      }
    }
  // The frozen lake mirrors sky and peaks, with cracks in the ice.
  for (int y = 120; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      // Row 120 mirrors row 119, and each row further down steps two rows higher, reaching row 41
      // at the bottom. Sources all lie above the lake, so the loop does not read its own output,
      // and the mountains must be finished first.
      int my = 119 - (y - 120) * 2;
      Rgb p = Mix(c.Get(x, std::max(0, my)), Hex(0x1A3A5A), 0.45f);
      // Keeping only a narrow slice of the noise range draws thin contour lines, which read as
      // cracks.
      if (Noise(x * 0.3f, y * 0.3f, 136) > 0.72f && Noise(x * 0.3f, y * 0.3f, 136) < 0.75f)
        p = Hex(0xC8E8FF);
      c.Put(x, y, p);
    }
  // The shoreline has to follow the lake loop, which would otherwise overwrite row 120.
  for (int x = 0; x < 120; ++x) c.Put(x, 120, Hex(0x8AC8E8));
}

// ---- 13: Last Lighthouse: a lighthouse holding its beam against the storm ------------------

void LastLighthouse(Canvas& c) {
  VGradient(c, 0, 110, {Hex(0x0A0E1A), Hex(0x1A2434), Hex(0x2A3648)});
  Clouds(c, 0, 100, 0.035f, 0.07f, 0.65f, Hex(0x5A6A80), Hex(0x141A26), 141);
  // Lightning fork on the left.
  float lx = 22, ly = 0;
  for (int i = 0; i < 12; ++i) {
    // The bolt falls 7 rows a step, reaching row 84 after twelve. Sideways it moves between -4.5
    // and +5.5 pixels, so it tends to drift slightly right. The side branch leaves after the sixth
    // step.
    float nx = lx + (Hash01(i, 0, 142) - 0.45f) * 10, ny = ly + 7;
    DrawLine(c, lx, ly, nx, ny, Hex(0xF0F4FF));
    DrawLine(c, lx + 1, ly, nx + 1, ny, Hex(0x9AB0FF), 0.5f);
    if (i == 5) DrawLine(c, nx, ny, nx - 10, ny + 14, Hex(0xC8D8FF), 0.8f);
    lx = nx;
    ly = ny;
  }
  Glow(c, 22, 40, 40, Hex(0xA0B8FF), 0.2f);
  // The rock and the tower: white with red bands, lantern room blazing.
  const float tx = 78;
  FillPolygon(c, {{50, 160}, {56, 120}, {68, 110}, {92, 108}, {104, 118}, {112, 160}},
              Hex(0x1A1E28));
  FillPolygon(c, {{58, 126}, {68, 113}, {76, 112}, {64, 130}}, Hex(0x3A4050));
  for (int y = 50; y < 112; ++y) {
    // The tower widens downwards, from a half-width of 5 at row 50 to about 9.3 at its foot.
    float half = 5 + static_cast<float>(y - 50) * 0.07f;
    // Ten-row bands starting in white, so red covers rows 60 to 69, 80 to 89 and 100 to 109.
    bool band = ((y - 50) / 10) % 2 == 1;
    for (int x = static_cast<int>(tx - half); x <= static_cast<int>(tx + half); ++x) {
      float u = (static_cast<float>(x) - (tx - half)) / (2 * half);
      Rgb p = band ? Hex(0xD8303A) : Hex(0xF0F0F0);
      // Shades the tower as a cylinder: about 0.57 at the left edge, 1.05 near the middle and 0.52
      // at the right.
      c.Put(x, y, Scale(p, 0.45f + 0.6f * std::sin(u * kPi * 0.9f + 0.2f)));
    }
  }
  FillRect(c, static_cast<int>(tx) - 8, 46, 17, 4, Hex(0x2A2A34));
  FillRect(c, static_cast<int>(tx) - 5, 36, 11, 10, Hex(0xFFF4B0));
  for (int x = static_cast<int>(tx) - 5; x <= static_cast<int>(tx) + 5; x += 3)
    DrawLine(c, static_cast<float>(x), 36, static_cast<float>(x), 45, Hex(0x2A2A34));
  FillPolygon(c, {{tx - 7, 36}, {tx, 29}, {tx + 7, 36}}, Hex(0x8A1E2A));
  // The beam sweeping left across the storm.
  FillPolygon(c, {{tx, 41}, {-10, 14}, {-10, 60}}, Hex(0xFFF4C0), 0.28f);
  FillPolygon(c, {{tx, 41}, {-10, 26}, {-10, 48}}, Hex(0xFFFFE0), 0.25f);
  Glow(c, tx, 41, 26, Hex(0xFFE890), 0.8f);
  // Heaving sea with foam crests.
  for (int y = 100; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      // Recognises the rock by the red value of its fill, so this constant must match the colour
      // used for the rock polygon above.
      if (c.Get(x, y).r == Hex(0x1A1E28).r && x > 50 && y > 110) continue;
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float wave = std::sin(fx * 0.12f + fy * 0.4f) + Fbm(fx * 0.05f, fy * 0.1f, 143, 3) * 2;
      float t = (fy - 100) / 60;
      Rgb p = Mix(Hex(0x1A2C3A), Hex(0x0A141E), t);
      // Foam sets in at 1.6 and reaches full strength a third higher: a wave of 1.75 gives 0.45.
      // Values between 1.2 and 1.6 get a lighter water tone, which softens the step to the crest.
      if (wave > 1.6f)
        p = Mix(p, Hex(0xD8E8F0), std::min(1.0f, (wave - 1.6f) * 3));
      else if (wave > 1.2f)
        p = Mix(p, Hex(0x4A6A80), 0.6f);
      // Two straight edges approximate the sides of the rock: at row 120 they stand at x = 56 and
      // 105.6. The foothold shore thus stays clear of water even where its pixels have another
      // colour than the main fill.
      bool rock = fx > 50 + (160 - fy) * 0.15f && fx < 112 - (160 - fy) * 0.16f && fy > 108;
      if (!rock) c.Put(x, y, p);
    }
  // Spray against the rock and slanting rain.
  for (int i = 0; i < 50; ++i)
    c.Light(static_cast<int>(48 + Hash01(i, 0, 144) * 14),
            static_cast<int>(104 + Hash01(i, 1, 144) * 20), Hex(0xE0F0FF), 0.7f);
  for (int i = 0; i < 90; ++i) {
    // Start points reach x = 140 because the rain slants left, so drops that begin beyond the
    // right edge can still enter the picture.
    float x = Hash01(i, 0, 145) * 140, y = Hash01(i, 1, 145) * 160;
    DrawLine(c, x, y, x - 3, y + 6, Hex(0x9AB0C8), 0.35f);
  }
}

// The plain picture of a player's song that brings none of its own: the game's own look, three
// lanes with notes falling toward the judgement line, in the menus' gold and night blue, so that
// it is never taken for a built-in song's picture. (The select screen's text covers every band
// where a word could stand.)
void PlayerSongScene(Canvas& c) {
  VGradient(c, 0, 160, {Hex(0x0A0C24), Hex(0x1A1446), Hex(0x2A0E3A)});
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x)
      if (Hash01(x, y, 77) > 0.985f) c.Put(x, y, Mix(c.Get(x, y), Hex(0xC8C0FF), 0.7f));
  // The lanes: the wide one on the left, the two narrow ones beside it, as on the play screen.
  const int laneX[3] = {30, 56, 74}, laneW[3] = {22, 14, 14};
  for (int k = 0; k < 3; ++k) {
    FillRect(c, laneX[k], 0, laneW[k], 160, Hex(0x05060F), 0.55f);
    FillRect(c, laneX[k], 0, 1, 160, Hex(0x6A5AC8), 0.6f);
    FillRect(c, laneX[k] + laneW[k] - 1, 0, 1, 160, Hex(0x6A5AC8), 0.6f);
  }
  const int notes[][2] = {{0, 18}, {1, 40}, {2, 58}, {0, 76}, {2, 94}, {1, 112}, {0, 126}};
  for (const auto& [lane, y] : notes) {
    // Notes are inset 2 pixels on both sides so that the lane borders stay visible: lane 0 gets x
    // = 32 and a width of 18. A brighter top row is laid over each note.
    FillRect(c, laneX[lane] + 2, y, laneW[lane] - 4, 3, Hex(0xFFD040));
    FillRect(c, laneX[lane] + 2, y, laneW[lane] - 4, 1, Hex(0xFFF8D0));
  }
  FillRect(c, 26, 139, 66, 2, Hex(0xFF7020));
  Glow(c, 60, 140, 30, Hex(0xFF9040), 0.5f);
}

// The rows where the select screen (and the high-score viewer) writes text are dimmed and
// greyed so that white text stays readable; the band in between keeps its full colour. Bright
// pictures are dimmed further, down to a fixed mean brightness.
void Finish(Canvas& c) {
  // Measures the mean brightness of the rows y0 to y1, both included, and then passes Mute the
  // smaller of two factors: the requested keep or whatever would bring the mean down to 78.
  auto calm = [&c](int y0, int y1, float keep, float desat) {
    float sum = 0;
    // The mean is taken from desaturated colours because the same desat is handed to Mute
    // afterwards.
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < c.w; ++x) sum += Luma(Desaturate(c.Get(x, y), desat));
    float mean = sum / static_cast<float>((y1 - y0 + 1) * c.w);
    // With keep 0.62 the cap takes over once the mean passes about 126: a mean of 200 gives 0.39
    // instead. The max guards the division when the rows are almost black.
    Mute(c, y0, y1, std::min(keep, 78.0f / std::max(mean, 1.0f)), desat, 3);
  };
  // The two text bands leave rows 41 to 80 at full colour, so a scene's main subject shows best
  // there.
  calm(4, 40, 0.62f, 0.15f);
  calm(81, 155, 0.50f, 0.20f);
  // Runs last so that it works on the dimmed colours. Dimming afterwards would produce new ones.
  Quantize(c);
}

}  // namespace

// The table is built on the first call and then shared, and being constant it is never resized.
// References and pointers into it therefore stay valid until the program shuts down. To add a
// picture, write its scene function and give it an entry here.
const std::vector<SongArt>& SongArts() {
  // Light accents for rims and text, dark ones for the banner's plate.
  static const std::vector<SongArt> arts = {
      {"lantern", PaperLanterns, 0xF0A050, 0x3A1838},
      {"copper", CopperRush, 0xF09A58, 0x2A1410},
      {"tidepool", Tidepool, 0x60E0F0, 0x0C3E5E},
      {"orchard", IronOrchard, 0xFF9050, 0x3A1820},
      {"ferry", NeonFerry, 0xFF60D0, 0x1A0C36},
      {"comet", SugarComet, 0xFF8AC8, 0x4A2A7A},
      {"velvet", VelvetStatic, 0xF05A80, 0x2A0418},
      {"cathedral", GlassCathedral, 0xF0C860, 0x1A2458},
      {"kite", KiteFestival, 0x7AD0FF, 0x1A4A8A},
      {"rust", RustEngine, 0xD87A40, 0x2A1A12},
      {"starling", Starling, 0xFFB880, 0x3A3A7A},
      {"moth", MothParade, 0xFFD890, 0x3A2A5A},
      {"aurora", AuroraShift, 0x70F0B8, 0x08183A},
      {"lighthouse", LastLighthouse, 0xFFE890, 0x1A2434},
  };
  return arts;
}

// Compares the folder name exactly, case included, and returns the first match, or null when no
// entry has that name. The pointer refers into the shared table, so callers must check it for null
// and must not delete it.
const SongArt* FindSongArt(const std::string& folder) {
  for (const SongArt& art : SongArts())
    if (art.folder == folder) return &art;
  return nullptr;
}

Canvas SongPicture(const SongArt& art) {
  // The scenes use fixed coordinates for this size, so it cannot be changed here alone. The dark
  // fill shows wherever a scene leaves a pixel unpainted.
  Canvas c(120, 160, Hex(0x101018));
  // The scene must come before Finish, which measures the painted rows to decide how far to dim
  // them. The picture is painted afresh on each call and nothing is cached here.
  art.paint(c);
  Finish(c);
  return c;
}

// Needs no table entry, and its result has the same size and the same Finish treatment as
// SongPicture's, so text stays as readable on it.
Canvas PlayerSongPicture() {
  Canvas c(120, 160, Hex(0x101018));
  PlayerSongScene(c);
  Finish(c);
  return c;
}

}  // namespace gen::art
