// render_test.cpp: sprite copies, the two bitmap fonts, and how DrawMain picks the screen and
// lays the wipe over it.
#include "menus/menus.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include "flow/flow.h"
#include "input/input.h"
#include "play/play.h"
#include "render_fixture.h"

namespace {

using namespace render_testing;
using Glyphs = std::vector<std::pair<int, char>>;

// The glyphs of text set 8 pixels apart from x.
Glyphs Spaced(int x, const std::string& text) {
  Glyphs g;
  for (char c : text) g.emplace_back(x, c), x += 8;
  return g;
}

TEST_F(RenderTest, BigFontPlacesOneGlyphEveryEightPixels) {
  struct Case {
    const char* name;
    std::string text;
    int16_t x, y;
    Glyphs drawn;  // on row y
    int pixels;    // every marked pixel of the frame
  } cases[] = {
      {"five glyphs", "START", 40, 121, Spaced(40, "START"), 5 * 72},
      {"16th glyph dropped", "ABCDEFGHIJKLMNOP", 0, 0, Spaced(0, "ABCDEFGHIJKLMNO"), 15 * 72},
      {"negative x drops the first glyph whole", "AB", -4, 10, {{4, 'B'}}, 72},
      {"negative y drops everything", "AB", 10, -1, {}, 0},
      {"glyph ending on the last row", "A", 0, 151, {{0, 'A'}}, 72},
      {"glyph crossing the last row", "A", 0, 152, {}, 0},
      {"empty text", "", 0, 0, {}, 0},
      {"codes outside 32..127 skipped",
       std::string("A\x01\x1F\x80\xFF") + "B\x7F",
       0,
       20,
       {{0, 'A'}, {40, 'B'}, {48, '\x7F'}},
       3 * 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render::FillSurface(render::state.BackBuffer, render::kWhite);
    render::DrawString(c.text, c.x, c.y);
    EXPECT_EQ(MarkedPixels(), c.pixels);
    if (c.y >= 0 && c.y < render::kScreenHeight) {
      EXPECT_EQ(GlyphsOnRow(c.y), c.drawn);
    }
  }
  // "START" ends on column 79; the 15th glyph of a long text ends on column 119.
  render::FillSurface(render::state.BackBuffer, render::kWhite);
  render::DrawString("START", 40, 121);
  EXPECT_EQ(Px(79, 129), Colour(kBigGlyph, 'T'));
  EXPECT_EQ(Px(80, 121), render::kWhite);
  EXPECT_EQ(Px(40, 130), render::kWhite);
  render::FillSurface(render::state.BackBuffer, render::kWhite);
  render::DrawString("ABCDEFGHIJKLMNOP", 0, 0);
  EXPECT_EQ(Px(119, 0), Colour(kBigGlyph, 'O'));
}

TEST_F(RenderTest, SmallFontGlyphsAreFiveWideAndEightApart) {
  render::DrawSmallString("305", 78, 48);
  EXPECT_EQ(GlyphsOnRow(48, kSmallGlyph), (Glyphs{{78, '3'}, {86, '0'}, {94, '5'}}));
  EXPECT_EQ(Px(82, 54), Colour(kSmallGlyph, '3'));  // last pixel of a 5 x 7 glyph
  EXPECT_EQ(Px(83, 48), render::kWhite);            // the 3-column gap
  EXPECT_EQ(Px(78, 55), render::kWhite);
  EXPECT_EQ(MarkedPixels(), 3 * 35);
}

TEST_F(RenderTest, SpriteCopyDrawsWhollyInsideOrNothing) {
  // A 4 x 4 sheet: a red frame around a black middle.
  const uint32_t red = 0xFFFF0000u;
  render::Surface sheet = Blank(4, 4);
  Fill(sheet, 0, 0, 4, 4, red);
  Fill(sheet, 1, 1, 3, 3, render::kBlack);
  render::Surface shortStore = sheet;
  shortStore.pixels.resize(8);  // claims 4 x 4, holds two rows

  struct Case {
    const char* name;
    const render::Surface* sheet;
    render::Rect src;
    int32_t x, y;
    bool keyed;
    int pixels;
  } cases[] = {
      {"opaque copy", &sheet, {0, 0, 4, 4}, 10, 10, false, 16},
      {"keyed copy leaves black out", &sheet, {0, 0, 4, 4}, 10, 10, true, 12},
      {"touching the right and bottom edges", &sheet, {0, 0, 4, 4}, 116, 156, false, 16},
      {"crossing the right edge", &sheet, {0, 0, 4, 4}, 117, 10, false, 0},
      {"crossing the bottom edge", &sheet, {0, 0, 4, 4}, 10, 157, false, 0},
      {"negative x", &sheet, {0, 0, 4, 4}, -1, 10, false, 0},
      {"negative y", &sheet, {0, 0, 4, 4}, 10, -1, false, 0},
      {"zero height", &sheet, {0, 2, 4, 2}, 10, 10, false, 0},
      {"zero width", &sheet, {2, 0, 2, 4}, 10, 10, false, 0},
      {"upside-down rectangle", &sheet, {0, 3, 4, 1}, 10, 10, false, 0},
      {"source past the sheet's right side", &sheet, {2, 0, 6, 4}, 10, 10, false, 0},
      {"source past the sheet's bottom", &sheet, {0, 1, 4, 5}, 10, 10, false, 0},
      {"source left of the sheet", &sheet, {-1, 0, 3, 4}, 10, 10, false, 0},
      {"sheet with a short pixel store", &shortStore, {0, 0, 4, 4}, 10, 10, false, 0},
      {"huge destination", &sheet, {0, 0, 4, 4}, 2147483647, 2147483647, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render::FillSurface(render::state.BackBuffer, render::kWhite);
    render::BltFast(c.x, c.y, *c.sheet, c.src, c.keyed);
    EXPECT_EQ(MarkedPixels(), c.pixels);
  }
}

enum class Screen { White, Title, Select, Play, Viewer, Other };

Screen ScreenShown() {
  if (MarkedPixels() == 0) return Screen::White;
  switch (TagAt(0, 0)) {
    case kTitlePicture: return Screen::Title;
    case kPlayBackground: return Screen::Play;
    case kSongPicture:
      return TagAt(4, 4) == kBigGlyph && ValueOf(Px(4, 4)) == 'H' ? Screen::Viewer : Screen::Select;
    default: return Screen::Other;
  }
}

TEST_F(RenderTest, DrawMainPaintsTheScreenOfTheSceneCode) {
  struct Case {
    int32_t scene;
    Screen screen;
  } cases[] = {
      {0, Screen::Title},   {1, Screen::Title},   {6, Screen::Title},   {17, Screen::Title},
      {2, Screen::Select},  {10, Screen::Select}, {11, Screen::Select}, {16, Screen::Select},
      {22, Screen::Select}, {12, Screen::Play},   {20, Screen::Play},   {21, Screen::Play},
      {7, Screen::Viewer},  {40, Screen::Viewer}, {41, Screen::Viewer}, {3, Screen::White},
      {5, Screen::White},   {26, Screen::White},  {-1, Screen::White},  {99, Screen::White},
  };
  chart::state.LastMeasure = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    flow::state.SceneState = c.scene;
    flow::state.FrameCounter = 0;  // a wipe at counter 0 covers nothing
    headless::S().presentCount = 0;
    render::DrawMain();
    EXPECT_EQ(ScreenShown(), c.screen);
    EXPECT_EQ(headless::S().presentCount, 1);
    EXPECT_EQ(headless::S().lastFrame, render::state.BackBuffer.pixels);
  }
}

TEST_F(RenderTest, WipeIsDrawnOverAnyTransitionCode) {
  struct Case {
    int32_t scene;
    int32_t counter;
    int coveredRows;  // pattern rows on the screen
    bool screenless;  // no screen routine: every other row stays white
  } cases[] = {
      {3, 20, 0, true},     // no screen, no wipe: white
      {26, 20, 160, true},  // no screen, but a transition code: the wipe over white
      {26, 21, 152, true},  // row 0 of each band open again
      {27, 10, 80, true},  {1, 20, 160, false}, {20, 20, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " at " << c.counter);
    flow::state.SceneState = c.scene;
    flow::state.FrameCounter = c.counter;
    render::ComposeFrame();
    int covered = 0;
    for (int y = 0; y < render::kScreenHeight; ++y) covered += TagAt(0, y) == kWipe;
    EXPECT_EQ(covered, c.coveredRows);
    if (c.screenless) {
      EXPECT_EQ(MarkedPixels(), c.coveredRows * render::kScreenWidth);
    }
  }
}

// Composing only reads: a screen caught mid-motion (the title bar gliding, the strip easing, a
// flash on its last frame and one with no frame left) composes the same frame twice and leaves
// every mark where it was; moving them is the count's work and the frame loop's.
TEST_F(RenderTest, ComposingTheSameStateTwiceGivesTheSameFrame) {
  struct Case {
    const char* name;
    int32_t scene;
  } cases[] = {{"title", flow::Title},   {"title under the wipe", flow::TitleToSelect},
               {"select", flow::Select}, {"viewer", flow::HiScore},
               {"play", flow::Play},     {"play under the wipe", flow::PlayToSelect}};
  chart::state.LastMeasure = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flow::state.SceneState = c.scene;
    flow::state.FrameCounter = 10;
    menus::state.TitleCursorY = 130;
    menus::state.TitleCursorTargetY = 147;
    menus::state.MenuCursor = 2;
    menus::state.ScrollPos = 100;
    menus::state.ScrollTarget = 240;
    play::state.LaneFlash[1] = {4, 1};   // its last frame
    play::state.LaneFlash[2] = {-5, 1};  // no frame left
    render::ComposeFrame();
    const std::vector<uint32_t> first = render::state.BackBuffer.pixels;
    render::ComposeFrame();
    EXPECT_EQ(render::state.BackBuffer.pixels, first);
    EXPECT_EQ(menus::state.TitleCursorY, 130.0f);
    EXPECT_EQ(menus::state.ScrollPos, 100.0f);
    EXPECT_EQ(play::state.LaneFlash[1].FlashOn, 1);
    EXPECT_EQ(play::state.LaneFlash[2].FlashOn, 1);
  }
}

}  // namespace
