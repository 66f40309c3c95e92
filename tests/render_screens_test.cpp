// render_screens_test.cpp: the title screen, the song-select screen, the high-score viewer and
// the screen-change wipe, read back pixel by pixel from the fixture sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/app.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "records/store.h"
#include "render/render.h"
#include "scenes/scenes.h"
#include "render_fixture.h"

namespace {

using namespace render_testing;
using Glyphs = std::vector<std::pair<int, char>>;
using Text = std::pair<int, std::string>;

// Puts the banner strip at rest on row.
void RestOn(int32_t row) {
  // Position and target are set equal, so an easing step has no gap to close and the strip stays
  // put. Row n rests at 120 * n, which puts its banner's left edge at x 20: for row 3, 20 + 120 *
  // 3 - 360 = 20.
  menus::state.MenuCursor = row;
  menus::state.ScrollTarget = 120 * row;
  menus::state.ScrollPos = static_cast<float>(120 * row);
}

// One frame of a menu screen as the frame loop runs it: the count moves the screen's marks (the
// title cursor bar, the banner strip), then the screen is composed.
void CountAndDraw(int32_t scene, void (*routine)()) {
  // CountMain takes no argument, so the scene has to be in the state before it runs. Counting
  // comes before drawing, so the picture shows the marks after this frame's step, which the
  // expected rows below rely on.
  flow::state.SceneState = scene;
  scenes::CountMain();
  DrawFrame(routine);
}

// ---- title ------------------------------------------------------------------------------

// Row of the cursor bar's top edge, or -1 when it is not drawn.
int CursorBarTop() {
  // Column 20 is the bar's leftmost one and lies left of the menu labels (the widest starts at x
  // 32), so no glyph drawn over the bar can hide it from this scan.
  for (int y = 0; y < render::kScreenHeight; ++y)
    if (TagAt(20, y) == kCursorBar) return y;
  return -1;
}

// Runs the count and the drawing together for a number of frames, then compares both the stored
// position and the row on screen. Steps of 1 are exact in single precision, so the floats can be
// compared for equality. From 121 to 147 takes 26 frames, and the 40-frame case shows that the bar
// stops there instead of running past.
TEST_F(RenderTest, TitleCursorBarGlidesOnePixelPerFrame) {
  struct Case {
    float start;
    int32_t target;
    int frames;
    // The stored position keeps its fraction and only the drawn row is rounded: 122.5 steps to
    // 121.5 and is drawn at 122, while 121.5 steps to 120.5 and is drawn at 120.
    float after;
    int barTop;
  } cases[] = {
      {121, 147, 1, 122, 122},
      {121, 147, 13, 134, 134},
      {121, 147, 25, 146, 146},
      {121, 147, 26, 147, 147},
      {121, 147, 40, 147, 147},
      {147, 121, 13, 134, 134},
      {134, 134, 5, 134, 134},
      // The bar's row is rounded, halves to even.
      {122.5f, 0, 1, 121.5f, 122},
      {121.5f, 0, 1, 120.5f, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " x" << c.frames);
    menus::state.TitleCursorY = c.start;
    menus::state.TitleCursorTargetY = c.target;
    for (int i = 0; i < c.frames; ++i) CountAndDraw(flow::Title, render::DrawTitle);
    EXPECT_EQ(menus::state.TitleCursorY, c.after);
    EXPECT_EQ(CursorBarTop(), c.barTop);
    // Opaque, 80 x 9, from x 20 to 99.
    EXPECT_EQ(TagAt(99, c.barTop + 8), kCursorBar);
    // These two probes lie just outside the bar, one column to the right and one row below, and so
    // pin its size from the other side.
    EXPECT_NE(TagAt(100, c.barTop), kCursorBar);
    EXPECT_NE(TagAt(20, c.barTop + 9), kCursorBar);
  }
}

TEST_F(RenderTest, TitleShowsPictureAndMenuLabels) {
  // The bar rests on the first label here. TextOnRow looks only for glyph colours, so the bar
  // behind the text does not disturb the reading. The labels are centred at 8 pixels a glyph:
  // START is 40 wide and starts at (120 - 40) / 2 = 40, HISCORE is 56 wide and starts at 32.
  menus::state.TitleCursorY = 121;
  menus::state.TitleCursorTargetY = 121;
  DrawFrame(render::DrawTitle);
  EXPECT_EQ(TagAt(0, 0), kTitlePicture);
  EXPECT_EQ(TagAt(119, 159), kTitlePicture);
  EXPECT_EQ(TextOnRow(121), (Text{40, "START"}));
  EXPECT_EQ(TextOnRow(134), (Text{32, "HISCORE"}));
  EXPECT_EQ(TextOnRow(147), (Text{44, "QUIT"}));
}

// ---- the banner strip (select screen and viewer) ------------------------------------------

struct Strip {
  // What differs between the two screens that show the banner strip, so that one test body can
  // check both.
  const char* name;
  void (*routine)();
  int32_t scene;
  // Top rows of the banner, the arrows, the clear stars and the list position. Arrows start 9 rows
  // and stars 22 rows below the banner's top on both screens.
  int bannerY, arrowY, starY, listY;
};
const Strip kStrips[] = {{"select", render::DrawSelect, flow::Select, 47, 56, 69, 4},
                         {"viewer", render::DrawHiScore, flow::HiScore, 34, 43, 56, 17}};

// The step is an eighth of what is left, so it shrinks from frame to frame: 0 + 120 / 8 = 15, then
// 15 + 105 / 8 = 28.125. These values are exact in binary, which is why equality holds without a
// tolerance.
TEST_F(RenderTest, ScrollPosClosesAnEighthOfTheGapEachFrame) {
  struct Case {
    float start;
    int32_t target;
    float first, second;
  } cases[] = {{0, 120, 15, 28.125f}, {120, 0, 105, 91.875f}, {60, 60, 60, 60}};
  for (const Strip& strip : kStrips) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << strip.name << " " << c.start << " -> " << c.target);
      menus::state.ScrollPos = c.start;
      menus::state.ScrollTarget = c.target;
      CountAndDraw(strip.scene, strip.routine);
      EXPECT_EQ(menus::state.ScrollPos, c.first);
      CountAndDraw(strip.scene, strip.routine);
      EXPECT_EQ(menus::state.ScrollPos, c.second);
    }
  }
}

TEST_F(RenderTest, MovingToTheNextRowEasesTheStripIntoPlace) {
  menus::state.ScrollPos = 0;
  menus::state.MenuCursor = 1;
  menus::state.ScrollTarget = 120;
  // True only when row 1's banner has its first column exactly at x 20, since the value holds the
  // picture index times 256 plus the column. Row 50 lies inside the banner, above the arrows and
  // stars.
  auto row1At20 = [] { return Px(20, 50) == Colour(kBanner, 1 * 256 + 0); };
  CountAndDraw(flow::Select, render::DrawSelect);
  EXPECT_EQ(TagAt(0, 0), kSongPicture);
  EXPECT_EQ(ValueOf(Px(0, 0)), 1u) << "the background switches at once";
  // Starts at 2 because the first frame was drawn above. After n frames the gap is 120 * (7/8)^n:
  // about 0.503 after 41, which still rounds the banner to x 21, and about 0.44 after 42, which
  // rounds it to 20.
  for (int frame = 2; frame <= 41; ++frame) CountAndDraw(flow::Select, render::DrawSelect);
  EXPECT_FALSE(row1At20()) << "frame 41";
  CountAndDraw(flow::Select, render::DrawSelect);
  EXPECT_TRUE(row1At20()) << "frame 42";
  // In single precision the strip comes to rest a little below 120, where it stays.
  for (int frame = 0; frame < 200; ++frame) CountAndDraw(flow::Select, render::DrawSelect);
  // The strip stops when an eighth of the gap is too small to change the float it is added to;
  // floats near 120 are about 0.0000076 apart. That takes far fewer than the 200 frames just run,
  // so one more frame must leave the value untouched.
  float rest = menus::state.ScrollPos;
  EXPECT_LT(rest, 120.0f);
  EXPECT_GT(rest, 119.999f);
  CountAndDraw(flow::Select, render::DrawSelect);
  EXPECT_EQ(menus::state.ScrollPos, rest);
  EXPECT_TRUE(row1At20());
}

TEST_F(RenderTest, BannersAreClippedByHandAtTheScreenEdges) {
  // Row 0's banner for a strip position; firstX -1 means "not on screen".
  struct Case {
    float scrollPos;  // before this frame's easing step
    int32_t target;   // row 0 stands at e = 20 - eased position, rounded halves to even
    // Screen columns of the visible part and the banner columns shown there. Both ranges have the
    // same length, as the banner is cut and not scaled.
    int firstX, firstCol, lastX, lastCol;
  } cases[] = {
      {100, 100, -1, 0, -1, 0},     // e = -80: zero columns left
      {99, 99, 0, 79, 0, 79},       // e = -79
      {30, 30, 0, 10, 69, 79},      // e = -10: columns 10..79 at x 0
      {20, 20, 0, 0, 79, 79},       // e = 0
      {0, 0, 20, 0, 99, 79},        // at rest
      {-20, -20, 40, 0, 119, 79},   // e = 40: the last whole banner
      {-21, -21, 41, 0, 119, 78},   // e = 41: the first 79 columns
      {-80, -80, 100, 0, 119, 19},  // e = 100: the first 20 columns
      {-99, -99, 119, 0, 119, 0},   // e = 119: one column
      {-100, -100, -1, 0, -1, 0},   // e = 120: zero columns
      {-101, -101, -1, 0, -1, 0},   // e = 121: outside the strip
      {12, 0, 10, 0, 89, 79},       // eased to 10.5: e = 9.5 rounds to 10
      {12, 8, 8, 0, 87, 79},        // eased to 11.5: e = 8.5 rounds to 8
  };
  for (const Strip& strip : kStrips) {
    for (bool alt : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << strip.name << (alt ? " alt " : " ") << c.scrollPos << " -> " << c.target);
        menus::state.MenuCursor = 0;
        menus::state.AltChosen = alt;
        // In most cases position and target are equal, so the step changes nothing and the case
        // tests a chosen offset directly. The last two differ to show that the eased value is the
        // one rounded: 12 + (0 - 12) / 8 = 10.5.
        menus::state.ScrollPos = c.scrollPos;
        menus::state.ScrollTarget = c.target;
        CountAndDraw(strip.scene, strip.routine);
        const uint32_t tag = alt ? kAltBanner : kBanner;
        // Three rows down is above the arrows and the stars, so nothing else is drawn over the
        // banner there.
        int y = strip.bannerY + 3;
        // Neighbouring rows can be on screen too: at position 100, row 1 stands at x 40. Values
        // below 256 belong to picture 0 alone, which keeps them out of the count.
        auto isRow0 = [&](int x) { return TagAt(x, y) == tag && ValueOf(Px(x, y)) < 256; };
        int row0Pixels = 0;
        for (int x = 0; x < render::kScreenWidth; ++x) row0Pixels += isRow0(x);
        if (c.firstX < 0) {
          EXPECT_EQ(row0Pixels, 0);
          continue;
        }
        // The count together with the two end pixels shows that the visible part is one unbroken
        // run with no stray copy elsewhere.
        EXPECT_EQ(row0Pixels, c.lastX - c.firstX + 1);
        EXPECT_EQ(Px(c.firstX, y), Colour(tag, c.firstCol));
        EXPECT_EQ(Px(c.lastX, y), Colour(tag, c.lastCol));
        EXPECT_EQ(Px(c.firstX, strip.bannerY), Colour(tag, c.firstCol)) << "top row";
        EXPECT_EQ(Px(c.firstX, strip.bannerY + 29), Colour(tag, c.firstCol)) << "bottom row";
        EXPECT_NE(TagAt(c.firstX, strip.bannerY - 1), tag);
        EXPECT_NE(TagAt(c.firstX, strip.bannerY + 30), tag);
      }
    }
  }
}

// Only the row in the list decides which arrows appear; 13 is the last of the fixture's 14 rows.
// Each arrow is probed at two opposite corners of its 13 x 11 picture, which fixes its place and
// size.
TEST_F(RenderTest, ArrowsHideAtTheEndsOfTheList) {
  struct Case {
    int32_t row;
    bool left, right;
  } cases[] = {{0, false, true}, {5, true, true}, {13, true, false}};
  for (const Strip& strip : kStrips) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << strip.name << " row " << c.row);
      RestOn(c.row);
      DrawFrame(strip.routine);
      EXPECT_EQ(TagAt(3, strip.arrowY) == kLeftArrow, c.left);
      EXPECT_EQ(TagAt(15, strip.arrowY + 10) == kLeftArrow, c.left);
      EXPECT_EQ(TagAt(105, strip.arrowY) == kRightArrow, c.right);
      EXPECT_EQ(TagAt(117, strip.arrowY + 10) == kRightArrow, c.right);
    }
  }
}

// One star fewer than the lamp, from none up to three: lamp 2 gives one, lamps 4 and 5 both give
// three. Stars stand at 48, 60 and 72 from the banner's left edge, hence x 68, 80 and 92 at rest.
TEST_F(RenderTest, ClearStarsFollowTheLampOfTheChartShown) {
  struct Case {
    int16_t lamp;
    bool alt;
    Glyphs stars;  // row 3 at rest: e = 20
  } cases[] = {
      {0, false, {}},
      {1, false, {}},
      {2, false, {{68, '*'}}},
      {3, false, {{68, '*'}, {80, '*'}}},
      {4, false, {{68, '*'}, {80, '*'}, {92, '*'}}},
      {5, false, {{68, '*'}, {80, '*'}, {92, '*'}}},
      {3, true, {{68, '*'}, {80, '*'}}},
  };
  for (const Strip& strip : kStrips) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << strip.name << " lamp " << c.lamp << " alt " << c.alt);
      // Clears lamps left by the previous case. The row's other chart then gets lamp 4, so reading
      // the wrong record would show three stars.
      for (auto& r : app::store.ScoreTable) r = app::ScoreRecord{};
      app::store.ScoreTable[2 * 3 + (c.alt ? 1 : 0)].ClearLamp = c.lamp;
      app::store.ScoreTable[2 * 3 + (c.alt ? 0 : 1)].ClearLamp = 4;  // the other chart of the row
      menus::state.AltChosen = c.alt;
      RestOn(3);
      DrawFrame(strip.routine);
      EXPECT_EQ(GlyphsOnRow(strip.starY), c.stars);
    }
  }
  // A banner half off screen keeps its stars where they fit: row 0 at e = -40.
  app::store.ScoreTable[0].ClearLamp = 4;
  menus::state.AltChosen = false;
  menus::state.MenuCursor = 0;
  // Half-way between two rows, which RestOn cannot set: e = 20 - 60 = -40, so the stars land at
  // -40 + 48 = 8, then 20 and 32.
  menus::state.ScrollPos = 60;
  menus::state.ScrollTarget = 60;
  DrawFrame(render::DrawSelect);
  EXPECT_EQ(GlyphsOnRow(69), (Glyphs{{8, '*'}, {20, '*'}, {32, '*'}}));
}

// The position counts from one, so row 8 reads 09. Both numbers are padded to two digits, which
// keeps the text at five glyphs and its start at x 40.
TEST_F(RenderTest, ListPositionHasTwoDigitsEach) {
  struct Case {
    int rows;
    int32_t row;
    std::string text;
  } cases[] = {{14, 0, "01/14"}, {14, 13, "14/14"}, {14, 8, "09/14"}, {5, 2, "03/05"}};
  for (const Strip& strip : kStrips) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << strip.name << " " << c.text);
      chart::state.SongList = Songs(c.rows);
      RestOn(c.row);
      DrawFrame(strip.routine);
      EXPECT_EQ(TextOnRow(strip.listY), (Text{40, c.text}));
    }
  }
}

// ---- select screen ------------------------------------------------------------------------

TEST_F(RenderTest, SelectShowsBestScoreOnlyWhenThereIsOne) {
  // A best score of 0 leaves the line out altogether. Each case gives the other chart a different
  // value, so a mix-up of the two would be noticed.
  struct Case {
    int32_t normalBest, altBest;
    bool alt;
    Text line;
  } cases[] = {
      {0, 500, false, {-1, ""}},
      {12345, 0, false, {4, "HiScore:12345"}},
      {12345, 0, true, {-1, ""}},
      {0, 100000, true, {4, "HiScore:100000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normalBest << "/" << c.altBest << " alt " << c.alt);
    // Row 4 has chart id 8 in the fixture list; its alternative chart uses the next record, 9.
    app::store.ScoreTable[2 * 4].BestScore = c.normalBest;
    app::store.ScoreTable[2 * 4 + 1].BestScore = c.altBest;
    menus::state.AltChosen = c.alt;
    RestOn(4);
    DrawFrame(render::DrawSelect);
    EXPECT_EQ(TextOnRow(21), c.line);
  }
}

// Marks stand 12 pixels apart and n of them start at 62 - 6 * n: 56 for one, 26 for six, 38 for
// the four question marks. Level 0 shows nothing and level 7 the question marks.
TEST_F(RenderTest, SelectLevelIsCentredStarsOrFourQuestionMarks) {
  auto stars = [](std::initializer_list<int> xs) {
    Glyphs g;
    for (int x : xs) g.emplace_back(x, '*');
    return g;
  };
  struct Case {
    int16_t level, altLevel;
    bool alt;
    Glyphs shown;
  } cases[] = {
      {0, 1, false, {}},
      {1, 7, false, stars({56})},
      {2, 7, false, stars({50, 62})},
      {6, 7, false, stars({26, 38, 50, 62, 74, 86})},
      {7, 1, false, {{38, '?'}, {50, '?'}, {62, '?'}, {74, '?'}}},
      {7, 1, true, stars({56})},
      {1, 7, true, {{38, '?'}, {50, '?'}, {62, '?'}, {74, '?'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << "/" << c.altLevel << " alt " << c.alt);
    chart::state.SongList[2].Level = c.level;
    chart::state.SongList[2].AltLevel = c.altLevel;
    menus::state.AltChosen = c.alt;
    RestOn(2);
    DrawFrame(render::DrawSelect);
    // Compared glyph by glyph, since TextOnRow expects glyphs 8 pixels apart.
    EXPECT_EQ(GlyphsOnRow(34), c.shown);
  }
}

TEST_F(RenderTest, SelectTextLinesOfTheChosenRow) {
  // The reference stays valid because this test does not replace SongList. The alternative texts
  // not set here keep the fixture's values, such as X2-6.
  chart::SongInfo& row = chart::state.SongList[6];
  row.Title1 = "FOURTEEN CHARS";     // 14: starts at x 4
  row.Title2 = "FIFTEEN CHARS..";    // 15: starts at x 0
  row.Artist1 = "SIXTEEN CHARS..X";  // 16: the last one is dropped
  row.Artist2 = "";
  row.TempoText = "152";
  row.AltTitle1 = "ALT TITLE";
  row.AltTempoText = "76-152";
  struct Case {
    bool alt;
    int y;
    Text line;
  } cases[] = {
      // The 15-character headings start at x 4, so their last dash falls off the edge.
      {false, 81, {4, "-TITLE--------"}},
      {false, 91, {4, "FOURTEEN CHARS"}},
      {false, 101, {0, "FIFTEEN CHARS.."}},
      {false, 114, {4, "-Artist-------"}},
      {false, 124, {0, "SIXTEEN CHARS.."}},
      {false, 134, {-1, ""}},
      {false, 147, {4, "BPM:152"}},
      {true, 81, {4, "-TITLE--------"}},
      {true, 91, {4, "ALT TITLE"}},
      {true, 101, {4, "X2-6"}},
      {true, 124, {4, "Y1-6"}},
      {true, 134, {4, "Y2-6"}},
      {true, 147, {4, "BPM:76-152"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alt " << c.alt << " y " << c.y);
    menus::state.AltChosen = c.alt;
    RestOn(6);
    DrawFrame(render::DrawSelect);
    // The font sheet paints the space's cell like any other glyph, so spaces in a text are read
    // back as characters. An empty text leaves no glyph and reads as {-1, ""}.
    EXPECT_EQ(TextOnRow(c.y), c.line);
  }
}

// ---- high-score viewer ---------------------------------------------------------------------

TEST_F(RenderTest, ViewerShowsTheRecordOfTheChosenChart) {
  // Records 6 and 7 are the normal and the alternative chart of row 3. The numbers are score,
  // GREAT, GOOD, BAD and POOR in the order the screen lists them, and the last is the clear lamp:
  // 3 gives two stars, 2 gives one.
  app::store.ScoreTable[6] = app::ScoreRecord{98765, 120, 7, 0, 1, {}, {}, 3};
  app::store.ScoreTable[7] = app::ScoreRecord{54321, 90, 30, 2, 10, {}, {}, 2};
  chart::state.SongList[3].Title1 = "A TITLE OF 15CH";
  struct Case {
    int32_t row;
    bool alt;
    std::vector<std::pair<int, Text>> lines;  // y, text
    Glyphs stars;
  } cases[] = {
      {3,
       false,
       {{4, {4, "HISCORE VIEWER"}},
        {17, {40, "04/14"}},
        {70, {0, "A TITLE OF 15CH"}},
        {80, {4, "T2-3"}},
        {95, {4, "SCORE: 98765"}},
        {108, {4, "GREAT: 120"}},
        {121, {4, "GOOD : 7"}},
        {134, {4, "BAD  : 0"}},
        {147, {4, "POOR : 1"}}},
       {{68, '*'}, {80, '*'}}},
      {3,
       true,
       {{70, {4, "X1-3"}},
        {80, {4, "X2-3"}},
        {95, {4, "SCORE: 54321"}},
        {108, {4, "GREAT: 90"}},
        {121, {4, "GOOD : 30"}},
        {134, {4, "BAD  : 2"}},
        {147, {4, "POOR : 10"}}},
       {{68, '*'}}},
      // A chart never played reads zeros and has no stars.
      {5,
       false,
       {{17, {40, "06/14"}},
        {95, {4, "SCORE: 0"}},
        {108, {4, "GREAT: 0"}},
        {121, {4, "GOOD : 0"}},
        {134, {4, "BAD  : 0"}},
        {147, {4, "POOR : 0"}}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " alt " << c.alt);
    menus::state.AltChosen = c.alt;
    RestOn(c.row);
    DrawFrame(render::DrawHiScore);
    // The song picture depends on the row alone, while the banner also follows the choice of
    // chart.
    EXPECT_EQ(ValueOf(Px(0, 0)), static_cast<uint32_t>(c.row)) << "song picture";
    EXPECT_EQ(TagAt(20, 34), c.alt ? kAltBanner : kBanner);
    for (const auto& [y, text] : c.lines) EXPECT_EQ(TextOnRow(y), text) << "y " << y;
    EXPECT_EQ(GlyphsOnRow(56), c.stars);
  }
}

// ---- errors -------------------------------------------------------------------------------

TEST_F(RenderTest, ScreenErrorsEndUnderTheScreensName) {
  // Error 9 is expected where an index leaves its list or table, error 6 where a number cannot be
  // turned into a row or column.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    void (*routine)();
    int32_t number;
    const char* procedure;
  } cases[] = {
      {"select cursor past the list", [] { menus::state.MenuCursor = 14; }, render::DrawSelect, 9,
       "DrawSelect"},
      {"select best score of chart 32",
       [] {
         // The alternative chart's record is ChartId + 1, here 32, one past the last valid index
         // 31.
         chart::state.SongList[0].ChartId = 31;
         menus::state.AltChosen = true;
       },
       render::DrawSelect, 9, "DrawSelect"},
      {"select lamps of a 17th row", [] { chart::state.SongList = Songs(17); }, render::DrawSelect,
       9, "DrawSelect"},
      {"viewer record 2 x 16",
       [] {
         // Seventeen rows make cursor 16 a valid row, so the failing index is the record, 2 * 16 =
         // 32.
         chart::state.SongList = Songs(17);
         menus::state.MenuCursor = 16;
       },
       render::DrawHiScore, 9, "DrawHiScore"},
      {"viewer cursor below the list", [] { menus::state.MenuCursor = -1; }, render::DrawHiScore, 9,
       "DrawHiScore"},
      {"title bar far off", [] { menus::state.TitleCursorY = 3e9f; }, render::DrawTitle, 6,
       "DrawTitle"},
      {"strip position not a number", [] { menus::state.ScrollPos = std::nanf(""); },
       render::DrawSelect, 6, "DrawSelect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh state, because the one before ended in an error. The sheets
    // and the list go in before setUp, which then spoils a single thing.
    ResetState();
    InstallSheets();
    chart::state.SongList = Songs(14);
    c.setUp();
    EXPECT_EQ(testing_support::RunUntilExit(c.routine), 1);
    EXPECT_EQ(app::state.LastExit.number, c.number);
    EXPECT_EQ(app::state.LastExit.procedure, c.procedure);
  }
}

// ---- wipe ---------------------------------------------------------------------------------

TEST_F(RenderTest, WipeClosesAndOpensEachBandFromItsTopEdge) {
  // Bands are 20 rows high. Up to counter 20 the pattern covers rows 0 to counter - 1; from then
  // on it covers counter % 20 to 19. So 30 leaves rows 10 to 19, and 40 covers the whole band
  // again.
  struct Case {
    int32_t counter;
    int firstRow, lastRow;  // rows of each band under the pattern; firstRow -1: none
  } cases[] = {
      {0, -1, -1}, {1, 0, 0},    {10, 0, 9},   {19, 0, 18}, {20, 0, 19},
      {21, 1, 19}, {30, 10, 19}, {39, 19, 19}, {40, 0, 19}, {45, 5, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    flow::state.FrameCounter = c.counter;
    DrawFrame(render::DrawChange);
    for (int y = 0; y < render::kScreenHeight; ++y) {
      int r = y % 20;
      bool covered = c.firstRow >= 0 && r >= c.firstRow && r <= c.lastRow;
      // The pattern never moves: screen row y always shows pattern row y + 1.
      uint32_t expected = covered ? Colour(kWipe, y + 1) : render::kWhite;
      // Both edge columns are read, so a pattern that is too narrow or shifted sideways fails.
      // ASSERT ends the test at the first wrong row instead of reporting up to 160 of them.
      ASSERT_EQ(Px(0, y), expected) << "row " << y;
      ASSERT_EQ(Px(119, y), expected) << "row " << y;
    }
  }
}

}  // namespace
