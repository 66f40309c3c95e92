// touch_controls_test.cpp: a touch screen's buttons and taps, read with the keyboard in each
// frame: a finger on a lane is judged as that lane's key, a tap on the picture does what its
// place means on the screen shown.
#include <gtest/gtest.h>

#include <vector>

#include "input_scenario.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "play_support.h"
#include "scenes/scenes.h"

namespace {

using play_support::Bg;
using play_support::Note;
// The cases below judge these three zones, in this order, as lanes 13, 11 and 12.
constexpr int kWide = platform::kTouchWideLane;
constexpr int kMiddle = platform::kTouchMiddleLane;
constexpr int kRight = platform::kTouchRightLane;

// Replaces the whole set of fingers: buttons not in the list are lifted, and the state then lasts
// until it is next changed, so Hold({}) is needed to let go.
void Hold(std::vector<int> buttons) {
  for (uint8_t& b : headless::S().touch.buttons) b = 0;
  for (int b : buttons) headless::S().touch.buttons[b] = 0x80;
}

// Leaves a tap for the next frame to read; unlike Hold it describes a single event, not a lasting
// state.
void Tap(int32_t x, int32_t y) {
  headless::S().touch.tapped = true;
  headless::S().touch.tapX = x;
  headless::S().touch.tapY = y;
}

class TouchPlay : public play_support::PlayTest {};

TEST_F(TouchPlay, FingersOnTheLanesAreJudgedAsTheLanesKeys) {
  // What is down during one KeyMain call. Strikes come from the change since the call before: a
  // control that stays down over several frames is judged once, and needs a frame without it
  // before it can strike again.
  struct Frame {
    std::vector<int> fingers;
    std::vector<int> keys;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::vector<int16_t> judged;  // sound of each judgement (the lane kind), in order
  } cases[] = {
      {"each zone strikes its lane",
       {{{kWide}, {}}, {{}, {}}, {{kMiddle}, {}}, {{kRight}, {}}},
       {13, 11, 12}},
      {"a two-finger chord strikes two lanes in one frame", {{{kMiddle, kRight}, {}}}, {11, 12}},
      {"three fingers strike three lanes", {{{kWide, kMiddle, kRight}, {}}}, {11, 12, 13}},
      {"a held finger judges once", {{{kMiddle}, {}}, {{kMiddle}, {}}, {{kMiddle}, {}}}, {11}},
      {"lifted and put down again: two strikes",
       {{{kRight}, {}}, {{}, {}}, {{kRight}, {}}},
       {12, 12}},
      {"a finger and the lane's key are one control",
       {{{kMiddle}, {}}, {{kMiddle}, {input::kKeyZ}}, {{}, {input::kKeyZ}}, {{}, {}}},
       {11}},
      {"the wide lane's finger and its second key are two controls",
       {{{kWide}, {}}, {{kWide}, {input::kKeySpace}}},
       {13, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load({Bg(0, 9), Note(11, 4000, 11), Note(12, 4000, 12), Note(13, 4000, 13)});
    flow::state.SceneState = flow::Play;
    for (const Frame& f : c.frames) {
      Hold(f.fingers);
      // Keys are set afresh in each frame like the fingers. In the case of one shared control the
      // frames hold the finger, the finger and Z, Z alone, then nothing: the lane is down without
      // a gap through the third frame, so it is judged once.
      for (uint8_t& k : headless::S().keys) k = 0;
      for (int k : f.keys) headless::S().keys[k] = 0x80;
      scenes::KeyMain();
    }
    // The order is that of the lanes, not of the list given to Hold, which only sets flags:
    // fingers on wide, middle and right give 11, 12, 13.
    EXPECT_EQ(sounds, c.judged);
    EXPECT_EQ(flow::state.SceneState, flow::Play);
  }
  Hold({});
}

TEST_F(TouchPlay, ABadLaneBindingIsStillError9OfKeyMainAndMenusIgnoreIt) {
  Load({Bg(0, 9)});
  app::store.KeyConfig[app::kBindLane1Key] = 256;
  // The menu frame comes first because the play frame ends the run. Finger and binding are the
  // same for both, so the scene alone makes the difference.
  flow::state.SceneState = flow::Select;
  Hold({kMiddle});
  EXPECT_NO_THROW(scenes::KeyMain());
  flow::state.SceneState = flow::Play;
  EXPECT_EQ(testing_support::RunUntilExit([] { scenes::KeyMain(); }), 1);
  EXPECT_EQ(app::state.LastExit.number, 9);
  EXPECT_EQ(app::state.LastExit.procedure, "KeyMain");
  Hold({});
}

// A finger on a lane is that lane and nothing else, whatever key the lane is bound to: with the
// lane on Escape, Return or Q the finger strikes, and neither leaves the play nor zooms.
TEST_F(TouchPlay, AFingerIsItsLaneWhateverTheLanesKey) {
  for (int32_t key : {input::kKeyEscape, input::kKeyReturn, input::kKeyQ}) {
    SCOPED_TRACE(key);
    Load({Bg(0, 9), Note(11, 4000, 11)});
    app::store.KeyConfig[app::kBindLane1Key] = key;
    flow::state.SceneState = flow::Play;
    const int16_t zoom = input::state.ZoomLevel;
    Hold({kMiddle});
    scenes::KeyMain();
    // A second frame with the finger lifted, so that a release taken for Escape, Return or Q would
    // show as well.
    Hold({});
    scenes::KeyMain();
    EXPECT_EQ(sounds, (std::vector<int16_t>{11}));
    EXPECT_EQ(flow::state.SceneState, flow::Play);
    EXPECT_EQ(input::state.ZoomLevel, zoom);
  }
}

class TouchMenus : public input_scenario::MenuScenario {
 protected:
  void TearDown() override {
    // Clears held buttons and any tap not yet read; they live outside the fixture and could
    // otherwise reach the next test.
    headless::S().touch = platform::TouchState();
    MenuScenario::TearDown();
  }
};

TEST_F(TouchMenus, TitleTapMovesTheCursorToAnItemAndATapOnItConfirms) {
  struct Case {
    const char* name;
    int32_t cursor;
    int32_t y;
    int32_t cursorAfter;
    int32_t scene;
  } cases[] = {
      {"HISCORE from START: the cursor goes there", 0, 138, 1, flow::Title},
      {"the top of its band", 0, 132, 1, flow::Title},
      {"QUIT's row", 1, 151, 2, flow::Title},
      {"START under the cursor starts", 0, 125, 0, flow::TitleToSelect},
      {"HISCORE under the cursor opens the viewer", 1, 134, 1, flow::TitleToHiScore},
      {"above the menu: nothing", 0, 100, 0, flow::Title},
      {"below the menu: nothing", 0, 158, 0, flow::Title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    menus::state.MenuCursor = c.cursor;
    // The rows stand 13 pixels apart, at 121, 134 and 147, and the target is set along with the
    // cursor so that the two agree. A row's band begins above its target: a tap at 132 already
    // counts as row 1.
    menus::state.TitleCursorTargetY = 121 + 13 * c.cursor;
    Tap(60, c.y);
    Frame();
    EXPECT_EQ(menus::state.MenuCursor, c.cursorAfter);
    EXPECT_EQ(menus::state.TitleCursorTargetY, 121 + 13 * c.cursorAfter);
    EXPECT_EQ(flow::state.SceneState, c.scene);
    // A tap acts once.
    Frames(3);
    EXPECT_EQ(menus::state.MenuCursor, c.cursorAfter);
  }
}

TEST_F(TouchMenus, TwoTapsOnQuitEndTheGame) {
  Tap(60, 150);
  Frame();
  // Fatal, because the second tap confirms only if the first has put the cursor on QUIT; otherwise
  // it would merely move it there.
  ASSERT_EQ(menus::state.MenuCursor, 2);
  Tap(60, 150);
  EXPECT_EQ(testing_support::RunUntilExit([] { Frame(); }), 0);
}

TEST_F(TouchMenus, ListTapsMoveBesideTheBannerAndConfirmOnIt) {
  struct Case {
    const char* name;
    bool viewer;
    int32_t x, y;
    int32_t cursorAfter;  // from row 4
    int32_t scene;
  } cases[] = {
      {"left of the banner: previous", false, 5, 60, 3, flow::Select},
      {"right of the banner: next", false, 110, 60, 5, flow::Select},
      {"on the banner: the row's chart is played", false, 60, 60, 4, flow::SelectToPlay},
      {"above the strip: nothing", false, 60, 20, 4, flow::Select},
      {"below the strip: nothing", false, 110, 100, 4, flow::Select},
      {"viewer, left: previous", true, 5, 48, 3, flow::HiScore},
      {"viewer, right: next", true, 110, 48, 5, flow::HiScore},
      {"viewer, on the banner: nothing", true, 60, 48, 4, flow::HiScore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    if (c.viewer)
      EnterViewer();
    else
      EnterSelect();
    Frames(2);
    menus::state.MenuCursor = 4;
    Tap(c.x, c.y);
    Frame();
    EXPECT_EQ(menus::state.MenuCursor, c.cursorAfter);
    EXPECT_EQ(flow::state.SceneState, c.scene);
    if (c.scene == flow::SelectToPlay) {
      // The list row is not the chart number: row 4 gives chart 8 here, and row 9 with its
      // alternative gives 19 in the next test.
      EXPECT_EQ(chart::state.SelectedChart, 8);
    }
  }
}

TEST_F(TouchMenus, AlternativeAndBackButtonsActAsRightShiftAndEscape) {
  EnterSelect();
  Frames(2);
  menus::state.MenuCursor = 9;  // a row with an alternative chart
  Hold({platform::kTouchAlternative});
  Frame();
  EXPECT_TRUE(menus::state.AltChosen);
  // The alternative button is still held during this frame, and holding it must not undo the
  // choice.
  Tap(60, 60);
  Frame();
  EXPECT_EQ(flow::state.SceneState, flow::SelectToPlay);
  EXPECT_EQ(chart::state.SelectedChart, 19);

  Restart();
  EnterViewer();
  Hold({platform::kTouchBack});
  Frame();
  EXPECT_EQ(flow::state.SceneState, flow::BackTitleFromViewer);
}

TEST_F(TouchMenus, PreviousAndNextButtonsRepeatWhileHeldLikeTheArrows) {
  EnterSelect();
  Frames(2);
  Hold({platform::kTouchNext});
  // The first step falls in frame 0 and the second in frame 31, not 30; 40 frames are enough to
  // catch a repeat that comes too early or a step too many.
  std::vector<int32_t> trace = CursorTrace(40);
  // At once, then again once more than 30 frames passed.
  EXPECT_EQ(input_scenario::Changes(trace, 0),
            (std::vector<std::pair<int, int32_t>>{{0, 1}, {31, 2}}));
}

}  // namespace
