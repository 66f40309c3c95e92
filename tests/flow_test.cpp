// flow_test.cpp: every transition, frame by frame: the scene each frame shows, the wipe, and
// what the routines do at counters 21 and 40.
#include "flow/flow.h"

#include "chart/chart.h"
#include "fixture.h"
#include "input/input.h"
#include "menus/menus.h"
#include "play/play.h"
#include "render/render.h"
#include "scenes/scenes.h"

namespace {

using testing_support::GameTest;

// The tests set SceneState and FrameCounter by hand and call scenes::CountMain() directly.
// CountMain does not advance the counter itself, so a test can jump straight to the frame it wants
// to see.
class Transitions : public GameTest {};

// Both halves of every transition.
constexpr int32_t kTransitionCodes[] = {flow::TitleToSelect,      flow::TitleToSelectOpening,
                                        flow::TitleToHiScore,     flow::TitleToHiScoreOpening,
                                        flow::SelectToPlay,       flow::SelectToPlayOpening,
                                        flow::BackTitle,          flow::BackTitleFromViewer,
                                        flow::BackTitleOpening,   flow::PlayToSelect,
                                        flow::PlayToSelectOpening};

TEST_F(Transitions, EachShowsTheOldSceneTwentyFramesAndTheNewOneTwenty) {
  struct Case {
    int32_t first, second, destination;
    // 0 means the destination starts counting afresh. The ways back to the title leave the counter
    // at 40, so the title's first input frame is 41; the way back from play leaves 1, so the
    // list's first is 2.
    int32_t counterAfter;  // FrameCounter right after the frame with counter 40
  } cases[] = {
      {flow::TitleToSelect, flow::TitleToSelectOpening, flow::Select, 0},
      {flow::TitleToHiScore, flow::TitleToHiScoreOpening, flow::HiScore, 0},
      {flow::SelectToPlay, flow::SelectToPlayOpening, flow::Play, 0},
      {flow::BackTitle, flow::BackTitleOpening, flow::Title, 40},
      {flow::BackTitleFromViewer, flow::BackTitleOpening, flow::Title, 40},
      {flow::PlayToSelect, flow::PlayToSelectOpening, flow::Select, 1},
  };
  for (const Case& c : cases) {
    // The framework calls SetUp once for the whole test, so each case calls it again, with
    // TearDown at its end, to begin from process-start state.
    SetUp();
    chart::state.SelectedChart = 1;  // no chart: the load at counter 21 only empties the bank
    menus::state.MenuCursor = 5;
    flow::state.SceneState = c.first;
    flow::state.FrameCounter = 1;  // set by whoever started the transition, in frame 1
    for (int frame = 1; frame <= 40; ++frame) {
      // Frame 1 already has counter 1, so the counter equals the frame number at each CountMain
      // call.
      if (frame > 1) flow::state.FrameCounter++;
      scenes::CountMain();
      // The scene is read after CountMain, so the switch made at counter 21 shows in frame 21
      // itself. The second code therefore lasts 19 frames, 21 to 39, and frame 40 already has the
      // destination.
      int32_t expected = frame <= 20 ? c.first : frame <= 39 ? c.second : c.destination;
      ASSERT_EQ(flow::state.SceneState, expected) << c.first << " frame " << frame;
      EXPECT_EQ(flow::IsTransitionCode(flow::state.SceneState), frame < 40)
          << c.first << " " << frame;
    }
    EXPECT_EQ(flow::state.FrameCounter, c.counterAfter) << c.first;
    TearDown();
  }
}

// Each block first stores values that differ from the expected result, then runs only the two
// frames that act, 21 and 40.
TEST_F(Transitions, WhatTheRoutinesResetOnTheWay) {
  // Into the list from the title: cursor and scroll at 0, confirm latched.
  menus::state.MenuCursor = 4;
  menus::state.ScrollTarget = 480;
  menus::state.ScrollPos = 300.0f;
  flow::state.SceneState = flow::TitleToSelect;
  flow::state.FrameCounter = 21;
  scenes::CountMain();
  EXPECT_EQ(menus::state.MenuCursor, 0);
  EXPECT_EQ(menus::state.ScrollTarget, 0);
  EXPECT_EQ(menus::state.ScrollPos, 0.0f);
  // SceneState is left alone here: the call at 21 moved it to the opening half, and that half is
  // the one that acts at 40.
  flow::state.FrameCounter = 40;
  scenes::CountMain();
  // While this is -1, a confirm key still down from the title starts nothing; releasing it brings
  // the value to 0.
  EXPECT_EQ(menus::state.ConfirmHeld, -1);

  // Back to the title: the cursor stands on the first entry.
  menus::state.MenuCursor = 2;
  // A cursor caught on its way to the third entry at 147. Both the target and the drawn position
  // must jump to 121, so that no leftover glide shows on the title.
  menus::state.TitleCursorTargetY = 147;
  menus::state.TitleCursorY = 140.0f;
  flow::state.SceneState = flow::BackTitle;
  flow::state.FrameCounter = 21;
  scenes::CountMain();
  EXPECT_EQ(menus::state.MenuCursor, 0);
  EXPECT_EQ(menus::state.TitleCursorTargetY, 121);
  EXPECT_EQ(menus::state.TitleCursorY, 121.0f);

  // From play: the list comes back on the row played, the alternative deselected.
  menus::state.MenuCursor = 9;
  menus::state.ScrollTarget = 1080;
  menus::state.AltChosen = true;
  // Clears the -1 left by the first block, so the last check shows that the way back from play
  // sets no latch.
  menus::state.ConfirmHeld = 0;
  flow::state.SceneState = flow::PlayToSelect;
  flow::state.FrameCounter = 21;
  scenes::CountMain();
  EXPECT_FALSE(menus::state.AltChosen);
  EXPECT_EQ(menus::state.MenuCursor, 9);
  EXPECT_EQ(menus::state.ScrollTarget, 1080);
  flow::state.FrameCounter = 40;
  scenes::CountMain();
  EXPECT_EQ(menus::state.ConfirmHeld, 0);
}

TEST_F(Transitions, IntoPlayResetsTheCountersThenStartsTheClock) {
  // Five counters at 7 add up to 35, so the single sum checked below is 0 only once they have been
  // cleared.
  play::state.GreatCount = play::state.GoodCount = play::state.BadCount = play::state.PoorCount =
      play::state.Combo = 7;
  play::state.Score = 5.0;
  play::state.Gauge = 90.0;
  play::state.LastJudge = chart::kJudgeGood;
  chart::state.SelectedChart = 27;
  flow::state.SceneState = flow::SelectToPlay;
  flow::state.FrameCounter = 21;
  scenes::CountMain();
  EXPECT_EQ(flow::state.SceneState, flow::SelectToPlayOpening);
  EXPECT_EQ(play::state.GreatCount + play::state.GoodCount + play::state.BadCount +
                play::state.PoorCount + play::state.Combo,
            0);
  EXPECT_EQ(play::state.Score, 0.0);
  EXPECT_EQ(play::state.Gauge, 22.0);
  EXPECT_EQ(play::state.LastJudge, chart::kJudgeNone);
  // Set after the step at 21, so that only the step at 40 can account for the zeros checked below.
  play::state.CurrentTick = 9;
  play::state.NextTickTime = 3.0;
  play::state.ScanStart = 4;
  play::state.FirstBar = 2;
  // Sixteen below the 32-bit wrap: the start time must keep the full unsigned clock value.
  headless::S().clock = 0xFFFFFFF0u;
  flow::state.FrameCounter = 40;
  scenes::CountMain();
  EXPECT_EQ(flow::state.SceneState, flow::Play);
  EXPECT_EQ(flow::state.FrameCounter, 0);
  EXPECT_EQ(play::state.CurrentTick, 0);
  EXPECT_EQ(play::state.NextTickTime, 0.0);
  EXPECT_EQ(play::state.ScanStart, 0);
  EXPECT_EQ(play::state.FirstBar, 0);
  EXPECT_EQ(play::state.PlayStartTime, 0xFFFFFFF0u);
}

TEST_F(Transitions, RoutinesActOnlyAtTwentyOneAndForty) {
  for (int32_t scene : kTransitionCodes) {
    // Includes the direct neighbours of both acting counters, 20 and 22, 39 and 41. Nothing may
    // change in any combination, so no reset is needed between them.
    for (int32_t counter : {0, 1, 20, 22, 39, 41, 100}) {
      flow::state.SceneState = scene;
      flow::state.FrameCounter = counter;
      scenes::CountMain();
      EXPECT_EQ(flow::state.SceneState, scene) << scene << " at " << counter;
      EXPECT_EQ(flow::state.FrameCounter, counter);
    }
  }
}

// Every scene code by name: the transitions' two halves show the wipe, the four screens do not.
TEST(WipeRule, ExactlyTheTransitionCodes) {
  for (int32_t screen : {flow::Title, flow::Select, flow::Play, flow::HiScore})
    EXPECT_FALSE(flow::IsTransitionCode(screen)) << screen;
  // The same eleven codes as kTransitionCodes; a new transition has to be added to both lists to
  // be covered.
  for (int32_t transition : {flow::TitleToSelect, flow::TitleToSelectOpening, flow::TitleToHiScore,
                             flow::TitleToHiScoreOpening, flow::SelectToPlay,
                             flow::SelectToPlayOpening, flow::BackTitle, flow::BackTitleFromViewer,
                             flow::BackTitleOpening, flow::PlayToSelect, flow::PlayToSelectOpening})
    EXPECT_TRUE(flow::IsTransitionCode(transition)) << transition;
}

}  // namespace
