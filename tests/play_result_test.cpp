// play_result_test.cpp: the clear lamp and the best score of a finished play, and the record
// reaching "score.ini" at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "play_support.h"

namespace {

using namespace play_support;

// Drives play::HiScoreCheck, which turns the counts, gauge and score of a play into a clear lamp
// and a record in the score table, and checks the outcome both in memory and in "score.ini". Most
// tests fill the play state by hand and call it directly. The later ones load a one-note chart and
// leave it, by reaching its end or by the back control, to show which way out evaluates the play.
// The selected chart picks the table entry, so each test sets it first.
class PlayResult : public PlayTest {
 protected:
  // The record of a chart as "score.ini" holds it now.
  bool StoredRecord(int chartId, int32_t& bestScore, int16_t& lamp) {
    std::vector<uint8_t> bytes = testing_support::ReadBytes(platform::folders.AppDir + "score.ini");
    // A short file gives false and leaves both outputs untouched. The chart id is not checked, so
    // callers must pass one inside the table.
    if (bytes.size() < static_cast<size_t>(app::kScoreFileBytes)) return false;
    const uint8_t* r = bytes.data() + chartId * app::kScoreRecordBytes;
    // The score is stored lowest byte first. The top byte is widened to unsigned before its shift,
    // because as an int a value of 128 or more would shift into the sign bit.
    bestScore =
        static_cast<int32_t>(r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24);
    lamp = static_cast<int16_t>(r[28] | r[29] << 8);
    return true;
  }
};

struct Counts {
  int32_t great, good, bad, poor;
  bool operator==(const Counts&) const = default;
};

// Lamp and record are decided separately: an equal score can still raise the lamp from 1 to 3. The
// score is compared before rounding, so 1000.4 beats 1000 and brings its counts along, though it
// is stored as 1000 again. Halves round to the even number: 99999.5 gives 100000, 99998.5 gives
// 99998.
TEST_F(PlayResult, TheLampOnlyRisesAndABetterScoreReplacesTheRecord) {
  struct Case {
    const char* name;
    int16_t lampBefore;
    int32_t bestBefore;
    Counts countsBefore;
    Counts play;
    double gauge, score;
    int16_t lamp;
    int32_t best;
    Counts stored;
  } cases[] = {
      {"first play, failed", 0, 0, {}, {5, 3, 2, 1}, 50, 40000, 1, 40000, {5, 3, 2, 1}},
      {"every judgement GREAT", 0, 0, {}, {10, 0, 0, 0}, 50, 100000, 4, 100000, {10, 0, 0, 0}},
      {"GOOD but no BAD or POOR, gauge 72",
       0,
       0,
       {},
       {8, 2, 0, 0},
       72,
       84000,
       3,
       84000,
       {8, 2, 0, 0}},
      {"an early POOR keeps a full hit from 3 and 4",
       0,
       0,
       {},
       {10, 0, 0, 1},
       90,
       100000,
       2,
       100000,
       {10, 0, 0, 1}},
      {"gauge exactly 80 clears", 1, 0, {}, {5, 3, 2, 0}, 80, 10, 2, 10, {5, 3, 2, 0}},
      {"gauge just below 80 does not", 1, 0, {}, {5, 3, 2, 0}, 79.999, 10, 1, 10, {5, 3, 2, 0}},
      {"a worse play keeps lamp and record",
       3,
       90000,
       {9, 1, 0, 0},
       {1, 1, 5, 5},
       10,
       2000,
       3,
       90000,
       {9, 1, 0, 0}},
      {"a GOOD play keeps lamp 4",
       4,
       100000,
       {10, 0, 0, 0},
       {8, 2, 0, 0},
       90,
       84000,
       4,
       100000,
       {10, 0, 0, 0}},
      {"an equal score changes only the lamp",
       1,
       1000,
       {1, 2, 3, 4},
       {4, 3, 0, 0},
       50,
       1000,
       3,
       1000,
       {1, 2, 3, 4}},
      {"99999.5 is stored as 100000", 0, 0, {}, {9, 1, 0, 0}, 90, 99999.5, 3, 100000, {9, 1, 0, 0}},
      {"99998.5 is stored as 99998", 0, 0, {}, {9, 1, 0, 0}, 90, 99998.5, 3, 99998, {9, 1, 0, 0}},
      {"higher only in the fraction: new counts, the score stays",
       1,
       1000,
       {1, 2, 3, 4},
       {5, 0, 1, 0},
       50,
       1000.4,
       1,
       1000,
       {5, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    ResetState();
    chart::state.SelectedChart = 7;
    // A reference into the table, so the checks below see what the call left there.
    app::ScoreRecord& r = app::store.ScoreTable[7];
    r.ClearLamp = c.lampBefore;
    r.BestScore = c.bestBefore;
    r.BestGreat = c.countsBefore.great;
    r.BestGood = c.countsBefore.good;
    r.BestBad = c.countsBefore.bad;
    r.BestPoor = c.countsBefore.poor;
    // A marker that would be lost if the update rebuilt the whole record instead of setting its
    // own fields.
    r.Spare[0] = 0x5A;
    play::state.GreatCount = c.play.great;
    play::state.GoodCount = c.play.good;
    play::state.BadCount = c.play.bad;
    play::state.PoorCount = c.play.poor;
    play::state.Gauge = c.gauge;
    play::state.Score = c.score;
    play::HiScoreCheck();
    EXPECT_EQ(r.ClearLamp, c.lamp) << c.name;
    EXPECT_EQ(r.BestScore, c.best) << c.name;
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Counts{r.BestGreat, r.BestGood, r.BestBad, r.BestPoor}), c.stored) << c.name;
    EXPECT_EQ(r.Spare[0], 0x5A) << c.name;
  }
}

TEST_F(PlayResult, AChangedRecordIsWrittenToTheScoreFileAtOnce) {
  chart::state.SelectedChart = 9;
  play::state.GreatCount = 10;
  play::state.Score = 99999.5;
  play::state.Gauge = 90;
  play::HiScoreCheck();
  int32_t best = 0;
  int16_t lamp = 0;
  ASSERT_TRUE(StoredRecord(9, best, lamp));
  EXPECT_EQ(best, 100000);
  EXPECT_EQ(lamp, 4);
}

TEST_F(PlayResult, AnUnchangedRecordWritesNothing) {
  chart::state.SelectedChart = 9;
  // Already equal to what this play earns: ten GREAT give lamp 4, and 100000 does not beat 100000.
  app::store.ScoreTable[9] = app::ScoreRecord{100000, 10, 0, 0, 0, {}, {}, 4};
  play::state.GreatCount = 10;
  play::state.Score = 100000;
  play::HiScoreCheck();
  EXPECT_FALSE(platform::FileExists(platform::folders.AppDir + "score.ini"));
}

TEST_F(PlayResult, AFailedWriteIsNoError) {
  platform::Faults().failRename = true;
  chart::state.SelectedChart = 2;
  play::state.Score = 500;
  int status = testing_support::RunUntilExit([] { play::HiScoreCheck(); });
  // -1 means the call returned without ending the program; an error exit gives 1, as in the last
  // test. The new best stays in memory although the file could not be replaced.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(app::store.ScoreTable[2].BestScore, 500);
}

TEST_F(PlayResult, TheEndOfTheChartStoresTheRecord) {
  chart::state.SelectedChart = 4;
  Load({Bg(0, 1), Note(11, 10, 2)}, 125, 1, 1);
  // Moves only the tick counter, so the press lands exactly on the note. As the single counted
  // note, it earns the full 100000.
  AtTick(10);
  play::KeyJudge(11);
  StepAt(480);  // tick 48: the end of the only measure
  ASSERT_EQ(flow::state.SceneState, flow::PlayToSelect);
  int32_t best = 0;
  int16_t lamp = 0;
  ASSERT_TRUE(StoredRecord(4, best, lamp));
  EXPECT_EQ(best, 100000);
  EXPECT_EQ(lamp, 4);
}

TEST_F(PlayResult, EscapeLeavesTheRecordAlone) {
  chart::state.SelectedChart = 4;
  // Lower than the 100000 and lamp 4 this play would earn, so an evaluation on leaving would show
  // in the checks.
  app::store.ScoreTable[4] = app::ScoreRecord{1234, 1, 2, 3, 4, {}, {}, 2};
  Load({Bg(0, 1), Note(11, 10, 2)}, 125, 1, 1);
  AtTick(10);
  play::KeyJudge(11);
  app::Controls controls;
  controls.backPressed = true;
  play::KeyPlay(controls);
  ASSERT_EQ(flow::state.SceneState, flow::PlayToSelect);
  scenes::CountMain();  // the scene no longer runs the play clock
  EXPECT_EQ(app::store.ScoreTable[4].BestScore, 1234);
  EXPECT_EQ(app::store.ScoreTable[4].ClearLamp, 2);
  EXPECT_EQ(app::store.ScoreTable[4].BestPoor, 4);
  EXPECT_FALSE(platform::FileExists(platform::folders.AppDir + "score.ini"));
}

TEST_F(PlayResult, AChartIdOutsideTheTableIsError9) {
  // The nearest ids on either side of the valid range 0 to 31.
  for (int16_t id : {int16_t{-1}, int16_t{32}}) {
    chart::state.SelectedChart = id;
    int status = testing_support::RunUntilExit([] { play::HiScoreCheck(); });
    EXPECT_EQ(status, 1) << id;
    EXPECT_EQ(app::state.LastExit.number, 9) << id;
    EXPECT_EQ(app::state.LastExit.procedure, "HiScoreCheck") << id;
  }
}

}  // namespace
