// art_select.cpp: the select sheet: the fourteen song pictures, a normal and an alternative
// banner per song, and the two list arrows.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "art_kit.h"
#include "chart/chart.h"
#include "layout/layout.h"

namespace gen::art {

namespace {

// Positions of the clear stars the screens draw over a banner (x and row of the glyph cell).
constexpr const int32_t (&kStarX)[3] = layout::screen::kStarDx;
constexpr int kStarRow = layout::screen::kBannerStarRow;

// Splits a title into at most two lines that fit the banner, breaking at the space that
// balances the two halves best.
std::vector<std::string> WrapTitle(const std::string& title, int maxWidth) {
  if (TextWidth(title, 1) <= maxWidth) return {title};
  size_t best = std::string::npos;
  int bestWidth = 1 << 30;
  for (size_t i = 0; i < title.size(); ++i) {
    if (title[i] != ' ') continue;
    int w = std::max(TextWidth(title.substr(0, i), 1), TextWidth(title.substr(i + 1), 1));
    if (w < bestWidth) {
      bestWidth = w;
      best = i;
    }
  }
  if (best == std::string::npos) return {title};
  return {title.substr(0, best), title.substr(best + 1)};
}

Canvas Banner(const SongArt& art, const std::string& title, bool alt, const Canvas& picture) {
  Canvas c(layout::screen::kBannerWidth, layout::sheet::kBannerHeight);
  Rgb light = Hex(art.light), dark = Hex(art.dark);
  if (alt) {
    light = Hex(0xFFB040);
    dark = Hex(0x5A0A14);
  }
  // Plate: a dimmed crop of the song's own picture under a wash of its dark accent.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      Rgb under = picture.Get(20 + x, 44 + y);
      float t = static_cast<float>(y) / 29.0f;
      Rgb wash = Mix(Scale(dark, 1.3f), Scale(dark, 0.6f), t);
      Rgb p2 = Mix(Scale(under, 0.55f), wash, alt ? 0.72f : 0.58f);
      if (alt && ((x + y) / 3) % 4 == 0) p2 = Mix(p2, Hex(0xFF4020), 0.18f);  // hazard stripes
      c.Put(x, y, p2);
    }
  // Star tray along the bottom with three empty sockets for the clear stars.
  for (int y = 21; y < 29; ++y)
    for (int x = 2; x < 78; ++x) c.At(x, y) = Scale(c.At(x, y), 0.55f);
  for (int x = 2; x < 78; ++x) c.Put(x, 20, Mix(light, dark, 0.55f));
  const Glyph& star = BigGlyph('*');
  for (int sx : kStarX)
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 6; ++gx)
        if (star.Set(gx, gy)) c.Put(sx + 1 + gx, kStarRow + 1 + gy, Mix(dark, light, 0.28f));
  // Rim: a light line with darker corners, rounded by leaving the corner pixels transparent.
  for (int x = 0; x < 80; ++x) {
    c.Put(x, 0, light);
    c.Put(x, 29, Scale(light, 0.55f));
  }
  for (int y = 0; y < 30; ++y) {
    c.Put(0, y, Mix(light, dark, static_cast<float>(y) / 40.0f));
    c.Put(79, y, Mix(light, dark, static_cast<float>(y) / 40.0f));
  }
  for (int x = 1; x < 79; ++x) c.Put(x, 1, Mix(c.At(x, 1), Hex(0xFFFFFF), 0.15f));
  for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 29}, {79, 29}}) c.Clear(x, y);

  // Title in the big font's letters, centred, on one or two lines.
  std::vector<std::string> lines = WrapTitle(title, 74);
  Rgb top = Hex(0xFFFFFF), bottom = Mix(light, Hex(0xFFFFFF), 0.35f);
  if (alt) bottom = Hex(0xFFD040);
  int y0 = lines.size() == 1 ? 6 : 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    int w = TextWidth(lines[i], 1);
    DrawText(c, lines[i], (80 - w) / 2, y0 + 9 * static_cast<int>(i), 1, top, bottom, Hex(kInk));
  }
  // Chart tag in the tray's free left part.
  if (alt) {
    FillRect(c, 3, 21, 19, 8, Hex(0xE02418));
    FillRect(c, 3, 21, 19, 1, Hex(0xFFB080));
    DrawText(c, "EX", 4, 20, 1, Hex(0xFFFFA0), Hex(0xFFB020), Hex(0x3A0808));
    for (int k = 0; k < 3; ++k) {
      int fx = 27 + k * 5;
      FillPolygon(c, {{static_cast<float>(fx), 28.5f}, {fx + 1.5f, 22.0f}, {fx + 3.0f, 28.5f}},
                  Hex(0xFF7020));
      FillPolygon(c, {{fx + 0.8f, 28.5f}, {fx + 1.5f, 25.0f}, {fx + 2.2f, 28.5f}}, Hex(0xFFE060));
    }
  } else {
    DrawTinyText(c, "NORMAL", 4, 22, Mix(light, Hex(0xFFFFFF), 0.3f), Hex(kInk));
  }
  return c;
}

// A list arrow: a bold gold chevron with an outline, pointing left or right.
Canvas Arrow(bool right) {
  Canvas c(layout::sheet::LeftArrow().Width(), layout::sheet::LeftArrow().Height(), {}, false);
  // A solid triangle, its tip at the pointing side, inside the outline's one-pixel margin.
  auto body = [right](int x, int y) {
    int u = right ? x : 12 - x;
    int dy = std::abs(y - 5);
    return u >= 2 && u <= 10 && dy * 2 <= 10 - u && dy <= 4;
  };
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) {
      if (!body(x, y)) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) c.Put(x + dx, y + dy, Hex(kInk));
    }
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x)
      if (body(x, y))
        c.Put(
            x, y,
            Ramp({Hex(0xFFF8D0), Hex(0xFFD040), Hex(0xE07818)}, static_cast<float>(y - 1) / 8.0f));
  return c;
}

}  // namespace

platform::Image SelectSheet() {
  platform::Image sheet =
      BlankSheet(layout::sheet::kSelectSheetWidth, layout::sheet::kSelectSheetHeight, 0xFF000000u);
  // Each catalogue row's picture and banners in its cell, the row's place in the list.
  std::vector<chart::SongInfo> songs = chart::BuiltInSongs();
  for (int p = 0; p < static_cast<int>(songs.size()); ++p) {
    const SongArt* art = FindSongArt(songs[p].Folder);
    if (!art) throw std::runtime_error("no art for the song in " + songs[p].Folder);
    Canvas picture = SongPicture(*art);
    layout::Rect at = layout::sheet::SongPicture(p);
    Blit(sheet, picture, at.left, at.top, true);
    for (bool alt : {false, true}) {
      Canvas banner = Banner(*art, songs[p].Title1, alt, picture);
      Quantize(banner, 0.5f);
      at = layout::sheet::BannerColumns(p, alt, 0, layout::screen::kBannerWidth);
      Blit(sheet, banner, at.left, at.top, true);
    }
  }
  // After them the plain picture and the blank banners of a player's songs, whose titles the
  // song list writes on the banner itself.
  const Canvas picture = PlayerSongPicture();
  const SongArt plain{"", nullptr, 0xFFD040, 0x1A1446};
  const int32_t p = layout::sheet::kPlayerSongPicture;
  layout::Rect at = layout::sheet::SongPicture(p);
  Blit(sheet, picture, at.left, at.top, true);
  for (bool alt : {false, true}) {
    Canvas banner = Banner(plain, "", alt, picture);
    Quantize(banner, 0.5f);
    at = layout::sheet::BannerColumns(p, alt, 0, layout::screen::kBannerWidth);
    Blit(sheet, banner, at.left, at.top, true);
  }
  Blit(sheet, Arrow(false), layout::sheet::LeftArrow().left, layout::sheet::LeftArrow().top, true);
  Blit(sheet, Arrow(true), layout::sheet::RightArrow().left, layout::sheet::RightArrow().top, true);
  return sheet;
}

}  // namespace gen::art
