// render_play_test.cpp: the play screen: notes and their visibility, bar lines, key beams,
// judgement, hit flashes, counters and the gauge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/app.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "platform/headless/headless.h"
#include "play/play.h"
#include "play_support.h"
#include "render/render.h"
#include "render_fixture.h"

namespace {

using namespace render_testing;
using Text = std::pair<int, std::string>;

class PlayScreenTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    chart::state.LastMeasure = -1;  // no bar lines unless a test lays some out
  }
};

chart::ChartEvent Note(int32_t kind, int32_t tick, int32_t pending = 1, int32_t drawTick = -1) {
  return chart::ChartEvent{kind, tick, 0, drawTick < 0 ? tick : drawTick, pending};
}

// Top rows of the note sprites found in column x (notes are 2 rows high).
std::vector<int> NoteRowsAt(int x) {
  std::vector<int> rows;
  for (int y = 0; y < render::kScreenHeight; ++y) {
    uint32_t tag = TagAt(x, y);
    if ((tag == kNarrowNote || tag == kWideNote) && (y == 0 || TagAt(x, y - 1) != tag))
      rows.push_back(y);
  }
  return rows;
}

int NotePixels() {
  int n = 0;
  for (uint32_t px : render::state.BackBuffer.pixels)
    n += TagOf(px) == kNarrowNote || TagOf(px) == kWideNote;
  return n;
}

TEST_F(PlayScreenTest, NoteVisibilityFollowsDistanceAndJudgement) {
  const int32_t now = 1000;
  struct Case {
    const char* name;
    int32_t ahead;  // Tick - CurrentTick
    int32_t pending;
    int32_t drawAhead;  // DrawTick - CurrentTick
    int row;            // top row of the note, -1: not drawn
  } cases[] = {
      {"279 ahead: topmost row", 279, 1, 279, 0},
      {"280 ahead: would start on row -1", 280, 1, 280, -1},
      {"281 ahead", 281, 1, 281, -1},
      {"on the tick", 0, 1, 0, 139},
      {"1 ahead truncates to the same row", 1, 1, 1, 139},
      {"1 behind", -1, 1, -1, 139},
      {"2 behind: last frame shown", -2, 1, -2, 140},
      {"3 behind: gone", -3, 1, -3, -1},
      {"early POOR (-1) still unjudged", -2, -1, -2, 140},
      {"judged, DrawTick ahead", 10, 0, 1, 134},
      {"judged, DrawTick reached", 10, 0, 0, -1},
      {"3 behind, kept by DrawTick ahead", -3, 1, 5, 140},  // -3 / 2 truncates to -1
      {"4 behind, DrawTick ahead: under the panel", -4, 1, 5, -1},
      {"judged and late, DrawTick ahead", -2, 0, 5, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play::state.CurrentTick = now;
    chart::state.ChartEvents = {Note(chart::kLane1, now + c.ahead, c.pending, now + c.drawAhead)};
    DrawFrame(render::DrawPlay);
    if (c.row < 0) {
      EXPECT_EQ(NotePixels(), 0);
    } else {
      EXPECT_EQ(NoteRowsAt(26), std::vector<int>{c.row});
    }
  }
}

TEST_F(PlayScreenTest, NotesStandInTheirLanes) {
  struct Case {
    int32_t kind;
    int left, right;  // columns of the sprite
    uint32_t tag;
  } cases[] = {{chart::kLane1, 26, 34, kNarrowNote}, {chart::kLane2, 36, 44, kNarrowNote},
               {chart::kLane3, 9, 24, kWideNote},    {chart::kBackground, -1, -1, 0},
               {chart::kTempo, -1, -1, 0},           {chart::kStop, -1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    chart::state.ChartEvents = {Note(c.kind, 100)};
    DrawFrame(render::DrawPlay);  // CurrentTick 0: row 139 - 50 = 89
    if (c.left < 0) {
      EXPECT_EQ(NotePixels(), 0);
      continue;
    }
    EXPECT_EQ(NotePixels(), 2 * (c.right - c.left + 1));
    EXPECT_EQ(TagAt(c.left, 89), c.tag);
    EXPECT_EQ(TagAt(c.right, 90), c.tag);
  }
}

TEST_F(PlayScreenTest, NoteWalkStartsAtScanStartAndStopsAboveTheScreen) {
  struct Case {
    const char* name;
    std::vector<chart::ChartEvent> events;
    int32_t scanStart;
    std::vector<int> rows;  // in lane 2's column
  } cases[] = {
      // The walk trusts the tick order: an event after one 282 ticks ahead is never reached.
      {"stop at 282 ahead", {Note(11, 282), Note(12, 0)}, 0, {}},
      {"281 ahead does not stop", {Note(11, 281), Note(12, 0)}, 0, {139}},
      {"events before ScanStart skipped", {Note(12, 0), Note(12, 20)}, 1, {129}},
      {"ScanStart past the end", {Note(12, 0)}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chart::state.ChartEvents = c.events;
    play::state.ScanStart = c.scanStart;
    DrawFrame(render::DrawPlay);
    EXPECT_EQ(NoteRowsAt(36), c.rows);
  }
}

TEST_F(PlayScreenTest, BottomPanelHidesNotesBelowTheJudgementRows) {
  play::state.CurrentTick = 2;
  chart::state.ChartEvents = {Note(chart::kLane1, 0)};  // 2 behind: rows 140 and 141
  DrawFrame(render::DrawPlay);
  EXPECT_EQ(TagAt(26, 140), kNarrowNote);
  EXPECT_EQ(TagAt(26, 141), kBottomPanel);
  EXPECT_EQ(TagAt(8, 141), kBottomPanel);
  EXPECT_EQ(TagAt(45, 159), kBottomPanel);
}

TEST_F(PlayScreenTest, BarLinesFromFirstBarUntilOneAboveTheScreen) {
  // ScreenY, Visible: bar 3 is above the screen, so bar 4 is never reached.
  const int32_t layout[][2] = {{139, 1}, {100, 0}, {20, 1}, {-1, 1}, {50, 1}};
  struct Case {
    int16_t firstBar;
    std::vector<int> rows;
  } cases[] = {{0, {21, 140}}, {2, {21}}, {3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstBar);
    for (int b = 0; b < 5; ++b) {
      chart::state.BarLines[b].ScreenY = layout[b][0];
      chart::state.BarLines[b].Visible = layout[b][1];
    }
    chart::state.LastMeasure = 4;
    play::state.FirstBar = c.firstBar;
    DrawFrame(render::DrawPlay);
    std::vector<int> rows;
    for (int y = 0; y < render::kScreenHeight; ++y)
      if (TagAt(8, y) == kBarLine) {
        rows.push_back(y);
        EXPECT_EQ(TagAt(45, y), kBarLine);
        EXPECT_NE(TagAt(46, y), kBarLine);
      }
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(PlayScreenTest, KeyBeamsLightWhileTheirLaneIsHeld) {
  struct Case {
    int16_t held[4];
    bool narrow1, narrow2, wide;
  } cases[] = {
      {{0, 0, 0, 0}, false, false, false}, {{-1, 0, 0, 0}, true, false, false},
      {{0, -1, 0, 0}, false, true, false}, {{0, 0, -1, 0}, false, false, true},
      {{0, 0, 0, -1}, false, false, true}, {{-1, -1, -1, -1}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held[0] << c.held[1] << c.held[2] << c.held[3]);
    for (int i = 0; i < 4; ++i) play::state.LaneKeyHeld[i] = c.held[i];
    DrawFrame(render::DrawPlay);
    // Each beam runs from row 0 down to row 138.
    EXPECT_EQ(TagAt(26, 0) == kNarrowBeam && TagAt(34, 138) == kNarrowBeam, c.narrow1);
    EXPECT_EQ(TagAt(36, 0) == kNarrowBeam && TagAt(44, 138) == kNarrowBeam, c.narrow2);
    EXPECT_EQ(TagAt(9, 0) == kWideBeam && TagAt(24, 138) == kWideBeam, c.wide);
    EXPECT_EQ(TagAt(26, 139), kPlayBackground);
  }
}

TEST_F(PlayScreenTest, JudgementCellFollowsLastJudge) {
  struct Case {
    int16_t judge;
    int32_t counter;
    int cell;  // -1: nothing
  } cases[] = {
      {1, 100, 0}, {1, 101, 1}, {1, 102, 2}, {1, 103, 3},  {1, 104, 0},  {2, 101, 3},
      {3, 101, 4}, {4, 101, 5}, {5, 101, 6}, {0, 101, -1}, {6, 101, -1}, {-1, 101, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.judge << " at " << c.counter);
    play::state.LastJudge = c.judge;
    flow::state.FrameCounter = c.counter;
    DrawFrame(render::DrawPlay);
    if (c.cell < 0) {
      EXPECT_NE(TagAt(7, 100), kJudgement);
      continue;
    }
    EXPECT_EQ(Px(7, 100), Colour(kJudgement, c.cell));
    EXPECT_EQ(Px(46, 107), Colour(kJudgement, c.cell));
    EXPECT_NE(TagAt(47, 100), kJudgement);
  }
}

TEST_F(PlayScreenTest, HitFlashRunsSevenFramesThenSwitchesOff) {
  const int x[4] = {0, 27, 37, 13};
  // Each frame as the frame loop runs it on the play screen: composed, then shown flashes end.
  flow::state.SceneState = flow::Play;
  auto frame = [] {
    DrawFrame(render::DrawPlay);
    play::EndShownFlashes();
  };
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    play::state.LaneFlash[j] = {50, 1};
    for (int32_t counter = 50; counter <= 57; ++counter) {
      flow::state.FrameCounter = counter;
      frame();
      int age = counter - 50;
      if (age <= 6) {
        EXPECT_EQ(Px(x[j], 136), Colour(kFlash, age)) << counter;
        EXPECT_EQ(Px(x[j] + 7, 142), Colour(kFlash, age)) << "drawn over the panel";
      } else {
        EXPECT_NE(TagAt(x[j], 136), kFlash) << counter;
      }
      EXPECT_EQ(play::state.LaneFlash[j].FlashOn, age < 6 ? 1 : 0) << counter;
    }
  }
  // A record left on with an age outside 0..6 (the counter was reset meanwhile) shows nothing
  // and is switched off; a flash that is off is not drawn at all.
  struct Case {
    int32_t start, counter, on;
  } cases[] = {{50, 49, 1}, {50, 57, 1}, {1, 300, 1}, {50, 52, 0}, {50, 52, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " at " << c.counter << " on " << c.on);
    play::state.LaneFlash[1] = {c.start, c.on};
    flow::state.FrameCounter = c.counter;
    frame();
    EXPECT_NE(TagAt(27, 136), kFlash);
    EXPECT_EQ(play::state.LaneFlash[1].FlashOn, c.on == 1 ? 0 : c.on);
  }
}

// A play of a small chart run through the game's own frame step, with the fixture sheets: what
// a strike's frames show is read back from the pictures the step presented, so the order of the
// step's work (the flash drawn, then ended once its last frame was shown) is part of the test.
class StrikeFramesTest : public play_support::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    InstallSheets();
  }
  // A pixel of the frame the last step presented.
  static uint32_t Shown(int x, int y) {
    const std::vector<uint32_t>& frame = headless::S().lastFrame;
    EXPECT_EQ(frame.size(), size_t{render::kScreenWidth} * render::kScreenHeight);
    if (frame.empty()) return 0;
    return frame[static_cast<size_t>(y) * render::kScreenWidth + x];
  }
};

TEST_F(StrikeFramesTest, EachStrikeShowsItsHitFlashOnExactlyItsSevenFrames) {
  struct Case {
    const char* name;
    int key;  // scan code of the lane's key
    int32_t lane;
    int x;                       // left column of the lane's flash
    std::vector<int32_t> ticks;  // the lane's notes, each struck once the clock reaches it
  } cases[] = {
      {"middle lane, Z", 44, chart::kLane1, 27, {10}},
      {"right lane, X", 45, chart::kLane2, 37, {10}},
      {"wide lane, left Shift", 42, chart::kLane3, 13, {10}},
      {"wide lane, Space", 57, chart::kLane3, 13, {10}},
      // Struck again while its flash still shows: the flash starts over from its first picture.
      {"struck again three ticks later", 44, chart::kLane1, 27, {10, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<chart::ChartEvent> notes;
    for (int32_t tick : c.ticks) notes.push_back(play_support::Note(c.lane, tick, 1));
    Load(notes);
    size_t next = 0;             // the next note to strike
    int32_t lastStrike = -1000;  // frame counter of the latest strike
    int framesAfter = 0;
    for (int frame = 1; framesAfter < play::kFlashFrames + 3; ++frame) {
      ASSERT_LT(frame, 200) << "the notes were never struck";
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      // Press on the first frame after the clock reached the note, let go on the next.
      const bool press = next < c.ticks.size() && headless::S().keys[c.key] == 0 &&
                         play::state.CurrentTick >= c.ticks[next];
      headless::S().keys[c.key] = press ? 0x80 : 0;
      headless::S().clock = start + static_cast<uint32_t>(frame) * 50 / 3;
      const int32_t greats = play::state.GreatCount;
      app::StepFrame();
      if (press) {
        ASSERT_EQ(play::state.GreatCount, greats + 1) << "a strike on the note is GREAT";
        lastStrike = flow::state.FrameCounter;
        ++next;
      }
      if (next == c.ticks.size()) ++framesAfter;
      const int32_t age = flow::state.FrameCounter - lastStrike;
      if (age >= 0 && age < play::kFlashFrames) {
        EXPECT_EQ(Shown(c.x, 136), Colour(kFlash, static_cast<uint32_t>(age)));
        EXPECT_EQ(Shown(c.x + 7, 142), Colour(kFlash, static_cast<uint32_t>(age)));
      } else {
        EXPECT_NE(TagOf(Shown(c.x, 136)), kFlash);
      }
    }
  }
}

TEST_F(PlayScreenTest, CountersAreRightAlignedToColumn102) {
  struct Case {
    const char* name;
    std::function<void()> set;
    int y;
    Text shown;
  } cases[] = {
      {"great 0", [] { play::state.GreatCount = 0; }, 24, {94, "0"}},
      {"good 305", [] { play::state.GoodCount = 305; }, 48, {78, "305"}},
      {"bad 12", [] { play::state.BadCount = 12; }, 72, {86, "12"}},
      {"poor 7", [] { play::state.PoorCount = 7; }, 96, {94, "7"}},
      {"score 0", [] { play::state.Score = 0; }, 120, {94, "0"}},
      {"score 100000", [] { play::state.Score = 100000; }, 120, {54, "100000"}},
      {"score 2.5 to even", [] { play::state.Score = 2.5; }, 120, {94, "2"}},
      {"score 3.5 to even", [] { play::state.Score = 3.5; }, 120, {94, "4"}},
      {"score 99999.5 to even", [] { play::state.Score = 99999.5; }, 120, {54, "100000"}},
      {"score 12345.4", [] { play::state.Score = 12345.4; }, 120, {62, "12345"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play::ResetState();
    c.set();
    DrawFrame(render::DrawPlay);
    EXPECT_EQ(TextOnRow(c.y, kSmallGlyph), c.shown);
  }
}

TEST_F(PlayScreenTest, GaugeSegmentsFromX55TwoPixelsApart) {
  struct Case {
    double gauge;
    int segments;
  } cases[] = {{0, 0},      {0.0001, 1}, {1.67, 1}, {5, 2},    {22, 7},
               {79.99, 24}, {80, 25},    {98, 30},  {100, 31}, {250, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge);
    play::state.Gauge = c.gauge;
    DrawFrame(render::DrawPlay);
    int found = 0;
    for (int x = 55; x < render::kScreenWidth; ++x) {
      uint32_t tag = TagAt(x, 150);
      bool segment = tag == kGaugeLower || tag == kGaugeUpper;
      bool expected = (x - 55) % 2 == 0 && (x - 55) / 2 < c.segments;
      ASSERT_EQ(segment, expected) << "x " << x;
      if (!segment) continue;
      ++found;
      EXPECT_EQ(tag, found >= 25 ? kGaugeUpper : kGaugeLower) << "segment " << found;
      // The first segment is one row shorter at the top.
      EXPECT_EQ(TagAt(x, 143) == tag, found != 1) << "segment " << found;
      EXPECT_EQ(TagAt(x, 144), tag);
      EXPECT_NE(TagAt(x, 151), tag);
    }
    EXPECT_EQ(found, c.segments);
  }
}

TEST_F(PlayScreenTest, PlayErrorsEndUnderDrawPlay) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int32_t number;
  } cases[] = {
      {"bar index past 999",
       [] {
         chart::state.LastMeasure = 1000;
         for (auto& b : chart::state.BarLines) b = chart::BarLine{0, 0, 0, 10, 1};
       },
       9},
      {"negative FirstBar",
       [] {
         play::state.FirstBar = -1;
         chart::state.LastMeasure = 0;
       },
       9},
      {"negative ScanStart",
       [] {
         chart::state.ChartEvents = {Note(11, 0)};
         play::state.ScanStart = -1;
       },
       9},
      {"gauge not a number", [] { play::state.Gauge = std::nan(""); }, 6},
      {"score too large", [] { play::state.Score = 3e9; }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetState();
    InstallSheets();
    chart::state.LastMeasure = -1;
    c.setUp();
    EXPECT_EQ(testing_support::RunUntilExit(render::DrawPlay), 1);
    EXPECT_EQ(app::state.LastExit.number, c.number);
    EXPECT_EQ(app::state.LastExit.procedure, "DrawPlay");
  }
}

}  // namespace
