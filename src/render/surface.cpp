// surface.cpp: our own pixel surfaces, the sheet loading, sprite copies and the font text.
#include <algorithm>

#include "platform/platform.h"
#include "render/render.h"

namespace render {

State state;

void CreateBackBuffer() {
  state.BackBuffer.width = kScreenWidth;
  state.BackBuffer.height = kScreenHeight;
  state.BackBuffer.pixels.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, kWhite);
}

namespace {
Surface FromImage(platform::Image&& image) {
  Surface s;
  s.width = image.width;
  s.height = image.height;
  s.pixels = std::move(image.pixels);
  return s;
}
}  // namespace

void LoadSheets(const std::string& appDir) {
  state.TitleSurface = FromImage(platform::LoadBitmap(appDir + "image/title.bmp"));
  state.FontSurface = FromImage(platform::LoadBitmap(appDir + "image/font.bmp"));
  state.SelectSurface = FromImage(platform::LoadBitmap(appDir + "image/select.bmp"));
  state.SkinSurface = FromImage(platform::LoadBitmap(appDir + "image/skin.bmp"));
}

void ReleaseSurfaces() {
  state.SkinSurface = Surface{};
  state.SelectSurface = Surface{};
  state.FontSurface = Surface{};
  state.TitleSurface = Surface{};
  state.BackBuffer = Surface{};
}

namespace {
bool HoldsPixels(const Surface& s) {
  return s.width >= 0 && s.height >= 0 &&
         s.pixels.size() >= static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
}

// Draws each character of text as one keyed glyph copy, 8 pixels apart; glyphOf gives the
// glyph rectangle of a code. Codes outside 32..127 have no cell and are skipped.
template <class GlyphRect>
void DrawGlyphs(const std::string& text, int16_t x, int16_t y, GlyphRect glyphOf) {
  for (size_t i = 0; i < text.size(); ++i) {
    int64_t left = x + 8 * static_cast<int64_t>(i);
    if (left >= state.BackBuffer.width) break;  // this glyph and every later one would be dropped
    int32_t c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 127) continue;
    BltFast(static_cast<int32_t>(left), y, state.FontSurface, glyphOf(c / 32, c % 32), true);
  }
}
}  // namespace

void FillSurface(Surface& surface, uint32_t colour) {
  std::fill(surface.pixels.begin(), surface.pixels.end(), colour);
}

void BltFast(int32_t x, int32_t y, const Surface& sheet, const Rect& src, bool keyed) {
  int64_t w = static_cast<int64_t>(src.right) - src.left;
  int64_t h = static_cast<int64_t>(src.bottom) - src.top;
  if (w <= 0 || h <= 0) return;
  // A copy that crosses the edge draws nothing: the screens clip by hand where they need to.
  if (x < 0 || y < 0 || x + w > state.BackBuffer.width || y + h > state.BackBuffer.height) return;
  // A source outside the sheet (a replaced, smaller picture) also draws nothing.
  if (src.left < 0 || src.top < 0 || src.right > sheet.width || src.bottom > sheet.height) return;
  // Surfaces whose pixel store is shorter than their size claims (released or half-made) are
  // never read or written past their end.
  if (!HoldsPixels(sheet) || !HoldsPixels(state.BackBuffer)) return;
  for (int64_t row = 0; row < h; ++row) {
    const uint32_t* from =
        &sheet.pixels[static_cast<size_t>(src.top + row) * sheet.width + src.left];
    uint32_t* to =
        &state.BackBuffer.pixels[static_cast<size_t>(y + row) * state.BackBuffer.width + x];
    if (keyed) {
      for (int64_t col = 0; col < w; ++col)
        if ((from[col] & 0x00FFFFFFu) != 0) to[col] = from[col];
    } else {
      std::copy(from, from + w, to);
    }
  }
}

void DrawString(const std::string& text, int16_t x, int16_t y) {
  DrawGlyphs(text, x, y, sheet::BigGlyph);
}

void DrawSmallString(const std::string& text, int16_t x, int16_t y) {
  DrawGlyphs(text, x, y, sheet::SmallGlyph);
}

}  // namespace render
