// app_test.cpp: the frame loop's pacing, the one exit path and its error report.
#include <climits>

#include "fixture.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "records/store.h"

namespace {

using testing_support::GameTest;
using testing_support::ReadText;
using testing_support::RunUntilExit;

// A code that is neither a screen nor a transition.
constexpr int32_t kNoScene = 3;

class FrameLoop : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    flow::state.SceneState = kNoScene;  // no screen handles it: the frame stays white
  }
};

TEST(FrameBudgetTable, SixteenOnlyWhenCounterIsAMultipleOfThree) {
  struct Case {
    int32_t counter;
    int32_t budget;
  } cases[] = {{0, 16},  {1, 17},  {2, 17},  {3, 16},  {4, 17},  {6, 16},  {9, 16},
               {41, 17}, {-1, 17}, {-2, 17}, {-3, 16}, {-4, 17}, {-6, 16}, {INT_MIN + 1, 17}};
  for (const Case& c : cases) EXPECT_EQ(app::FrameBudget(c.counter), c.budget) << c.counter;
}

TEST_F(FrameLoop, FramesStartOnTheSixteenSeventeenSeventeenSchedule) {
  // One yield costs 1 virtual ms at the top of the frame and 1 per wait iteration; the budget
  // runs from after the top yield, so a frame lasts its budget plus the two yields around it.
  std::vector<uint32_t> starts;
  for (int i = 0; i < 6; ++i) {
    app::RunFrame();
    starts.push_back(app::state.FrameStartTime);
  }
  for (size_t i = 1; i < starts.size(); ++i) {
    int32_t counter = static_cast<int32_t>(i);  // FrameCounter of the earlier frame
    EXPECT_EQ(starts[i] - starts[i - 1], static_cast<uint32_t>(app::FrameBudget(counter) + 2))
        << "frame " << i;
  }
}

TEST_F(FrameLoop, TransitionResetGivesTheBudgetOfTheNewCounter) {
  // A handler that resets FrameCounter to 0 gives that frame 16 ms; to 1, 17 ms.
  flow::state.FrameCounter = 4;
  uint32_t before = headless::S().clock;
  app::RunFrame();  // counter 5: 17
  EXPECT_EQ(headless::S().clock - before, 17u + 2u);
  flow::state.FrameCounter = -1;  // the next frame counts 0
  before = headless::S().clock;
  app::RunFrame();
  EXPECT_EQ(flow::state.FrameCounter, 0);
  EXPECT_EQ(headless::S().clock - before, 16u + 2u);
}

TEST_F(FrameLoop, AnOverrunningFrameIsFollowedAtOnceWithoutDebt) {
  headless::S().presentWorkMs = 30;
  uint32_t before = headless::S().clock;
  app::RunFrame();
  EXPECT_EQ(headless::S().clock - before, 1u + 30u);  // no wait at all
  headless::S().presentWorkMs = 0;
  before = headless::S().clock;
  app::RunFrame();  // the next frame gets its normal budget, nothing made up
  EXPECT_EQ(headless::S().clock - before, static_cast<uint32_t>(app::FrameBudget(2) + 2));
}

TEST_F(FrameLoop, AHostDrivenLoopRunsAFrameOnlyOnceItsBudgetIsSpent) {
  // A page calls the game whenever its timer fires; a frame runs only when it is due, and the
  // answer is how long until the next one.
  bool ran = false;
  EXPECT_EQ(app::HostFrameTick(ran), app::FrameBudget(1));  // the first frame runs at once
  EXPECT_TRUE(ran);
  EXPECT_EQ(flow::state.FrameCounter, 1);
  headless::S().clock += static_cast<uint32_t>(app::FrameBudget(1) - 1);
  EXPECT_EQ(app::HostFrameTick(ran), 1);  // early: nothing runs
  EXPECT_FALSE(ran);
  EXPECT_EQ(flow::state.FrameCounter, 1);
  headless::S().clock += 1;
  EXPECT_EQ(app::HostFrameTick(ran), app::FrameBudget(2));
  EXPECT_TRUE(ran);
  EXPECT_EQ(flow::state.FrameCounter, 2);

  // An overrun: the next frame is due at once, and the one after gets its plain budget.
  headless::S().clock += static_cast<uint32_t>(app::FrameBudget(2));
  headless::S().presentWorkMs = 40;
  EXPECT_EQ(app::HostFrameTick(ran), 0);
  EXPECT_TRUE(ran);
  headless::S().presentWorkMs = 0;
  EXPECT_EQ(app::HostFrameTick(ran), app::FrameBudget(4));
  EXPECT_TRUE(ran);
  EXPECT_EQ(flow::state.FrameCounter, 4);
}

TEST_F(FrameLoop, WaitWithZeroOrLessReturnsAtOnce) {
  for (int32_t ms : {0, -1, -17, INT_MIN}) {
    uint32_t before = headless::S().clock;
    app::WaitMs(ms);
    EXPECT_EQ(headless::S().clock, before) << ms;
  }
}

TEST_F(FrameLoop, WaitWorksAcrossTheClockWrap) {
  headless::S().clock = 0xFFFFFFF0u;
  app::WaitMs(40);
  EXPECT_EQ(headless::S().clock, 0xFFFFFFF0u + 41u);
}

TEST_F(FrameLoop, WaitNeverReturnsEarlyAndEndsOnThePollAfterItsTime) {
  // Yields of 1 to 3 virtual ms: the last reading before a yield may jump past the end.
  for (uint32_t step : {1u, 2u, 3u}) {
    for (int32_t ms : {1, 2, 3, 5, 16, 17, 40}) {
      headless::S().yieldStepMs = step;
      headless::S().clock = 1000;
      app::WaitMs(ms);
      uint32_t waited = headless::S().clock - 1000;
      EXPECT_GE(waited, static_cast<uint32_t>(ms)) << ms << " ms, yields of " << step;
      EXPECT_LE(waited, static_cast<uint32_t>(ms) + 2 * step) << ms << " ms, yields of " << step;
    }
  }
}

TEST_F(FrameLoop, WaitSleepsAllButItsLastStretch) {
  // Each yield costs 1 virtual ms here, and one comes with every sleep of a few ms: a wait that
  // polled all the way would sleep nothing.
  uint32_t before = headless::S().clock;
  app::WaitMs(100);
  EXPECT_EQ(headless::S().clock - before, 101u);
  EXPECT_GE(headless::S().sleptMs, 75u);
  // A frame still lasts its budget plus the yields around it (the schedule test above), and it
  // sleeps through most of it.
  headless::S().sleptMs = 0;
  before = headless::S().clock;
  app::RunFrame();
  EXPECT_EQ(headless::S().clock - before, static_cast<uint32_t>(app::FrameBudget(1) + 2));
  EXPECT_GE(headless::S().sleptMs, 10u);
}

TEST_F(FrameLoop, CloseRequestDuringTheWaitEndsTheProcessThere) {
  app::store.SettingsLoaded = true;
  headless::S().closeAfterYields = 1;  // arrives at the second yield, after the first sleep
  uint32_t before = headless::S().clock;
  EXPECT_EQ(RunUntilExit([] { app::WaitMs(100); }), 0);
  EXPECT_EQ(headless::S().sleeps, 1);  // the rest of the wait never ran
  EXPECT_EQ(headless::S().clock - before, 2u + headless::S().sleptMs);
  EXPECT_TRUE(headless::S().messageBoxes.empty());
  // A close saves like any exit.
  EXPECT_NE(ReadText(dir.File("kest.ini")).find("Key=\"KESTROVAN\""), std::string::npos);
}

TEST_F(FrameLoop, FrameCounterOverflowEndsTheProgramAsMain) {
  flow::state.FrameCounter = INT32_MAX;
  EXPECT_EQ(RunUntilExit([] { base::Trap("Main", [] { app::RunFrame(); }); }), 1);
  EXPECT_EQ(app::state.LastExit.number, 6);
  EXPECT_EQ(app::state.LastExit.procedure, "Main");
}

TEST(ErrorReport, LineRunsDateAndTimeToTheirPrintZones) {
  struct Case {
    std::string date, time, expected;
  } cases[] = {
      {"2026-12-16", "01:23:45", "2026-12-16    01:23:45      ErrorNo.53 File not found @StartUp"},
      {"16.12.26", "1:23", "16.12.26      1:23          ErrorNo.53 File not found @StartUp"},
      {"16 December 2026", "01:23:45 PM",
       "16 December 2026            01:23:45 PM   ErrorNo.53 File not found @StartUp"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::ErrorReportLine(c.date, c.time, 53, "File not found", "StartUp"), c.expected);
  EXPECT_EQ(app::ErrorReportLine("d", "t", -5, "x", "P").substr(28), "ErrorNo.-5 x @P");
}

class Exit : public GameTest {};

TEST_F(Exit, AnErrorAppendsOneLineAndShowsTheMessageBox) {
  app::store.SettingsLoaded = true;
  EXPECT_EQ(RunUntilExit([] { base::ErrorExit(9, "Subscript out of range", "KeySelect"); }), 1);
  EXPECT_EQ(RunUntilExit([] { base::ErrorExit(11, "Division by zero", "CountPlay"); }), 1);
  std::string report = ReadText(dir.File("error.txt"));
  size_t first = report.find("ErrorNo.9 Subscript out of range @KeySelect\r\n");
  size_t second = report.find("ErrorNo.11 Division by zero @CountPlay\r\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  ASSERT_EQ(headless::S().messageBoxes.size(), 2u);
  EXPECT_EQ(headless::S().messageBoxes[0],
            "MIRKOVANE|KeySelectでエラーが発生したので強制終了しました。\r"
            "エラーの詳細はerror.txtを参照してください。");
}

TEST_F(Exit, NoErrorMeansNoReportAndExitStatusZero) {
  struct Case {
    int32_t number;
    std::string description, procedure;
    int status;
  } cases[] = {
      {0, "", "", 0},                   // menu exit, window close
      {0, "something", "KeyTitle", 0},  // number 0 is never an error
      {5, "", "KeyTitle", 1},           // silent, but still a failure for the caller
      {5, "Invalid", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunUntilExit([&] { base::ErrorExit(c.number, c.description, c.procedure); }),
              c.status);
  }
  EXPECT_FALSE(platform::FileExists(dir.File("error.txt")));
  EXPECT_TRUE(headless::S().messageBoxes.empty());
}

TEST_F(Exit, AnUnwritableReportStillShowsTheBox) {
  app::store.SettingsLoaded = true;
  platform::Faults().failOpenForWrite = true;
  EXPECT_EQ(RunUntilExit([] { base::ErrorExit(53, "File not found", "StartUp"); }), 1);
  EXPECT_EQ(headless::S().messageBoxes.size(), 1u);
}

TEST_F(Exit, NothingIsSavedBeforeTheSettingsWereLoaded) {
  testing_support::WriteText(dir.File("kest.ini"), "[Main]\nKey=OTHER\n");
  testing_support::WriteBytes(dir.File("score.ini"), std::vector<uint8_t>(45, 7));
  EXPECT_EQ(RunUntilExit([] { base::ErrorExit(5, "No display", "StartUp"); }), 1);
  EXPECT_EQ(ReadText(dir.File("kest.ini")), "[Main]\nKey=OTHER\n");
  EXPECT_EQ(testing_support::ReadBytes(dir.File("score.ini")), std::vector<uint8_t>(45, 7));
  EXPECT_TRUE(platform::FileExists(dir.File("error.txt")));
}

}  // namespace
