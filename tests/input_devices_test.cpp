// input_devices_test.cpp: reading the keyboard and the stick, focus loss, the zoom keys and the
// error trap of the input step.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "input_scenario.h"
#include "menus/menus.h"
#include "play/play.h"
#include "scenes/scenes.h"

namespace {

class InputDevices : public input_scenario::MenuScenario {};

TEST_F(InputDevices, InactiveWindowReadsNothingAndKeepsTheLastSnapshot) {
  struct Case {
    const char* name;
    bool joystick;
    int expectedJoystickAcquires;
  } cases[] = {{"keyboard only", false, 0}, {"with joystick", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    if (c.joystick) AttachJoystick();
    flow::state.SceneState = flow::TitleToSelect;  // no handler: only the devices matter here
    flow::state.FrameCounter = 2;
    headless::State& s = headless::S();

    Press(input::kKeyDown);
    s.joystick.x = -1000;
    s.joystick.buttons[2] = 0x80;
    Frame();
    EXPECT_EQ(s.keyboardReads, 1);

    // Focus goes away while the keys are down; they are released in the background.
    s.windowActive = false;
    Release(input::kKeyDown);
    s.joystick = platform::JoystickState{};
    Frames(3);
    EXPECT_EQ(input::state.FocusLost, 1);
    EXPECT_EQ(s.keyboardReads, 1);
    EXPECT_EQ(input::state.KeyState[input::kKeyDown], 0x80);
    EXPECT_EQ(input::state.JoyState.lX, c.joystick ? -1000 : 0);
    EXPECT_EQ(input::state.JoyState.rgbButtons[2], c.joystick ? 0x80 : 0);
    EXPECT_EQ(s.keyboardAcquires, 0);

    // The first active frame takes the devices back and replaces the snapshot.
    s.windowActive = true;
    Frame();
    EXPECT_EQ(input::state.FocusLost, 0);
    EXPECT_EQ(s.keyboardAcquires, 1);
    EXPECT_EQ(s.joystickAcquires, c.expectedJoystickAcquires);
    EXPECT_EQ(s.keyboardReads, 2);
    EXPECT_EQ(input::state.KeyState[input::kKeyDown], 0);
    EXPECT_EQ(input::state.JoyState.lX, 0);
    EXPECT_EQ(input::state.JoyState.rgbButtons[2], 0);

    // Only once per focus loss.
    Frame();
    EXPECT_EQ(s.keyboardAcquires, 1);
    EXPECT_EQ(s.keyboardReads, 3);
  }
}

TEST_F(InputDevices, StaleSnapshotKeepsDrivingTheMenuWhileInactive) {
  EnterSelect();
  Press(input::kKeyDown);
  Frame();
  ASSERT_EQ(menus::state.MenuCursor, 1);
  headless::S().windowActive = false;
  Release(input::kKeyDown);
  Frames(31);
  // The key still reads as held, so the repeat goes on.
  EXPECT_EQ(menus::state.MenuCursor, 2);
}

TEST_F(InputDevices, WithoutAJoystickTheStickAndButtonsAreNeverSeen) {
  EnterSelect();
  headless::S().joystickAttached = true;  // present, but start-up found none
  headless::S().joystick.x = -1000;
  headless::S().joystick.y = 1000;
  for (int b : {0, 1, 2}) headless::S().joystick.buttons[b] = 0x80;
  menus::state.MenuCursor = 5;
  Frames(40);
  EXPECT_EQ(menus::state.MenuCursor, 5);
  EXPECT_EQ(flow::state.SceneState, flow::Select);
  EXPECT_EQ(input::state.JoyState.lX, 0);
  EXPECT_EQ(input::state.JoyState.lY, 0);
  EXPECT_EQ(input::state.JoyState.rgbButtons[0], 0);
}

TEST_F(InputDevices, ZoomStepsSetClientSizeAndCaption) {
  const std::string base = "Kestrovan VANTREL";
  const std::string untouched = "untouched";
  struct Step {
    int key;
    int16_t level;
    int width, height;
    std::string caption;  // untouched: neither size nor caption may change
  } steps[] = {
      {input::kKeyQ, 0, -1, -1, untouched},  // already at the smallest step
      {input::kKeyW, 1, 180, 240, base + " (x1.5)"}, {input::kKeyW, 2, 240, 320, base + " (x2.0)"},
      {input::kKeyW, 3, 360, 480, base + " (x3.0)"}, {input::kKeyW, 4, 480, 640, base + " (x4.0)"},
      {input::kKeyW, 4, -1, -1, untouched},  // already at the largest step
      {input::kKeyQ, 3, 360, 480, base + " (x3.0)"}, {input::kKeyQ, 2, 240, 320, base + " (x2.0)"},
      {input::kKeyQ, 1, 180, 240, base + " (x1.5)"}, {input::kKeyQ, 0, 120, 160, base},
  };
  headless::State& s = headless::S();
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& st = steps[i];
    SCOPED_TRACE(i);
    s.caption = untouched;
    s.clientWidth = s.clientHeight = -1;
    Press(st.key);
    Frame();
    Release(st.key);
    Frame();
    EXPECT_EQ(input::state.ZoomLevel, st.level);
    EXPECT_EQ(s.clientWidth, st.width);
    EXPECT_EQ(s.clientHeight, st.height);
    EXPECT_EQ(s.caption, st.caption);
  }
}

TEST_F(InputDevices, HoldingAZoomKeyStepsOnce) {
  Press(input::kKeyW);
  Frames(100);
  EXPECT_EQ(input::state.ZoomLevel, 1);
  Press(input::kKeyQ);  // both held: Q steps back once as well
  Frames(100);
  EXPECT_EQ(input::state.ZoomLevel, 0);
}

TEST_F(InputDevices, ZoomWorksInEveryScene) {
  for (int32_t scene :
       {flow::Title, flow::TitleToSelect, flow::TitleToSelectOpening, flow::TitleToHiScore,
        flow::TitleToHiScoreOpening, flow::Select, flow::SelectToPlay, flow::SelectToPlayOpening,
        flow::BackTitle, flow::BackTitleOpening, flow::Play, flow::PlayToSelect,
        flow::PlayToSelectOpening, flow::HiScore, flow::BackTitleFromViewer}) {
    SCOPED_TRACE(scene);
    flow::state.SceneState = scene;
    flow::state.FrameCounter = 5;
    input::state.ZoomLevel = 2;
    input::state.ZoomInHeld = 0;
    Press(input::kKeyW);
    scenes::KeyMain();
    Release(input::kKeyW);
    EXPECT_EQ(input::state.ZoomLevel, 3);
    EXPECT_EQ(headless::S().clientWidth, 360);
  }
}

// A run-time error inside the input step ends the program under the name of the nearest trap.
TEST_F(InputDevices, ErrorsAreReportedUnderTheHandlersName) {
  struct Case {
    const char* procedure;
    int32_t scene;
    void (*arrange)();
    int key;
    int32_t number;
  } cases[] = {
      {"KeyMain", flow::TitleToSelect, [] { input::state.ZoomLevel = INT16_MAX; }, input::kKeyW, 6},
      {"KeyTitle", flow::Title, [] { menus::state.MenuCursor = INT32_MAX; }, input::kKeyDown, 6},
      {"KeySelect", flow::Select, [] { chart::state.SongList.clear(); }, input::kKeySpace, 9},
      {"KeyHiScore", flow::HiScore, [] { chart::state.SongList.clear(); }, input::kKeyRightShift,
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    Restart();
    flow::state.SceneState = c.scene;
    flow::state.FrameCounter = 5;
    c.arrange();
    Press(c.key);
    EXPECT_EQ(testing_support::RunUntilExit([] { scenes::KeyMain(); }), 1);
    EXPECT_EQ(app::state.LastExit.number, c.number);
    EXPECT_EQ(app::state.LastExit.procedure, c.procedure);
  }
}

}  // namespace
