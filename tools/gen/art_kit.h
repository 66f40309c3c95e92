// art_kit.h: the small painting kit the picture generator is built on: float canvases,
// shapes, value noise, ordered dithering to a 12-bit colour grid, the two bitmap fonts and the
// painters of every sheet part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace gen::art {

// ---- colour -----------------------------------------------------------------------------

struct Rgb {
  float r = 0, g = 0, b = 0;
};

// 0xRRGGBB to a colour.
Rgb Hex(uint32_t v);
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb c, float k);
Rgb Add(Rgb a, Rgb b);
// Mixes towards the grey of the same brightness (0 keeps the colour, 1 is grey).
Rgb Desaturate(Rgb c, float amount);
float Luma(Rgb c);
// Picks along a list of evenly spaced colour stops, t in 0..1.
Rgb Ramp(const std::vector<Rgb>& stops, float t);

// The colour that stands for black on keyed sheets: pure black is the transparent key.
constexpr uint32_t kInk = 0x101018;

// ---- canvas -----------------------------------------------------------------------------

// A picture being painted in floating point. `on` marks the pixels a sprite owns; a keyed
// sheet leaves the others transparent.
struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  std::vector<uint8_t> on;

  Canvas() = default;
  Canvas(int width, int height, Rgb fill = {}, bool opaque = true);
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Rgb& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  Rgb Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  bool IsOn(int x, int y) const { return on[static_cast<size_t>(y) * w + x] != 0; }
  // Sets a pixel and marks it owned.
  void Put(int x, int y, Rgb c);
  // Mixes c over the pixel with coverage a (0..1); marks it owned.
  void Blend(int x, int y, Rgb c, float a);
  // Adds light.
  void Light(int x, int y, Rgb c, float k);
  // Removes ownership (a transparent pixel on a keyed sheet).
  void Clear(int x, int y);
};

// ---- noise and dithering ----------------------------------------------------------------

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
// A fixed pseudo-random value in 0..1 for a lattice point.
float Hash01(int x, int y, uint32_t seed);
// Smooth value noise in 0..1.
float Noise(float x, float y, uint32_t seed);
// Sum of octaves of Noise, normalised to 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves = 4);
// The 4x4 ordered-dither threshold of a pixel, in -0.5..0.5.
float Bayer(int x, int y);

// ---- shapes -----------------------------------------------------------------------------

struct Pt {
  float x, y;
};

// Vertical gradient over rows y0..y1 (inclusive) across the whole width.
void VGradient(Canvas& c, int y0, int y1, const std::vector<Rgb>& stops);
void FillRect(Canvas& c, int x, int y, int w, int h, Rgb col, float a = 1);
void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, Rgb col, float a = 1);
// Even-odd scanline fill sampled at pixel centres.
void FillPolygon(Canvas& c, const std::vector<Pt>& pts, Rgb col, float a = 1);
void DrawLine(Canvas& c, float x0, float y0, float x1, float y1, Rgb col, float a = 1);
// Additive light with a soft quadratic falloff to radius r.
void Glow(Canvas& c, float cx, float cy, float r, Rgb col, float k);
// Dims a rectangle (keep = remaining brightness) and pulls it towards grey, so that text
// written over it stays readable. `feather` rows at the top and bottom ease in.
void Mute(Canvas& c, int y0, int y1, float keep, float desat, int feather);

// ---- output -----------------------------------------------------------------------------

// Rounds every channel to a multiple of 17 (a 12-bit colour grid) with ordered dithering,
// which gives gradients the crisp banded look of pixel art.
void Quantize(Canvas& c, float strength = 1.0f);
// A sheet of width x height pixels, every one of them fill (0xAARRGGBB).
platform::Image BlankSheet(int width, int height, uint32_t fill);
// Writes the canvas into a sheet at (dx, dy). Keyed: pixels not owned stay untouched and pure
// black is nudged to kInk so that it does not turn transparent.
void Blit(platform::Image& sheet, const Canvas& c, int dx, int dy, bool keyed);
uint32_t Pack(Rgb c);

// ---- fonts ------------------------------------------------------------------------------

// A glyph body as a bit grid: rows top first, `w` columns used.
struct Glyph {
  int w = 0;
  std::vector<std::string> rows;  // '#' set, '.' clear
  bool Set(int x, int y) const {
    return y >= 0 && y < static_cast<int>(rows.size()) && x >= 0 &&
           x < static_cast<int>(rows[y].size()) && rows[y][x] == '#';
  }
};

// Body of a big-font glyph (code 32..127), 6 x 8 at most.
const Glyph& BigGlyph(int code);
// Body of a small-font glyph (code 32..127), 4 x 7 at most.
const Glyph& SmallGlyph(int code);
// The font sheet with both fonts and the menu cursor bar.
platform::Image FontSheet();
// The finished 8 x 9 big-font cell of a code (with outline), as the font sheet holds it.
Canvas BigCell(int code);

// Width in pixels of text set with the big font's bodies spaced `gap` apart.
int TextWidth(const std::string& text, int gap);
// Sets text in the big font with outlines onto a canvas at (x, y) (the top of the cell).
// Outlines go down first so that they never cover a neighbour's body. The body shades from
// `top` at its first row to `bottom` at its last.
void DrawText(Canvas& c, const std::string& text, int x, int y, int gap, Rgb top, Rgb bottom,
              Rgb outline);
// Sets text with the small font's bodies, one pixel apart, with a shadow below and right.
void DrawTinyText(Canvas& c, const std::string& text, int x, int y, Rgb col, Rgb shadow);
int TinyWidth(const std::string& text);

// ---- sheet parts ------------------------------------------------------------------------

// A song's art, keyed by its folder: the painter of its picture and its banner's colours.
struct SongArt {
  std::string folder;
  void (*paint)(Canvas&);
  uint32_t light, dark;  // 0xRRGGBB accents: rims and text, the banner's plate
};
// Every song's art, each folder once.
const std::vector<SongArt>& SongArts();
// The art of a folder, or nullptr when it has none.
const SongArt* FindSongArt(const std::string& folder);
// A song's picture, 120 x 160, finished and quantized.
Canvas SongPicture(const SongArt& art);
// The title sheet: title picture and wipe pattern.
platform::Image TitleSheet();
// The skin sheet: every part of the play screen.
platform::Image SkinSheet();
// The plain picture of a player's song without one of its own.
Canvas PlayerSongPicture();
// The select sheet: song pictures, banners and list arrows.
platform::Image SelectSheet();

}  // namespace gen::art
