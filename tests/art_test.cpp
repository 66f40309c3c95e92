// art_test.cpp: the generated picture sheets: sizes, both fonts, the keyed transparency, and
// that every sprite the screens pick by index is really there and different from its siblings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/common/formats.h"
#include "platform/platform.h"

namespace {

using platform::Image;

// Decodes each sheet once and answers later calls from the cache. Entries of a std::map stay in
// place when others are added, so a test can hold the returned reference while it loads more
// sheets.
const Image& Sheet(const std::string& name) {
  static std::map<std::string, Image> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Image image;
  std::vector<uint8_t> bytes;
  std::string path = std::string(KEST_BUILD_DIR) + "/image/" + name;
  EXPECT_TRUE(platform::ReadFile(path, bytes)) << path;
  EXPECT_TRUE(formats::DecodeBmp(bytes, image)) << path;
  return cache.emplace(name, image).first->second;
}

// The fields run left, top, right, bottom, so a brace list can be compared number by number with
// the sheet map's MakeRect arguments.
struct Rect {
  int l, t, r, b;  // right and bottom exclusive, as the sheet maps give them
};

// The pixels of a rectangle, colour only.
std::vector<uint32_t> Cut(const Image& image, Rect rc) {
  // Pixels go in row by row, so two cuts of equal size line up index by index, which Differing and
  // MeanDifference rely on. The mask drops the top byte because BltFast also ignores it when it
  // tests for the key colour.
  std::vector<uint32_t> out;
  for (int y = rc.t; y < rc.b; ++y)
    for (int x = rc.l; x < rc.r; ++x)
      out.push_back(image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFFu);
  return out;
}

// Counts the pixels a keyed copy would draw: zero is the key colour, and Cut has already cleared
// the top byte.
int Visible(const std::vector<uint32_t>& px) {
  int n = 0;
  for (uint32_t p : px) n += p != 0;
  return n;
}

// b must be at least as long as a. Cells of one font satisfy this: 8 by 9 pixels in the big font,
// 5 by 7 in the small.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The three weights add up to 1, so the result runs from 0 for black to 255 for white.
double Luma(uint32_t p) {
  return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
}
// px must not be empty, since the sum is divided by its size.
double MeanLuma(const std::vector<uint32_t>& px) {
  double sum = 0;
  for (uint32_t p : px) sum += Luma(p);
  return sum / static_cast<double>(px.size());
}
// Mean difference of brightness, pixel by pixel: how unlike two pictures look.
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // Differences are taken without sign, so a lighter patch cannot cancel a darker one.
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(Luma(a[i]) - Luma(b[i]));
  return sum / static_cast<double>(a.size());
}

// Every sprite of a family is present and no two of them are the same picture.
void ExpectPresentAndDistinct(const Image& sheet, const std::vector<Rect>& rects,
                              const std::string& what) {
  // Everything is cut first, then each pair is compared once: 28 banners make 378 comparisons.
  std::vector<std::vector<uint32_t>> cuts;
  for (const Rect& rc : rects) cuts.push_back(Cut(sheet, rc));
  for (size_t i = 0; i < cuts.size(); ++i) {
    EXPECT_GT(Visible(cuts[i]), 0) << what << " " << i << " is empty";
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(cuts[i], cuts[j]) << what << " " << i << " equals " << what << " " << j;
  }
}

// Code 32 gives r = 1, the top row of the sheet. 'A' (65) gives r = 2, k = 1 and the cell {10, 11,
// 18, 20}.
Rect BigGlyph(int c) {
  int r = c / 32, k = c % 32;
  return {9 * k + 1, 10 * r - 9, 9 * k + 9, 10 * r};
}
// The small font starts at row 31, just below the big font's last row. 'A' gives {7, 39, 12, 46}.
Rect SmallGlyph(int c) {
  int r = c / 32, k = c % 32;
  return {6 * k + 1, 8 * r + 23, 6 * k + 6, 8 * r + 30};
}
// The bar shares its rows with small glyphs but starts right of their last column, which ends at x
// = 192.
constexpr Rect kCursorBar{199, 31, 279, 40};
// Picture 9 is the second of the second row: {122, 224, 242, 384}.
Rect Picture(int p) {
  return {121 * (p % 8) + 1, 223 * (p / 8) + 1, 121 * (p % 8) + 121, 223 * (p / 8) + 161};
}
// Alternative banners lie 31 rows below the normal ones: 30 rows of picture and one of margin.
Rect Banner(int p, bool alt) {
  int top = 223 * (p / 8) + (alt ? 193 : 162);
  return {81 * (p % 8) + 1, top, 81 * (p % 8) + 81, top + 30};
}

// Each size is where the farthest sprites end. For select.bmp, column 7 ends at 121 * 7 + 121 =
// 968 and the second row's alternative banners at 223 + 193 + 30 = 446.
TEST(Art, SheetsHaveTheSizesOfTheSheetMaps) {
  struct Case {
    const char* file;
    int w, h;
  } cases[] = {{"title.bmp", 242, 161},
               {"font.bmp", 288, 54},
               {"select.bmp", 968, 446},
               {"skin.bmp", 189, 163}};
  for (const Case& c : cases) {
    const Image& image = Sheet(c.file);
    EXPECT_EQ(image.width, c.w) << c.file;
    EXPECT_EQ(image.height, c.h) << c.file;
  }
}

TEST(Art, EveryPrintableGlyphOfBothFontsIsPresentAndUnique) {
  const Image& font = Sheet("font.bmp");
  for (auto cell : {BigGlyph, SmallGlyph}) {
    std::vector<Rect> rects;
    for (int c = 33; c <= 126; ++c) rects.push_back(cell(c));
    ExpectPresentAndDistinct(font, rects, cell == BigGlyph ? "big glyph" : "small glyph");
    EXPECT_EQ(Visible(Cut(font, cell(' '))), 0) << "a blank must draw nothing";
  }
}

TEST(Art, LookAlikeCharactersDifferBySeveralPixels) {
  const Image& font = Sheet("font.bmp");
  const std::pair<char, char> pairs[] = {{'0', 'O'}, {'1', 'l'}, {'1', 'I'}, {'l', 'I'},
                                         {'5', 'S'}, {'8', 'B'}, {'0', 'D'}, {'2', 'Z'}};
  for (auto cell : {BigGlyph, SmallGlyph})
    for (auto [a, b] : pairs)
      EXPECT_GE(Differing(Cut(font, cell(a)), Cut(font, cell(b))), 4)
          << a << " and " << b << (cell == BigGlyph ? " (big)" : " (small)");
}

TEST(Art, FontSheetIsTransparentOutsideGlyphsAndTheOpaqueBarHasNoKeyColour) {
  const Image& font = Sheet("font.bmp");
  // One mark per sheet pixel, set to 1 where a glyph cell or the cursor bar covers it.
  std::vector<uint8_t> owned(static_cast<size_t>(font.width) * font.height, 0);
  auto own = [&](Rect rc) {
    for (int y = rc.t; y < rc.b; ++y)
      for (int x = rc.l; x < rc.r; ++x) owned[static_cast<size_t>(y) * font.width + x] = 1;
  };
  // Code 127 is included because DrawGlyphs draws it too, so its cell may hold pixels.
  for (int c = 32; c <= 127; ++c) {
    own(BigGlyph(c));
    own(SmallGlyph(c));
  }
  own(kCursorBar);
  int stray = 0;
  for (int y = 0; y < font.height; ++y)
    for (int x = 0; x < font.width; ++x)
      if (!owned[static_cast<size_t>(y) * font.width + x] &&
          (font.pixels[static_cast<size_t>(y) * font.width + x] & 0xFFFFFFu) != 0)
        ++stray;
  EXPECT_EQ(stray, 0) << "pixels outside every cell would never be drawn";
  std::vector<uint32_t> bar = Cut(font, kCursorBar);
  EXPECT_EQ(Visible(bar), static_cast<int>(bar.size())) << "the bar is copied without the key";
}

TEST(Art, SongPicturesAreOpaqueUnlikeEachOtherAndCalmWhereTextIsWritten) {
  const Image& select = Sheet("select.bmp");
  std::vector<std::vector<uint32_t>> pictures;
  for (int p = 0; p < 14; ++p) {
    pictures.push_back(Cut(select, Picture(p)));
    // A single black pixel among the 19200 fails this.
    EXPECT_EQ(Visible(pictures.back()), 120 * 160) << "picture " << p << " uses the key colour";
    // The rows of the list position, score and level, and of the title and artist lines.
    Rect r = Picture(p);
    for (Rect rows : {Rect{r.l, r.t + 4, r.r, r.t + 43}, Rect{r.l, r.t + 81, r.r, r.t + 156}})
      EXPECT_LT(MeanLuma(Cut(select, rows)), 100.0)
          << "picture " << p << " rows " << rows.t - r.t << ".." << rows.b - r.t - 1;
  }
  for (int i = 0; i < 14; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_GT(MeanDifference(pictures[static_cast<size_t>(i)], pictures[static_cast<size_t>(j)]),
                12.0)
          << "pictures " << i << " and " << j << " look alike";
}

TEST(Art, BannersAndArrowsArePresentAndDistinct) {
  const Image& select = Sheet("select.bmp");
  std::vector<Rect> banners;
  for (int p = 0; p < 14; ++p)
    for (bool alt : {false, true}) banners.push_back(Banner(p, alt));
  // Normal and alternative banners share one list, so a banner must also differ from its own
  // alternative.
  ExpectPresentAndDistinct(select, banners, "banner");
  ExpectPresentAndDistinct(select, {{649, 162, 662, 173}, {663, 162, 676, 173}}, "arrow");
}

TEST(Art, SkinSpritesArePresentAndDistinct) {
  const Image& skin = Sheet("skin.bmp");
  std::vector<Rect> judgements, flashes;
  for (int j = 0; j < 7; ++j) judgements.push_back({149, 9 * j + 1, 189, 9 * j + 9});
  // The flashes continue the judgement column: cell 6 ends at row 63 and flash 0 starts at row 64.
  for (int a = 0; a < 7; ++a) flashes.push_back({149, 9 * a + 64, 157, 9 * a + 71});
  ExpectPresentAndDistinct(skin, judgements, "judgement cell");
  ExpectPresentAndDistinct(skin, flashes, "hit flash");
  ExpectPresentAndDistinct(skin, {{122, 1, 138, 140}, {139, 1, 148, 140}}, "key beam");

  // Sprites copied without the key must not contain it either: black would show as black.
  struct Opaque {
    const char* name;
    Rect rc;
  } opaque[] = {
      {"play background", {1, 1, 121, 161}},         {"wide note", {122, 141, 138, 143}},
      {"narrow note", {139, 141, 148, 143}},         {"first gauge segment", {122, 145, 123, 152}},
      {"lower gauge segment", {122, 144, 123, 152}}, {"upper gauge segment", {124, 144, 125, 152}},
      {"bottom panel", {9, 142, 47, 161}},           {"bar line", {9, 162, 47, 163}}};
  for (const Opaque& o : opaque) {
    std::vector<uint32_t> px = Cut(skin, o.rc);
    EXPECT_EQ(Visible(px), static_cast<int>(px.size())) << o.name;
  }
  // Both segments are 1 by 8 pixels, so only their colours can make them unequal.
  EXPECT_NE(Cut(skin, {122, 144, 123, 152}), Cut(skin, {124, 144, 125, 152}))
      << "the gauge's upper part must look different from its lower part";
}

TEST(Art, TitleMenuRowsAreCalmAndTheWipeIsItsOwnPicture) {
  const Image& title = Sheet("title.bmp");
  // Screen rows 121..155, x 20..99 are sheet rows 122..156, x 21..100.
  std::vector<uint32_t> menu = Cut(title, {21, 122, 101, 157});
  EXPECT_LT(MeanLuma(menu), 60.0);
  // Both halves are 120 by 160, so the pixels pair up; column 121 between them is margin.
  EXPECT_GT(MeanDifference(Cut(title, {1, 1, 121, 161}), Cut(title, {122, 1, 242, 161})), 12.0);
}

}  // namespace
