// menu_controls_test.cpp: cursor movement with auto-repeat, confirm, the alternative chart and
// Escape on the title, song-select and high-score screens, driven frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "input_scenario.h"
#include "menus/menus.h"
#include "play/play.h"

namespace {

using input_scenario::Changes;
// Adds nothing to MenuScenario, so each test starts on the title screen with the catalogue filled
// and no joystick until AttachJoystick is called.
class MenuControls : public input_scenario::MenuScenario {};
using Moves = std::vector<std::pair<int, int32_t>>;

// The position variable each screen keeps in step with its cursor.
int32_t TitleY(int32_t item) { return 121 + 13 * item; }
// Select screen and viewer share one scroll target that advances 120 per row, so the last row, 13,
// expects 1560.
int32_t Scroll(int32_t row) { return row * 120; }

// The cursor trace is reduced to the frames in which it changed and compared as a whole, so an
// early, late, missing or extra move fails the same check. A key pressed before the trace acts in
// frame 0, which puts row n at frame 31 * (n - 1): row 1 at 0, row 2 at 31, row 13 at 372.
TEST_F(MenuControls, HeldDirectionMovesAtOnceThenEvery31FramesAndStopsAtTheEnd) {
  struct Screen {
    const char* name;
    // Runs after Restart, which already leaves the game on the title, so the title row has nothing
    // to do here.
    std::function<void()> enter;
    int32_t last;
    std::function<int32_t(int32_t)> position;  // expected position variable for a cursor
    // Points at the live variable, so the value is read when a check dereferences it, not when the
    // table is built.
    const int32_t* actual;
  } screens[] = {
      {"title", [] {}, 2, TitleY, &menus::state.TitleCursorTargetY},
      {"select", [] { EnterSelect(); }, 13, Scroll, &menus::state.ScrollTarget},
      {"viewer", [] { EnterViewer(); }, 13, Scroll, &menus::state.ScrollTarget},
  };
  for (const Screen& sc : screens) {
    SCOPED_TRACE(sc.name);
    Restart();
    sc.enter();

    Press(input::kKeyDown);
    // Long enough for every move plus a tail in which a wrap would show. With last = 13 that is
    // 503 frames; the final move falls in frame 372 and leaves 130 more, over four repeat periods.
    std::vector<int32_t> down = CursorTrace(31 * sc.last + 100);
    Moves expectDown;
    for (int32_t row = 1; row <= sc.last; ++row) expectDown.emplace_back(31 * (row - 1), row);
    EXPECT_EQ(Changes(down, 0), expectDown);  // stays on the last row: no wrap
    EXPECT_EQ(*sc.actual, sc.position(sc.last));

    // Both changes happen between two frames, so the next frame sees only up, as a new press, and
    // moves at once.
    Release(input::kKeyDown);
    Press(input::kKeyUp);
    std::vector<int32_t> up = CursorTrace(31 * sc.last + 100);
    Moves expectUp;
    // The same timing counted from the bottom: for the title, with last = 2, the list is (0, 1),
    // (31, 0).
    for (int32_t row = sc.last - 1; row >= 0; --row)
      expectUp.emplace_back(31 * (sc.last - 1 - row), row);
    EXPECT_EQ(Changes(up, sc.last), expectUp);
    EXPECT_EQ(*sc.actual, sc.position(0));
    Release(input::kKeyUp);
  }
}

// Two held directions are settled by which was pressed later. The steps build on each other: the
// cursor goes 5, 6, 5, 4, 5, and each trace starts from the value the one before it ended on.
TEST_F(MenuControls, NewerPressWinsAndEqualAgesCancel) {
  EnterSelect();
  menus::state.MenuCursor = 5;

  Press(input::kKeyDown);
  Frames(10);
  ASSERT_EQ(menus::state.MenuCursor, 6);

  // Up pressed while down is held moves up at once and keeps repeating up.
  Press(input::kKeyUp);
  std::vector<int32_t> both = CursorTrace(32);
  EXPECT_EQ(Changes(both, 6), (Moves{{0, 5}, {31, 4}}));

  // Releasing up hands over to the held down, but only 31 frames after the last move.
  Release(input::kKeyUp);
  // The last move fell in the final frame of the previous trace, so 31 frames later is index 30
  // here, not 31. The 40 frames end before the following repeat, due at index 61.
  std::vector<int32_t> downAgain = CursorTrace(40);
  EXPECT_EQ(Changes(downAgain, 4), (Moves{{30, 5}}));

  // Both pressed in the same frame: equally new, nothing moves.
  Release(input::kKeyDown);
  // One frame with nothing held, so that the two presses below both count as new and equally old.
  Frame();
  Press(input::kKeyDown);
  Press(input::kKeyUp);
  EXPECT_EQ(Changes(CursorTrace(100), 5), Moves{});
}

// Each case applies one input for a single frame from row 5. Left and up both step back, right and
// down both step on, and a deflection of 1 already counts as a direction. Button 3 and left Shift
// do nothing here.
TEST_F(MenuControls, StickArrowsAndButtonsDriveTheSelectScreen) {
  struct Case {
    const char* name;
    void (*apply)();
    int32_t cursor;  // from row 5
    int32_t scene;
  } cases[] = {
      {"up arrow", [] { Press(input::kKeyUp); }, 4, flow::Select},
      {"left arrow", [] { Press(input::kKeyLeft); }, 4, flow::Select},
      {"down arrow", [] { Press(input::kKeyDown); }, 6, flow::Select},
      {"right arrow", [] { Press(input::kKeyRight); }, 6, flow::Select},
      {"stick left", [] { headless::S().joystick.x = -1000; }, 4, flow::Select},
      {"stick up", [] { headless::S().joystick.y = -1000; }, 4, flow::Select},
      {"stick right", [] { headless::S().joystick.x = 1000; }, 6, flow::Select},
      {"stick down", [] { headless::S().joystick.y = 1000; }, 6, flow::Select},
      {"stick barely right", [] { headless::S().joystick.x = 1; }, 6, flow::Select},
      {"space", [] { Press(input::kKeySpace); }, 5, flow::SelectToPlay},
      {"return", [] { Press(input::kKeyReturn); }, 5, flow::SelectToPlay},
      {"button 0", [] { headless::S().joystick.buttons[0] = 0x80; }, 5, flow::SelectToPlay},
      {"button 1", [] { headless::S().joystick.buttons[1] = 0x80; }, 5, flow::SelectToPlay},
      {"button 2", [] { headless::S().joystick.buttons[2] = 0x80; }, 5, flow::SelectToPlay},
      {"button 3", [] { headless::S().joystick.buttons[3] = 0x80; }, 5, flow::Select},
      {"left shift", [] { Press(input::kKeyLeftShift); }, 5, flow::Select},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Has to follow Restart and precede the input: the stick is read only when start-up counted a
    // joystick, and this sets that count as well as the device.
    AttachJoystick();
    EnterSelect();
    Frame();  // confirm released: the select screen takes a confirm from now on
    menus::state.MenuCursor = 5;
    c.apply();
    Frame();
    EXPECT_EQ(menus::state.MenuCursor, c.cursor);
    EXPECT_EQ(flow::state.SceneState, c.scene);
  }
}

// A row's chart number is twice the row, plus one for the alternative: row 12 gives 24, or 25 with
// Shift.
TEST_F(MenuControls, SelectConfirmPicksTheChartOfTheRow) {
  enum Shift { kNone, kHeldBefore, kPressedWithConfirm };
  struct Case {
    const char* name;
    int32_t row;
    Shift shift;
    int16_t chart;
  } cases[] = {
      {"first row", 0, kNone, 0},
      {"shift on a row without alternative", 0, kHeldBefore, 0},
      {"shift on the last row, no alternative", 13, kHeldBefore, 26},
      {"row with alternative, no shift", 2, kNone, 4},
      {"row with alternative, shift held", 2, kHeldBefore, 5},
      {"row 12 with alternative, shift held", 12, kHeldBefore, 25},
      // The confirm uses the previous frame's choice: shift has to be down first.
      {"shift pressed with the confirm", 2, kPressedWithConfirm, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    EnterSelect();
    menus::state.MenuCursor = c.row;
    // A value other than 0, so the check below shows that the confirm resets the tick.
    play::state.CurrentTick = 99;
    if (c.shift == kHeldBefore) Press(input::kKeyRightShift);
    // This frame does two jobs: it lets the select screen see confirm released, and it records the
    // Shift choice that the next frame's confirm will use.
    Frame();
    if (c.shift == kPressedWithConfirm) Press(input::kKeyRightShift);
    Press(input::kKeySpace);
    Frame();
    EXPECT_EQ(flow::state.SceneState, flow::SelectToPlay);
    EXPECT_EQ(flow::state.FrameCounter, 1);
    EXPECT_EQ(play::state.CurrentTick, 0);
    EXPECT_EQ(chart::state.SelectedChart, c.chart);
    // Catches a number that no chart has, such as 1, which row 0 would give if Shift were taken
    // without asking whether the row has an alternative.
    EXPECT_NE(chart::FindChart(chart::state.SelectedChart), nullptr);
  }
}

// Right Shift held on a row with an alternative, then a move and a confirm in the same frame:
// the alternative counts only when the row now under the cursor has one.
TEST_F(MenuControls, ConfirmWithAMoveTakesTheAlternativeOnlyWhereThereIsOne) {
  struct Case {
    const char* name;
    int32_t from;
    int key;
    int32_t to;
    int16_t chart;
  } cases[] = {
      {"down onto a row without alternative", 2, input::kKeyDown, 3, 6},
      {"up onto a row without alternative", 2, input::kKeyUp, 1, 2},
      {"down onto the last row", 12, input::kKeyDown, 13, 26},
      {"down onto a row with alternative", 8, input::kKeyDown, 9, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    EnterSelect();
    menus::state.MenuCursor = c.from;
    Press(input::kKeyRightShift);
    Frame();
    // Precondition of every case: the choice was made on the starting row, so the next frame
    // begins with it set.
    ASSERT_TRUE(menus::state.AltChosen);
    Press(c.key);
    Press(input::kKeySpace);
    // The move is applied before the confirm, so the chart belongs to the new row. From row 2 down
    // to row 3 the result is 6, not 7, although Shift is still held; from row 8 to row 9 it is 19,
    // since row 9 has an alternative.
    Frame();
    EXPECT_EQ(menus::state.MenuCursor, c.to);
    EXPECT_EQ(flow::state.SceneState, flow::SelectToPlay);
    EXPECT_EQ(chart::state.SelectedChart, c.chart);
    EXPECT_NE(chart::FindChart(chart::state.SelectedChart), nullptr);
  }
}

TEST_F(MenuControls, EscapeWithConfirmOnSelectGoesBackToTheTitle) {
  EnterSelect();
  Frame();
  menus::state.MenuCursor = 4;
  Press(input::kKeyEscape);
  Press(input::kKeySpace);
  Frame();
  // The confirm ran first and chose the chart; Escape then overrode the scene.
  EXPECT_EQ(chart::state.SelectedChart, 8);
  EXPECT_EQ(flow::state.SceneState, flow::BackTitle);
  EXPECT_EQ(flow::state.FrameCounter, 1);
  Release(input::kKeyEscape);
  Release(input::kKeySpace);
  // The way back needs no further input and has to reach the title within 40 frames.
  EXPECT_TRUE(RunUntilScene(flow::Title, 40));
}

TEST_F(MenuControls, TitleConfirmStartsTheItemUnderTheCursor) {
  struct Case {
    int32_t item;
    int32_t scene;
  } cases[] = {{0, flow::TitleToSelect}, {1, flow::TitleToHiScore}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Restart();
    // Far from 1, so the check after the frame fails unless the confirm restarts the count.
    flow::state.FrameCounter = 500;
    menus::state.MenuCursor = c.item;
    Press(input::kKeyReturn);
    Frame();
    EXPECT_EQ(flow::state.SceneState, c.scene);
    EXPECT_EQ(flow::state.FrameCounter, 1);
  }
}

TEST_F(MenuControls, TitleExitItemAndEscapeEndTheProgram) {
  struct Case {
    const char* name;
    int32_t item;
    // A negative value stands for joystick button 0; it must not reach Press, which uses the code
    // as an array index.
    int key;
  } cases[] = {
      {"confirm on the exit item", 2, input::kKeySpace},
      {"button on the exit item", 2, -1},
      {"escape on the exit item", 2, input::kKeyEscape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    AttachJoystick();
    menus::state.MenuCursor = c.item;
    if (c.key < 0)
      headless::S().joystick.buttons[0] = 0x80;
    else
      Press(c.key);
    // The program ends inside the frame, so the helper runs it and hands back the exit code. A
    // normal exit gives 0, error number 0 and no procedure name, and writes no error.txt.
    EXPECT_EQ(testing_support::RunUntilExit([] { Frame(); }), 0);
    EXPECT_EQ(app::state.LastExit.number, 0);
    EXPECT_EQ(app::state.LastExit.procedure, "");
    EXPECT_FALSE(platform::FileExists(platform::folders.AppDir + "error.txt"));
  }
}

TEST_F(MenuControls, FirstEscapeOnTheTitleJumpsToExitSecondLeaves) {
  menus::state.MenuCursor = 0;
  Press(input::kKeyEscape);
  Frames(60);  // held: one jump, no exit
  EXPECT_EQ(menus::state.MenuCursor, 2);
  EXPECT_EQ(menus::state.TitleCursorTargetY, 147);
  // The moving position has reached the target, 121 + 13 * 2 = 147, exactly by the end of the 60
  // frames.
  EXPECT_EQ(menus::state.TitleCursorY, 147.0f);
  Release(input::kKeyEscape);
  // Escape has to be seen released for a frame; otherwise the second press would read as the same
  // long hold, which does not leave.
  Frame();
  Press(input::kKeyEscape);
  EXPECT_EQ(testing_support::RunUntilExit([] { Frame(); }), 0);
}

TEST_F(MenuControls, ViewerTracksTheAlternativeTakesNoConfirmAndEscapesToTheTitle) {
  EnterViewer();
  struct Step {
    const char* name;
    int32_t row;
    bool shift;
    bool alt;
  } steps[] = {
      {"row with alternative, shift", 2, true, true},
      {"row without alternative, shift", 3, true, false},
      {"row with alternative, no shift", 9, false, false},
  };
  // The steps share one viewer session. The second keeps Shift down on a row without an
  // alternative, so the flag set by the first has to drop; the third has an alternative but no
  // Shift.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    menus::state.MenuCursor = st.row;
    st.shift ? Press(input::kKeyRightShift) : Release(input::kKeyRightShift);
    Frame();
    EXPECT_EQ(menus::state.AltChosen, st.alt);
  }
  // Space stays down through the Escape below, so the viewer must ignore it both alone and
  // together with Escape.
  Press(input::kKeySpace);
  Frames(5);
  EXPECT_EQ(flow::state.SceneState, flow::HiScore);
  Press(input::kKeyEscape);
  Frame();
  EXPECT_EQ(flow::state.SceneState, flow::BackTitleFromViewer);
  EXPECT_EQ(flow::state.FrameCounter, 1);
}

}  // namespace
