// render_fixture.h: small stand-in sheets whose every sprite is filled with a colour that says
// what it is (a glyph's code, a banner's column, a wipe pattern row), so a test can read back
// which sprite landed on which pixel without depending on the generated art.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chart/chart.h"
#include "fixture.h"
#include "render/render.h"

namespace render_testing {

// A fixture colour is 0xFF, a tag byte (what kind of sprite), and a 16-bit value.
constexpr uint32_t Colour(uint32_t tag, uint32_t value) { return 0xFF000000u | tag << 16 | value; }
inline uint32_t TagOf(uint32_t px) { return px >> 24 == 0xFF ? (px >> 16) & 0xFF : 0; }
inline uint32_t ValueOf(uint32_t px) { return px & 0xFFFF; }

enum Tag : uint32_t {
  kBigGlyph = 0x01,    // value: character code
  kSmallGlyph = 0x02,  // value: character code
  kCursorBar = 0x03,
  kTitlePicture = 0x10,
  kWipe = 0x11,         // value: sheet row of the pattern (1..160)
  kSongPicture = 0x20,  // value: picture index
  kBanner = 0x21,       // value: picture index * 256 + banner column
  kAltBanner = 0x22,
  kLeftArrow = 0x23,
  kRightArrow = 0x24,
  kPlayBackground = 0x30,
  kNarrowBeam = 0x31,
  kWideBeam = 0x32,
  kNarrowNote = 0x33,
  kWideNote = 0x34,
  kGaugeLower = 0x35,  // also the first segment: it is the lower segment without its top pixel
  kGaugeUpper = 0x36,
  kJudgement = 0x37,  // value: cell
  kFlash = 0x38,      // value: frame
  kBarLine = 0x39,
  kBottomPanel = 0x3A,
};

inline render::Surface Blank(int w, int h) {
  render::Surface s;
  s.width = w;
  s.height = h;
  s.pixels.assign(static_cast<size_t>(w) * h, render::kBlack);
  return s;
}

// Fills rectangle (l, t)-(r, b) with colour(x - l, y - t).
template <class F>
void Paint(render::Surface& s, int l, int t, int r, int b, F colour) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      s.pixels[static_cast<size_t>(y) * s.width + x] = colour(x - l, y - t);
}
inline void Fill(render::Surface& s, int l, int t, int r, int b, uint32_t colour) {
  Paint(s, l, t, r, b, [colour](int, int) { return colour; });
}

inline render::Surface FontSheet() {
  render::Surface s = Blank(288, 54);
  for (int c = 32; c < 128; ++c) {
    int r = c / 32, k = c % 32;
    Fill(s, 9 * k + 1, 10 * r - 9, 9 * k + 9, 10 * r, Colour(kBigGlyph, c));
    Fill(s, 6 * k + 1, 8 * r + 23, 6 * k + 6, 8 * r + 30, Colour(kSmallGlyph, c));
  }
  Fill(s, 199, 31, 279, 40, Colour(kCursorBar, 0));
  return s;
}

inline render::Surface TitleSheet() {
  render::Surface s = Blank(242, 161);
  Fill(s, 1, 1, 121, 161, Colour(kTitlePicture, 0));
  Paint(s, 122, 1, 242, 161, [](int, int row) { return Colour(kWipe, row + 1); });
  return s;
}

inline render::Surface SelectSheet() {
  render::Surface s = Blank(968, 446);
  for (int p = 0; p < 16; ++p) {
    int c = p % 8, r = p / 8;
    Fill(s, 121 * c + 1, 223 * r + 1, 121 * c + 121, 223 * r + 161, Colour(kSongPicture, p));
    Paint(s, 81 * c + 1, 223 * r + 162, 81 * c + 81, 223 * r + 192,
          [p](int col, int) { return Colour(kBanner, p * 256 + col); });
    Paint(s, 81 * c + 1, 223 * r + 193, 81 * c + 81, 223 * r + 223,
          [p](int col, int) { return Colour(kAltBanner, p * 256 + col); });
  }
  Fill(s, 649, 162, 662, 173, Colour(kLeftArrow, 0));
  Fill(s, 663, 162, 676, 173, Colour(kRightArrow, 0));
  return s;
}

inline render::Surface SkinSheet() {
  render::Surface s = Blank(189, 163);
  Fill(s, 1, 1, 121, 161, Colour(kPlayBackground, 0));
  Fill(s, 9, 142, 47, 161, Colour(kBottomPanel, 0));  // part of the background picture
  Fill(s, 139, 1, 148, 140, Colour(kNarrowBeam, 0));
  Fill(s, 122, 1, 138, 140, Colour(kWideBeam, 0));
  Fill(s, 139, 141, 148, 143, Colour(kNarrowNote, 0));
  Fill(s, 122, 141, 138, 143, Colour(kWideNote, 0));
  Fill(s, 122, 144, 123, 152, Colour(kGaugeLower, 0));
  Fill(s, 124, 144, 125, 152, Colour(kGaugeUpper, 0));
  for (int j = 0; j < 7; ++j) Fill(s, 149, 9 * j + 1, 189, 9 * j + 9, Colour(kJudgement, j));
  for (int a = 0; a < 7; ++a) Fill(s, 149, 9 * a + 64, 157, 9 * a + 71, Colour(kFlash, a));
  Fill(s, 9, 162, 47, 163, Colour(kBarLine, 0));
  return s;
}

// Puts the four fixture sheets and a white BackBuffer in place.
inline void InstallSheets() {
  render::state.FontSurface = FontSheet();
  render::state.TitleSurface = TitleSheet();
  render::state.SelectSurface = SelectSheet();
  render::state.SkinSurface = SkinSheet();
  render::CreateBackBuffer();
}

// n catalogue rows; row i has chart id 2i, level 1 and texts that name the row.
inline std::vector<chart::SongInfo> Songs(int n) {
  std::vector<chart::SongInfo> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    chart::SongInfo& r = rows[static_cast<size_t>(i)];
    std::string id = std::to_string(i);
    r.ChartId = static_cast<int16_t>(2 * i);
    r.Title1 = "T1-" + id;
    r.Title2 = "T2-" + id;
    r.Artist1 = "A1-" + id;
    r.Artist2 = "A2-" + id;
    r.TempoText = "1" + id;
    r.Level = 1;
    r.HasAlt = -1;
    r.AltTitle1 = "X1-" + id;
    r.AltTitle2 = "X2-" + id;
    r.AltArtist1 = "Y1-" + id;
    r.AltArtist2 = "Y2-" + id;
    r.AltTempoText = "2" + id;
    r.AltLevel = 2;
  }
  return rows;
}

inline uint32_t Px(int x, int y) {
  return render::state.BackBuffer
      .pixels[static_cast<size_t>(y) * render::state.BackBuffer.width + x];
}
inline uint32_t TagAt(int x, int y) { return TagOf(Px(x, y)); }

// Glyphs of one font found on row y, left to right, as (x, character).
inline std::vector<std::pair<int, char>> GlyphsOnRow(int y, uint32_t tag = kBigGlyph) {
  std::vector<std::pair<int, char>> found;
  for (int x = 0; x < render::kScreenWidth; ++x) {
    if (TagAt(x, y) != tag) continue;
    found.emplace_back(x, static_cast<char>(ValueOf(Px(x, y))));
    x += 7;  // a glyph is 8 wide (the small one 5 plus its gap)
  }
  return found;
}

// The text on row y and the x of its first glyph ({-1, ""} when there is none). Only for
// texts whose glyphs stand 8 pixels apart.
inline std::pair<int, std::string> TextOnRow(int y, uint32_t tag = kBigGlyph) {
  auto glyphs = GlyphsOnRow(y, tag);
  if (glyphs.empty()) return {-1, ""};
  std::string text;
  for (auto& g : glyphs) text += g.second;
  return {glyphs.front().first, text};
}

// Number of BackBuffer pixels that are not white.
inline int MarkedPixels() {
  int n = 0;
  for (uint32_t px : render::state.BackBuffer.pixels) n += px != render::kWhite;
  return n;
}

// One frame of a screen routine as DrawMain composes it: cleared to white, then drawn.
inline void DrawFrame(void (*routine)()) {
  render::FillSurface(render::state.BackBuffer, render::kWhite);
  routine();
}

class RenderTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InstallSheets();
    chart::state.SongList = Songs(14);
  }
};

}  // namespace render_testing
