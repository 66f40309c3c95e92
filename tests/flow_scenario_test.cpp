// flow_scenario_test.cpp: whole frames across the screen changes: what the player's keys
// start, what each frame shows, and how held keys carry from one screen to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_scenario.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "play/play.h"

namespace {

class FlowScenario : public input_scenario::MenuScenario {};

// The scenes drawn from the frame that starts a transition on: 20 frames of the old screen,
// 19 of the new one under the wipe, then the new screen alone.
std::vector<int32_t> TransitionFrames(int32_t first, int32_t second, int32_t destination) {
  std::vector<int32_t> drawn(20, first);
  drawn.insert(drawn.end(), 19, second);
  drawn.push_back(destination);
  return drawn;
}

TEST_F(FlowScenario, KeysStartTransitionsOfTwentyAndTwentyFrames) {
  struct Case {
    const char* name;
    void (*enter)();
    int32_t item;  // cursor on the screen before the key
    int key;
    int32_t first, second, destination;
  } cases[] = {
      {"title to select", [] {}, 0, input::kKeySpace, 1, 2, 10},
      {"title to viewer", [] {}, 1, input::kKeyReturn, 6, 7, 40},
      {"select to title", [] { EnterSelect(); }, 3, input::kKeyEscape, 16, 17, 0},
      {"viewer to title", [] { EnterViewer(); }, 3, input::kKeyEscape, 41, 17, 0},
  };
  for (const Case& c : cases) {
    for (int32_t counterBefore : {0, 7, 100000}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", counter " << counterBefore);
      Restart();
      c.enter();
      menus::state.MenuCursor = c.item;
      flow::state.FrameCounter = counterBefore;
      Press(c.key);
      Frame();
      Release(c.key);
      std::vector<int32_t> drawn{flow::state.SceneState};
      for (int32_t scene : Frames(39)) drawn.push_back(scene);
      EXPECT_EQ(drawn, TransitionFrames(c.first, c.second, c.destination));
    }
  }
}

// The first frame a screen takes input in, seen through a fresh press of down: the cursor moves
// at once and the move is stamped with that frame's counter.
TEST_F(FlowScenario, FirstInputFrameAfterArrival) {
  struct Case {
    const char* name;
    void (*leave)();  // from a screen, up to the frame before the destination takes input
    int32_t scene;
    int32_t counter;
  } cases[] = {
      {"title from select",
       [] {
         EnterSelect();
         Press(input::kKeyEscape);
         Frame();
         Release(input::kKeyEscape);
         ASSERT_TRUE(RunUntilScene(flow::Title));
       },
       flow::Title, 41},
      {"title from viewer",
       [] {
         EnterViewer();
         Press(input::kKeyEscape);
         Frame();
         Release(input::kKeyEscape);
         ASSERT_TRUE(RunUntilScene(flow::Title));
       },
       flow::Title, 41},
      {"select from title", [] { EnterSelect(); }, flow::Select, 1},
      {"viewer from title", [] { EnterViewer(); }, flow::HiScore, 1},
      {"select from play",
       [] {
         flow::state.SceneState = flow::PlayToSelect;  // as the end of a chart leaves play
         flow::state.FrameCounter = 1;
         ASSERT_TRUE(RunUntilScene(flow::Select));
       },
       flow::Select, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.leave();
    ASSERT_EQ(flow::state.SceneState, c.scene);
    Press(input::kKeyDown);
    Frame();
    EXPECT_EQ(menus::state.MenuCursor, 1);
    EXPECT_EQ(menus::state.RepeatMark, c.counter);
  }
}

TEST_F(FlowScenario, ConfirmHeldFromTheTitleWaitsForARelease) {
  Press(input::kKeySpace);
  ASSERT_TRUE(RunUntilScene(flow::Select, 60));
  EXPECT_EQ(menus::state.ConfirmHeld, -1);
  Frames(100);
  EXPECT_EQ(flow::state.SceneState, flow::Select);
  Release(input::kKeySpace);
  Frame();
  EXPECT_EQ(menus::state.ConfirmHeld, 0);
  Press(input::kKeySpace);
  Frame();
  EXPECT_EQ(flow::state.SceneState, flow::SelectToPlay);
  EXPECT_EQ(chart::state.SelectedChart, 0);
}

// Back from play, nothing latches the confirm: a held one replays the row's normal chart at once,
// even with right Shift still down, because the way back cleared the alternative.
TEST_F(FlowScenario, ConfirmHeldFromPlayStartsTheNormalChartAgain) {
  menus::state.MenuCursor = 8;
  menus::state.AltChosen = true;
  Press(input::kKeySpace);
  Press(input::kKeyRightShift);
  flow::state.SceneState = flow::PlayToSelect;
  flow::state.FrameCounter = 1;
  ASSERT_TRUE(RunUntilScene(flow::Select));
  Frame();
  EXPECT_EQ(flow::state.SceneState, flow::SelectToPlay);
  EXPECT_EQ(chart::state.SelectedChart, 16);
}

TEST_F(FlowScenario, EscapeHeldAcrossATransitionActsOnce) {
  struct Case {
    const char* name;
    void (*enter)();
  } cases[] = {{"from select", [] { EnterSelect(); }}, {"from viewer", [] { EnterViewer(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.enter();
    Press(input::kKeyEscape);
    ASSERT_TRUE(RunUntilScene(flow::Title, 60));
    Frames(100);  // still held on the title: no jump to the exit item
    EXPECT_EQ(menus::state.MenuCursor, 0);
    EXPECT_EQ(menus::state.TitleCursorY, 121.0f);
    Release(input::kKeyEscape);
    Frame();
    Press(input::kKeyEscape);
    Frame();
    EXPECT_EQ(menus::state.MenuCursor, 2);
    EXPECT_EQ(menus::state.TitleCursorY, 147.0f);
  }
}

// The title has no release latch: a confirm down when it starts taking input acts at once.
TEST_F(FlowScenario, TitleActsOnAConfirmAlreadyDown) {
  struct Case {
    const char* name;
    void (*arrive)();
    int32_t counterBefore;  // FrameCounter before the title's first input frame
  } cases[] = {
      {"at process start", [] { Press(input::kKeyReturn); }, 0},
      {"back from select",
       [] {
         EnterSelect();
         Press(input::kKeyEscape);
         Frame();
         Release(input::kKeyEscape);
         Frames(5);  // the transition takes no input: pressing now is "held on arrival"
         Press(input::kKeyReturn);
         ASSERT_TRUE(RunUntilScene(flow::Title));
       },
       40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.arrive();
    EXPECT_EQ(flow::state.FrameCounter, c.counterBefore);
    Frame();
    EXPECT_EQ(flow::state.SceneState, flow::TitleToSelect);
    EXPECT_EQ(flow::state.FrameCounter, 1);
  }
}

TEST_F(FlowScenario, ZoomKeysWorkDuringATransition) {
  Press(input::kKeySpace);
  Frame();
  Release(input::kKeySpace);
  Frames(5);
  ASSERT_EQ(flow::state.SceneState, flow::TitleToSelect);
  Press(input::kKeyW);
  Frame();
  Release(input::kKeyW);
  Frames(20);
  ASSERT_EQ(flow::state.SceneState, flow::TitleToSelectOpening);
  Press(input::kKeyW);
  Frame();
  EXPECT_EQ(input::state.ZoomLevel, 2);
  EXPECT_EQ(headless::S().clientWidth, 240);
  EXPECT_EQ(headless::S().caption, "Kestrovan VANTREL (x2.0)");
}

}  // namespace

namespace {

// A song whose sounds have not arrived (the browser fetches them after the start): the wipe
// stays closed, asking for that song every frame, and the play begins as usual once they are
// there; nothing of the song is loaded before.
TEST_F(FlowScenario, APlayWaitsWithTheWipeClosedUntilItsSongHasArrived) {
  ASSERT_EQ(headless::S().expectedContent.size(), chart::state.SongList.size());
  for (size_t row = 0; row < chart::state.SongList.size(); ++row)
    EXPECT_EQ(headless::S().expectedContent[row], chart::state.SongList[row].Folder) << row;

  // The game's own content (the build folder links it in).
  platform::folders.AppDir = testing_support::BuildDir() + "/";
  EnterSelect();
  Frame();
  const std::string folder = chart::state.SongList[0].Folder;
  headless::S().missingContent = {folder};
  Press(input::kKeyReturn);
  Frame();
  Release(input::kKeyReturn);
  // The first half as usual, then 30 frames on the closed wipe: no sound loaded, no play.
  std::vector<int32_t> drawn = Frames(50);
  EXPECT_EQ(drawn.back(), flow::SelectToPlay);
  EXPECT_EQ(flow::state.FrameCounter, 20);
  EXPECT_EQ(headless::S().liveSounds, 0);
  ASSERT_EQ(headless::S().contentAsked.size(), 31u);
  EXPECT_EQ(headless::S().contentAsked.front(), folder);

  // Arrived: loaded in the next frame, and the play starts 19 frames after that.
  headless::S().missingContent.clear();
  Frame();
  EXPECT_EQ(flow::state.SceneState, flow::SelectToPlayOpening);
  EXPECT_GT(headless::S().liveSounds, 0);
  drawn = Frames(19);
  EXPECT_EQ(drawn.back(), flow::Play);
  EXPECT_EQ(drawn[17], flow::SelectToPlayOpening);
}

}  // namespace
