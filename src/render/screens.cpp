// screens.cpp: the title screen, the song-select screen, the high-score viewer and the wipe.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "menus/menus.h"
#include "platform/common/formats.h"
#include "platform/platform.h"
#include "records/store.h"
#include "render/render.h"

namespace render {

namespace {

using namespace screen;

// One star for a clear, a second for no BAD and no POOR, a third for all GREAT.
struct ClearStar {
  int16_t lamp;
  int32_t dx;
};
constexpr ClearStar kClearStars[] = {{app::kLampCleared, kStarDx[0]},
                                     {app::kLampNoMiss, kStarDx[1]},
                                     {app::kLampAllGreat, kStarDx[2]}};

bool AltShown() { return menus::state.AltChosen; }

int32_t LastRow() { return static_cast<int32_t>(chart::state.SongList.size()) - 1; }

// The chosen row of the song list; a cursor outside the list is error 9.
const chart::SongInfo& ChosenRow() {
  return chart::state.SongList[base::CheckIndex(menus::state.MenuCursor, 0, LastRow())];
}

// Picture index of a catalogue row: the row its normal chart's id names; a player's song takes
// the cell of the plain picture and the blank banners.
int32_t PictureOf(const chart::SongInfo& row) {
  return row.PlayerSong ? sheet::kPlayerSongPicture : chart::RowOfChart(row.ChartId);
}

// Fills a rectangle of BackBuffer with one colour.
void FillBack(const Rect& r, uint32_t colour) {
  Surface& b = state.BackBuffer;
  for (int32_t y = std::max(0, r.top); y < std::min(b.height, r.bottom); ++y)
    for (int32_t x = std::max(0, r.left); x < std::min(b.width, r.right); ++x)
      b.pixels[static_cast<size_t>(y) * b.width + x] = colour;
}

// Copies src of from to (x, y) of to, keyed or opaque, pixel by pixel within both surfaces.
void CopyInto(Surface& to, int32_t x, int32_t y, const Surface& from, const Rect& src, bool keyed) {
  for (int32_t row = src.top; row < src.bottom; ++row)
    for (int32_t col = src.left; col < src.right; ++col) {
      const int32_t tx = x + col - src.left, ty = y + row - src.top;
      if (col < 0 || row < 0 || col >= from.width || row >= from.height || tx < 0 || ty < 0 ||
          tx >= to.width || ty >= to.height)
        continue;
      const uint32_t p = from.pixels[static_cast<size_t>(row) * from.width + col];
      if (!keyed || (p & 0x00FFFFFFu) != 0) to.pixels[static_cast<size_t>(ty) * to.width + tx] = p;
    }
}

// A player's banner: the blank banner with the title's two lines written on it in the small
// font, each centred (closer set when a line would not fit).
Surface PlayerBanner(const chart::SongInfo& row, bool alt) {
  Surface banner;
  banner.width = kBannerWidth;
  banner.height = sheet::kBannerHeight;
  banner.pixels.assign(static_cast<size_t>(banner.width) * banner.height, 0);
  CopyInto(banner, 0, 0, state.SelectSurface,
           sheet::BannerColumns(sheet::kPlayerSongPicture, alt, 0, kBannerWidth), true);
  const std::string* lines[2] = {alt ? &row.AltTitle1 : &row.Title1,
                                 alt ? &row.AltTitle2 : &row.Title2};
  for (int i = 0; i < 2; ++i) {
    // Leading blanks indent a second line on the select screen; on a banner it is centred.
    std::string line = *lines[i];
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                   : line.find_first_not_of(' '));
    const int32_t n = static_cast<int32_t>(line.size());
    const int32_t advance = n * 6 - 1 <= kBannerWidth - 4 ? 6 : 5;
    const int32_t x0 = (kBannerWidth - (n * advance - 1)) / 2;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t c = static_cast<unsigned char>(line[static_cast<size_t>(k)]);
      if (c < 32 || c > 127) continue;
      CopyInto(banner, x0 + k * advance, 4 + 9 * i, state.FontSurface,
               sheet::SmallGlyph(c / 32, c % 32), true);
    }
  }
  return banner;
}

// The picture of a player's song: its own file, read the first time it is shown; empty when
// it has none or it cannot be read as a 120 x 160 picture (the plain picture shows instead).
const Surface& PlayerPictureOf(const chart::SongInfo& row) {
  if (state.PlayerPictureFile != row.Picture) {
    state.PlayerPictureFile = row.Picture;
    state.PlayerPicture = Surface{};
    std::vector<uint8_t> bytes;
    platform::Image image;
    if (!row.Picture.empty() && platform::ReadFile(row.Picture, bytes) &&
        formats::DecodePicture(bytes, image) && image.width == kScreenWidth &&
        image.height == kScreenHeight)
      state.PlayerPicture = Surface{image.width, image.height, std::move(image.pixels)};
  }
  return state.PlayerPicture;
}

std::string TwoDigits(int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(n));
  return text;
}

// "01/14": the chosen row and the number of rows.
std::string ListPosition() {
  return TwoDigits(static_cast<int64_t>(menus::state.MenuCursor) + 1) + "/" +
         TwoDigits(static_cast<int64_t>(chart::state.SongList.size()));
}

// Long text lines start at the left edge so that 15 characters fit.
int16_t LineX(const std::string& line) { return line.size() >= 15 ? 0 : 4; }

void DrawSongPicture(const chart::SongInfo& row) {
  if (row.PlayerSong) {
    const Surface& own = PlayerPictureOf(row);
    if (!own.pixels.empty()) {
      BltFast(0, 0, own, RectAt(0, 0, kScreenWidth, kScreenHeight), false);
      return;
    }
  }
  BltFast(0, 0, state.SelectSurface, sheet::SongPicture(PictureOf(row)), false);
}

void DrawArrows(int32_t y) {
  if (menus::state.MenuCursor != 0)
    BltFast(kLeftArrowX, y, state.SelectSurface, sheet::LeftArrow(), true);
  if (menus::state.MenuCursor != LastRow())
    BltFast(kRightArrowX, y, state.SelectSurface, sheet::RightArrow(), true);
}

// Draws columns first..last-1 of a banner (at left of the source surface) with its left edge at
// x = e, cut by hand to the screen: the sprite copy drops anything that crosses the edge, and
// the strip must slide in and out smoothly.
void DrawBannerFrom(const Surface& from, const Rect& whole, int32_t e, int32_t y) {
  constexpr int32_t kWidth = kBannerWidth;
  if (e < -kWidth || e > kScreenWidth) return;
  auto columns = [&whole](int32_t first, int32_t last) {
    return Rect{whole.left + first, whole.top, whole.left + last, whole.bottom};
  };
  if (e < 0) {
    BltFast(0, y, from, columns(-e, kWidth), true);
  } else if (e <= kScreenWidth - kWidth) {
    BltFast(e, y, from, columns(0, kWidth), true);
  } else {
    BltFast(e, y, from, columns(0, kScreenWidth - e), true);
  }
}

void DrawBanner(const chart::SongInfo& row, int32_t e, int32_t y) {
  if (e < -kBannerWidth || e > kScreenWidth) return;
  const bool alt = AltShown();
  if (row.PlayerSong) {
    const Surface banner = PlayerBanner(row, alt);
    DrawBannerFrom(banner, RectAt(0, 0, kBannerWidth, sheet::kBannerHeight), e, y);
  } else {
    DrawBannerFrom(state.SelectSurface, sheet::BannerColumns(PictureOf(row), alt, 0, kBannerWidth),
                   e, y);
  }
}

// The banner strip: every row's banner where the strip's position puts it, with its clear stars.
// The built-in rows are all walked; of a player's songs, which may be thousands, only the rows
// near the strip's position, since a banner or a star further off lies wholly outside the screen.
void DrawBannerStrip(const StripLayout& layout) {
  bool alt = AltShown();
  const double scroll = static_cast<double>(menus::state.ScrollPos);
  auto drawRow = [&](int32_t i) {
    int32_t e = base::ToInt32(static_cast<double>(kRowScroll) * i + kBannerRestX - scroll);
    DrawBanner(chart::state.SongList[static_cast<size_t>(i)], e, layout.bannerY);
    // Stars go out for every row; those off screen are dropped by the sprite copy.
    int16_t lamp = app::RecordOf(chart::ChartIdOf(i, alt)).ClearLamp;
    for (const ClearStar& star : kClearStars) {
      if (lamp >= star.lamp) DrawString("*", base::ToInt16(int64_t{e} + star.dx), layout.starY);
    }
  };
  int32_t builtIn = 0;
  while (builtIn <= LastRow() && !chart::state.SongList[static_cast<size_t>(builtIn)].PlayerSong)
    drawRow(builtIn++);
  const int32_t first = static_cast<int32_t>(
      std::max<double>(builtIn, std::floor((scroll - kBannerRestX - kScreenWidth) / kRowScroll)));
  const int32_t last = static_cast<int32_t>(std::min<double>(
      LastRow(), std::ceil((scroll - kBannerRestX + 2 * kScreenWidth) / kRowScroll)));
  for (int32_t i = first; i <= last; ++i) drawRow(i);
}

void DrawLevel(int16_t level) {
  if (level == 7) {  // level 7 is shown as unknown
    for (int16_t x : {38, 50, 62, 74}) DrawString("?", x, 34);
    return;
  }
  // Stars 12 pixels apart, the group centred on x 60.
  for (int32_t k = 0; k < level; ++k) {
    DrawString("*", base::ToInt16(62 - 6 * int64_t{level} + 12 * int64_t{k}), 34);
  }
}

}  // namespace

// The title screen: picture, the cursor bar where it has glided to, the three labels.
void DrawTitle() {
  base::Trap("DrawTitle", [] {
    BltFast(0, 0, state.TitleSurface, sheet::TitlePicture(), false);
    BltFast(kTitleCursorX, base::ToInt32(static_cast<double>(menus::state.TitleCursorY)),
            state.FontSurface, sheet::MenuCursorBar(), false);
    for (const menus::TitleItem& item : menus::kTitleItems)
      DrawString(item.label, base::ToInt16(item.x), item.y);
  });
}

// The song-select screen: picture, banner strip, stars, position, best score, level,
// title and artist lines and tempo of the chosen row.
void DrawSelect() {
  base::Trap("DrawSelect", [] {
    const chart::SongInfo& row = ChosenRow();
    bool alt = AltShown();
    DrawSongPicture(row);
    DrawArrows(kSelectStrip.arrowY);
    DrawBannerStrip(kSelectStrip);
    DrawString(ListPosition(), 40, 4);
    int32_t best = app::RecordOf(row.ChartId + (alt ? 1 : 0)).BestScore;
    if (best != 0) DrawString("HiScore:" + std::to_string(best), 4, 21);
    DrawString("-TITLE---------", 4, 81);
    DrawString("-Artist--------", 4, 114);
    DrawLevel(alt ? row.AltLevel : row.Level);
    const std::string& title1 = alt ? row.AltTitle1 : row.Title1;
    const std::string& title2 = alt ? row.AltTitle2 : row.Title2;
    const std::string& artist1 = alt ? row.AltArtist1 : row.Artist1;
    const std::string& artist2 = alt ? row.AltArtist2 : row.Artist2;
    DrawString(title1, LineX(title1), 91);
    DrawString(title2, LineX(title2), 101);
    DrawString(artist1, LineX(artist1), 124);
    DrawString(artist2, LineX(artist2), 134);
    DrawString("BPM:" + (alt ? row.AltTempoText : row.TempoText), 4, 147);
    // A player's song that could not be loaded: why, over the title lines, until the player
    // moves on.
    if (const std::string& message = chart::state.LoadMessage; !message.empty()) {
      FillBack(RectAt(0, 82, kScreenWidth, 30), kBlack);
      DrawString("CANNOT PLAY:", 12, 86);
      DrawString(
          message,
          base::ToInt16(
              (kScreenWidth - 8 * static_cast<int64_t>(std::min<size_t>(message.size(), 15))) / 2),
          99);
    }
  });
}

// The high-score viewer: the select screen's strip a little higher, and the best play of the
// chosen chart (zeros for a chart never played).
void DrawHiScore() {
  base::Trap("DrawHiScore", [] {
    const chart::SongInfo& row = ChosenRow();
    bool alt = AltShown();
    DrawSongPicture(row);
    DrawString("HISCORE VIEWER", 4, 4);
    DrawArrows(kViewerStrip.arrowY);
    DrawBannerStrip(kViewerStrip);
    DrawString(ListPosition(), 40, 17);
    const std::string& title1 = alt ? row.AltTitle1 : row.Title1;
    const std::string& title2 = alt ? row.AltTitle2 : row.Title2;
    DrawString(title1, LineX(title1), 70);
    DrawString(title2, LineX(title2), 80);
    const app::ScoreRecord& best = app::RecordOf(chart::ChartIdOf(menus::state.MenuCursor, alt));
    DrawString("SCORE: " + std::to_string(best.BestScore), 4, 95);
    DrawString("GREAT: " + std::to_string(best.BestGreat), 4, 108);
    DrawString("GOOD : " + std::to_string(best.BestGood), 4, 121);
    DrawString("BAD  : " + std::to_string(best.BestBad), 4, 134);
    DrawString("POOR : " + std::to_string(best.BestPoor), 4, 147);
  });
}

// The screen-change wipe: eight 20-row bands of a fixed pattern close downward over frames
// 1..20 and open again, from the top edge of each band, over frames 21..39.
void DrawChange() {
  base::Trap("DrawChange", [] {
    int32_t counter = flow::state.FrameCounter;
    int32_t f = counter % 20;
    for (int32_t i = 0; i < 8; ++i) {
      int32_t band = 20 * i;
      if (counter < 20) {
        BltFast(0, band, state.TitleSurface, sheet::WipeRows(band + 1, band + 1 + f), false);
      } else {
        BltFast(0, band + f, state.TitleSurface, sheet::WipeRows(band + 1 + f, band + 21), false);
      }
    }
  });
}

}  // namespace render
