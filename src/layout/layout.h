// layout.h: where every sprite lies in the four picture sheets and where the screens put it.
// The generator paints each sprite at the rectangle named here and the screens copy it from
// the same rectangle, so a picture and the code that shows it cannot drift apart. Plain
// numbers only: the screens, the menus (their tap bands) and the generator's painters all read it.
#pragma once

#include <cstdint>

namespace layout {

constexpr int kScreenWidth = 120;
constexpr int kScreenHeight = 160;

// Rectangle: left, top, right, bottom; right and bottom exclusive.
struct Rect {
  int32_t left, top, right, bottom;
  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
};

// A rectangle of width x height with its top-left corner at (x, y).
constexpr Rect RectAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {x, y, x + width, y + height};
}

// ---- where the screens put things -------------------------------------------------------

namespace screen {

// The play field. Notes move 1 pixel per 2 ticks; a note on the current tick sits on the
// judgement row and the one below it.
constexpr int32_t kJudgementRow = 139;
constexpr int32_t kWideLaneX = 9;  // lane 3, the wide lane on the left
constexpr int32_t kWideLaneWidth = 16;
constexpr int32_t kLane1X = 26;  // the middle lane
constexpr int32_t kLane2X = 36;  // the right lane
constexpr int32_t kNarrowLaneWidth = 9;
constexpr int32_t kFieldLeft = 8;  // the field's frame, x 8..45
constexpr int32_t kFieldRight = 45;
constexpr int32_t kPanelTop = 141;         // the bottom panel covers rows 141..159 of the field
constexpr int32_t kBarLineX = kFieldLeft;  // a bar line is drawn one row below its ScreenY

// The judgement word and the hit flash of lane index 1..3 (lane kinds 11, 12, 13).
constexpr int32_t kJudgementX = 7, kJudgementY = 100;
constexpr int32_t kFlashX[4] = {0, 27, 37, 13};
constexpr int32_t kFlashY = 136;

// The counters (GREAT, GOOD, BAD, POOR, score): small-font numbers right-aligned to end at
// kCounterRight, each on its own row of the counter panel.
constexpr int32_t kCounterRows[5] = {24, 48, 72, 96, 120};
constexpr int32_t kCounterRight = 102;

// The gauge: segment k (1..33) at x 2k + 53; the first one row lower; the upper colour from
// segment kGaugeUpperFrom (gauge 80, the clear line).
constexpr int32_t GaugeSegmentX(int32_t k) { return 2 * k + 53; }
constexpr int32_t kGaugeY = 143;
constexpr int32_t kGaugeFirstY = 144;
constexpr int32_t kGaugeUpperFrom = 25;

// The title menu: the screen row of each item (START, HISCORE, QUIT) and the cursor bar's x.
constexpr int32_t kTitleItemY[3] = {121, 134, 147};
constexpr int32_t kTitleCursorX = 20;

// The song-list screens: banners 80 pixels wide, one catalogue row every 120 pixels of the
// strip, the chosen row's banner with its left edge at x 20 when the strip is at rest.
constexpr int32_t kBannerWidth = 80;
constexpr int32_t kRowScroll = 120;
constexpr int32_t kBannerRestX = 20;
// The clear stars over a banner: x offsets from its left edge (cleared, no miss, all GREAT)
// and their row below its top; the banners leave room for them there.
constexpr int32_t kStarDx[3] = {48, 60, 72};
constexpr int32_t kBannerStarRow = 22;
// Where a list screen puts its banner strip, arrows and clear stars.
struct StripLayout {
  int32_t bannerY;
  int32_t arrowY;
  int16_t starY;
};
constexpr StripLayout kSelectStrip{47, 56, 47 + kBannerStarRow};
constexpr StripLayout kViewerStrip{34, 43, 34 + kBannerStarRow};
constexpr int32_t kLeftArrowX = 3, kRightArrowX = 105;

}  // namespace screen

// ---- where the sprites lie in the sheets ------------------------------------------------

// Every sheet keeps a 1-pixel margin, so its first picture starts at (1, 1).
namespace sheet {

// Title sheet: the title picture, then the wipe pattern beside it.
constexpr int32_t kTitleSheetWidth = 242, kTitleSheetHeight = 161;
constexpr Rect TitlePicture() { return RectAt(1, 1, kScreenWidth, kScreenHeight); }
constexpr Rect WipePattern() { return RectAt(122, 1, kScreenWidth, kScreenHeight); }
// Rows top..bottom-1 of the wipe pattern (pattern rows count from 1 like the sheet rows).
constexpr Rect WipeRows(int32_t top, int32_t bottom) {
  return {WipePattern().left, top, WipePattern().right, bottom};
}

// Font sheet: characters 32..127 in rows of 32, the big font (8 x 9 cells, 9 apart across and
// 10 down, starting at row 1) and below it the small font (5 x 7 cells, 6 across and 8 down),
// and the title's menu cursor bar. Glyph row r is code / 32, column k is code % 32.
constexpr int32_t kFontSheetWidth = 288, kFontSheetHeight = 54;
constexpr Rect BigGlyph(int32_t r, int32_t k) { return RectAt(9 * k + 1, 10 * r - 9, 8, 9); }
constexpr Rect SmallGlyph(int32_t r, int32_t k) { return RectAt(6 * k + 1, 8 * r + 23, 5, 7); }
constexpr Rect MenuCursorBar() { return RectAt(199, 31, 80, 9); }

// Select sheet: song pictures lie 8 to a sheet row, 121 pixels across and 223 down; under
// each its two banners (normal, alternative), 81 across; the list arrows after the banners.
constexpr int32_t kSelectSheetWidth = 968, kSelectSheetHeight = 446;
constexpr int32_t kSongsPerRow = 8;
constexpr int32_t kBannerHeight = 30;
constexpr Rect SongPicture(int32_t p) {
  return RectAt(121 * (p % kSongsPerRow) + 1, 223 * (p / kSongsPerRow) + 1, kScreenWidth,
                kScreenHeight);
}
// Columns first..last-1 (0..80) of banner p, normal or alternative.
constexpr Rect BannerColumns(int32_t p, bool alternative, int32_t first, int32_t last) {
  int32_t left = 81 * (p % kSongsPerRow) + 1;
  int32_t top = 223 * (p / kSongsPerRow) + (alternative ? 193 : 162);
  return {left + first, top, left + last, top + kBannerHeight};
}
// The cell after the built-in songs' holds the plain picture of a player's song that brings
// none of its own, and its blank banners (normal, alternative), which the list writes the
// song's title on.
constexpr int32_t kPlayerSongPicture = 14;
constexpr Rect LeftArrow() { return RectAt(649, 162, 13, 11); }
constexpr Rect RightArrow() { return RectAt(663, 162, 13, 11); }

// Skin sheet: the play background, the beams and notes of both lane widths, the gauge
// segments, the judgement words, the hit flash frames and the bar line.
constexpr int32_t kSkinSheetWidth = 189, kSkinSheetHeight = 163;
constexpr Rect PlayBackground() { return RectAt(1, 1, kScreenWidth, kScreenHeight); }
constexpr int32_t kBeamHeight = 139;
constexpr Rect WideBeam() { return RectAt(122, 1, screen::kWideLaneWidth, kBeamHeight); }
constexpr Rect NarrowBeam() { return RectAt(139, 1, screen::kNarrowLaneWidth, kBeamHeight); }
constexpr Rect WideNote() { return RectAt(122, 141, screen::kWideLaneWidth, 2); }
constexpr Rect NarrowNote() { return RectAt(139, 141, screen::kNarrowLaneWidth, 2); }
// Gauge segments, one column each: the lower colour 8 rows high, the first segment the same
// column without its top pixel, the upper colour beside it.
constexpr int32_t kGaugeSegmentHeight = 8;
constexpr Rect GaugeLower() { return RectAt(122, 144, 1, kGaugeSegmentHeight); }
constexpr Rect GaugeFirst() { return RectAt(122, 145, 1, kGaugeSegmentHeight - 1); }
constexpr Rect GaugeUpper() { return RectAt(124, 144, 1, kGaugeSegmentHeight); }
// Judgement cell j (0..6: GREAT in four colours, GREAT, GOOD, BAD, POOR), 40 x 8, 9 apart.
constexpr int32_t kJudgementCells = 7;
constexpr Rect JudgementCell(int32_t j) { return RectAt(149, 9 * j + 1, 40, 8); }
// Hit flash frame a (0..6), 8 x 7, 9 apart below the judgement cells.
constexpr int32_t kFlashFrames = 7;
constexpr Rect HitFlash(int32_t a) { return RectAt(149, 9 * a + 64, 8, 7); }
// The bottom panel is the background's own rows under the field, copied over the notes that
// passed the judgement rows.
constexpr Rect BottomPanel() {
  return RectAt(PlayBackground().left + screen::kFieldLeft,
                PlayBackground().top + screen::kPanelTop,
                screen::kFieldRight - screen::kFieldLeft + 1, kScreenHeight - screen::kPanelTop);
}
// The bar line spans the field's frame; it lies under the background.
constexpr Rect BarLineSprite() {
  return RectAt(9, 162, screen::kFieldRight - screen::kFieldLeft + 1, 1);
}

}  // namespace sheet

}  // namespace layout
