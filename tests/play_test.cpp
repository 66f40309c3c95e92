// play_test.cpp: the play clock: tick timing with stops and tempo changes, catching up after a
// stall, missed notes, the judgement display timeout, bar lines, the end of the chart and the
// gauge limits.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "chart/timeline.h"
#include "play_support.h"

namespace {

using namespace play_support;
using chart::ChartEvent;

class PlayClock : public PlayTest {};

// Steps the clock one millisecond at a time and returns every sound started, with the
// millisecond (after play start) of the step that started it.
std::vector<std::pair<int, uint32_t>> SoundTimes(const std::vector<int16_t>& log, uint32_t untilMs,
                                                 auto step) {
  std::vector<std::pair<int, uint32_t>> out;
  for (uint32_t ms = 0; ms <= untilMs; ++ms) {
    size_t before = log.size();
    step(ms);
    for (size_t i = before; i < log.size(); ++i) out.push_back({log[i], ms});
  }
  return out;
}

TEST_F(PlayClock, TicksFallDueAtTheSumOfTheTickLengthsAndStops) {
  // 125 beats per minute: one tick is exactly 10 ms.
  struct Case {
    const char* name;
    std::vector<ChartEvent> events;
    std::vector<std::pair<int, uint32_t>> expected;  // (slot, ms after play start)
  } cases[] = {
      {"tick t falls due at t x 10 ms", {Bg(0, 1), Bg(3, 2)}, {{1, 0}, {2, 30}}},
      {"events of one tick fire in list order",
       {Bg(1, 7), Bg(1, 3), Bg(1, 5)},
       {{7, 10}, {3, 10}, {5, 10}}},
      {"a stop delays the next tick, not its own tick",
       {Bg(2, 1), Stop(2, 5), Bg(2, 2), Bg(3, 3)},
       {{1, 20}, {2, 20}, {3, 80}}},
      {"a tempo change applies from the next tick on, in this step and later ones",
       {Tempo(2, 250), Bg(3, 1), Bg(4, 2), Bg(10, 3)},
       {{1, 25}, {2, 30}, {3, 60}}},
      {"a stop after a tempo change on its tick pauses at the new length",
       {Tempo(2, 250), Stop(2, 4), Bg(3, 1)},
       {{1, 45}}},
      {"a stop before a tempo change on its tick pauses at the old length",
       {Stop(2, 4), Tempo(2, 250), Bg(3, 1)},
       {{1, 65}}},
  };
  // The second start makes the millisecond clock wrap during the play.
  for (uint32_t t0 : {1000u, 0xFFFFFFFFu - 15u}) {
    for (const Case& c : cases) {
      Load(c.events, 125, 10, -1, t0);
      auto got = SoundTimes(sounds, 100, [this](uint32_t ms) { StepAt(ms); });
      EXPECT_EQ(got, c.expected) << c.name << " (t0 " << t0 << ")";
    }
  }
}

// The timeline the autoplayer, the chart checker and the generator use must be the clock's own,
// to the last bit: the tick it gives for any elapsed time, and when each tick falls due.
TEST_F(PlayClock, TheToolsTimelineMatchesTheClockExactly) {
  // Odd tempos whose tick lengths are not exact in binary; a tempo change on tick 0, two on one
  // tick with a stop after them, and stops before and after a change.
  const std::vector<ChartEvent> events = {Tempo(0, 97),  Stop(3, 7),    Tempo(9, 211),
                                          Tempo(9, 151), Stop(9, 5),    Bg(20, 1),
                                          Stop(33, 3),   Tempo(40, 61), Stop(41, 13)};
  Load(events, 131);
  // Walked only to just past the last event, so the later ticks are the timeline's extension.
  const chart::Timeline tl = chart::MakeTimeline(events, 0, 131);
  ASSERT_LT(tl.due.size(), 100u);
  for (uint32_t ms = 0; ms <= 4000; ++ms) {
    StepAt(ms);
    ASSERT_EQ(play::state.CurrentTick, tl.TicksBy(ms)) << ms << " ms";
    if (static_cast<size_t>(play::state.CurrentTick) < tl.due.size()) {
      ASSERT_EQ(play::state.NextTickTime, tl.At(play::state.CurrentTick)) << ms << " ms";
    }
  }
}

TEST_F(PlayClock, AStepBeforeTheNextTickStillRecomputesPositionsAndEnds) {
  Load({Bg(0, 1), Bg(5, 2)}, 125, 2);
  StepAt(0);
  ASSERT_EQ(play::state.CurrentTick, 1);
  chart::state.MsPerTick = 99.0;
  chart::state.MeasureSpans[chart::state.LastMeasure] = {0, 1};  // the chart now ends at tick 1
  StepAt(9);
  EXPECT_EQ(play::state.CurrentTick, 1);
  EXPECT_DOUBLE_EQ(chart::state.MsPerTick, 10.0);
  EXPECT_EQ(flow::state.SceneState, flow::PlayToSelect);
}

TEST_F(PlayClock, OneStepCatchesUpAfterAStallAndCountsTheNotesThatWentBy) {
  Load({Bg(0, 1), Note(11, 5, 20), Note(12, 10, 21), Note(13, 60, 22), Bg(60, 2)});
  play::state.Combo = 4;
  StepAt(0);
  ASSERT_EQ(play::state.CurrentTick, 1);
  StepAt(600);  // 60 ticks overdue
  EXPECT_EQ(play::state.CurrentTick, 61);
  EXPECT_EQ(sounds, (std::vector<int16_t>{1, 2}));
  // The notes at ticks 5 and 10 are 467 ms late within the catch-up; the one at 60 is not.
  EXPECT_EQ(play::state.PoorCount, 2);
  EXPECT_DOUBLE_EQ(play::state.Gauge, 10.0);
  EXPECT_EQ(play::state.Combo, 0);
  EXPECT_EQ(play::state.LastJudge, chart::kJudgePoor);
  EXPECT_EQ(play::state.LastJudgeTime, start + 600);
  EXPECT_EQ(chart::state.ChartEvents[1].Pending, 0);
  EXPECT_EQ(chart::state.ChartEvents[2].Pending, 0);
  EXPECT_EQ(chart::state.ChartEvents[3].Pending, 1);
  EXPECT_EQ(play::state.LaneLastNote[1].Tick, 5);
  EXPECT_EQ(play::state.LaneLastNote[1].Value, 20);
  EXPECT_EQ(play::state.LaneLastNote[3].Tick, 60);
  EXPECT_EQ(play::state.LaneLastNote[3].Value, 22);
  // The scan now starts at the last event 500 ms (50 ticks) or more behind tick 60.
  EXPECT_EQ(play::state.ScanStart, 2);
}

TEST_F(PlayClock, ANoteGoesMissed467MsAfterItsTick) {
  struct Case {
    const char* name;
    int16_t bpm;
    int32_t pending;
    uint32_t lastSafeMs, missMs;  // last step that keeps the note, first that misses it
    int32_t poor;
    double gauge;
  } cases[] = {
      // 125 BPM: 46.7 ticks; the note at tick 10 goes when tick 57 is processed (570 ms).
      {"unhit note at 125 BPM", 125, 1, 569, 570, 1, 16.0},
      {"note with an empty POOR: shown, not counted again", 125, -1, 569, 570, 0, 22.0},
      // 150 BPM: 56.04 ticks; tick 67 falls due at 558.3 ms.
      {"unhit note at 150 BPM", 150, 1, 558, 559, 1, 16.0},
  };
  for (const Case& c : cases) {
    Load({Bg(0, 1), Note(11, 10, 2, c.pending)}, c.bpm);
    play::state.Combo = 7;
    StepAt(c.lastSafeMs);
    EXPECT_EQ(chart::state.ChartEvents[1].Pending, c.pending) << c.name;
    EXPECT_EQ(play::state.LastJudge, chart::kJudgeNone) << c.name;
    StepAt(c.missMs);
    EXPECT_EQ(chart::state.ChartEvents[1].Pending, 0) << c.name;
    EXPECT_EQ(play::state.PoorCount, c.poor) << c.name;
    EXPECT_DOUBLE_EQ(play::state.Gauge, c.gauge) << c.name;
    EXPECT_EQ(play::state.Combo, 0) << c.name;
    EXPECT_EQ(play::state.LastJudge, chart::kJudgePoor) << c.name;
    EXPECT_EQ(play::state.LastJudgeTime, start + c.missMs) << c.name;
  }
}

TEST_F(PlayClock, TheJudgementGoesOut1000MsAfterItWasLastSetOrRefreshed) {
  for (uint32_t t0 : {1000u, 0xFFFFFFFFu - 500u}) {
    // A far note: a press now is beyond every window and only refreshes the display.
    Load({Bg(0, 1), Note(11, 4000, 5)}, 125, 100, -1, t0);
    play::state.LastJudge = chart::kJudgeGood;
    play::state.LastJudgeTime = start + 100;
    StepAt(1099);
    EXPECT_EQ(play::state.LastJudge, chart::kJudgeGood) << t0;
    headless::S().clock = start + 900;
    play::KeyJudge(11);
    StepAt(1100);
    EXPECT_EQ(play::state.LastJudge, chart::kJudgeGood) << "refreshed at 900 (t0 " << t0 << ")";
    StepAt(1899);
    EXPECT_EQ(play::state.LastJudge, chart::kJudgeGood) << t0;
    StepAt(1900);
    EXPECT_EQ(play::state.LastJudge, chart::kJudgeNone) << t0;
  }
}

TEST_F(PlayClock, BarLinesStopBeingDrawnAtY138AndFirstBarFollows) {
  Load({Bg(0, 1)}, 125, 5);
  StepAt(0);  // tick 1: bar 0 at y 139
  EXPECT_EQ(chart::state.BarLines[0].ScreenY, 139);
  EXPECT_EQ(chart::state.BarLines[0].Visible, 0);
  EXPECT_EQ(chart::state.BarLines[1].ScreenY, 139 - 47 / 2);
  EXPECT_EQ(play::state.FirstBar, 0);
  StepAt(960);  // tick 97
  EXPECT_EQ(chart::state.BarLines[1].ScreenY, 139 + 24);
  // One tick past the line: -1 / 2 truncates to 0, so y 139 and no longer drawn.
  EXPECT_EQ(chart::state.BarLines[2].ScreenY, 139);
  EXPECT_EQ(chart::state.BarLines[2].Visible, 0);
  EXPECT_EQ(chart::state.BarLines[3].ScreenY, 139 - 47 / 2);
  EXPECT_NE(chart::state.BarLines[3].Visible, 0);
  EXPECT_EQ(play::state.FirstBar, 2);
}

TEST_F(PlayClock, TheChartEndsWhenTheClockReachesTheEndOfTheLastMeasure) {
  chart::state.SelectedChart = 3;
  Load({Bg(0, 1), Note(11, 10, 3), Bg(500, 2)}, 125, 2);  // the last measure ends at tick 96
  flow::state.FrameCounter = 57;
  StepAt(940);
  EXPECT_EQ(play::state.CurrentTick, 95);
  EXPECT_EQ(flow::state.SceneState, flow::Play);
  EXPECT_EQ(app::store.ScoreTable[3].ClearLamp, 0);
  StepAt(950);
  EXPECT_EQ(play::state.CurrentTick, 96);
  EXPECT_EQ(flow::state.SceneState, flow::PlayToSelect);
  EXPECT_EQ(flow::state.FrameCounter, 1);
  EXPECT_EQ(app::store.ScoreTable[3].ClearLamp, 1);  // evaluated: the missed note keeps it at 1
  EXPECT_EQ(sounds, std::vector<int16_t>{1});        // the later event never fires
}

TEST_F(PlayClock, TheGaugeIsKeptWithin0And100AfterEveryStep) {
  struct Case {
    const char* name;
    double before;
    bool missInStep;  // a note goes missed in the step (-6)
    double after;
  } cases[] = {
      {"above 100", 130.0, false, 100.0},
      {"just above 100", 100.25, false, 100.0},
      {"below 0", -0.5, false, 0.0},
      {"inside", 64.25, false, 64.25},
      {"a miss takes it below 0", 4.0, true, 0.0},
      {"exactly 100", 100.0, false, 100.0},
  };
  for (const Case& c : cases) {
    Load({Bg(0, 1), Note(11, 0, 2, c.missInStep ? 1 : 0)});
    play::state.Gauge = c.before;
    StepAt(500);
    EXPECT_EQ(play::state.Gauge, c.after) << c.name;
  }
}

TEST_F(PlayClock, AFaultyTempoOrSoundEndsTheProgramFromCountPlay) {
  struct Case {
    const char* name;
    std::vector<ChartEvent> events;
    int16_t bpm;
    int number;
    const char* procedure;
  } cases[] = {
      {"tempo 0 at the start of the step", {Bg(0, 1)}, 0, 11, "CountPlay"},
      {"tempo change to 0", {Bg(0, 1), Tempo(1, 0)}, 125, 11, "CountPlay"},
      {"negative tempo (would never catch up)", {Bg(0, 1), Tempo(1, -120)}, 125, 5, "CountPlay"},
      {"tempo beyond 16 bits", {Bg(0, 1), Tempo(1, 40000)}, 125, 6, "CountPlay"},
      {"background sound beyond 16 bits", {Bg(1, 70000)}, 125, 6, "CountPlay"},
      {"background slot beyond the bank", {Bg(1, 300)}, 125, 9, "PlayBuffer"},
      {"tick difference beyond 32 bits", {Bg(-2147483647 - 1, 1)}, 125, 6, "CountPlay"},
  };
  for (const Case& c : cases) {
    Load(c.events, 125);
    chart::state.ChartBpm = c.bpm;
    int status = testing_support::RunUntilExit([this] { StepAt(50); });
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(app::state.LastExit.number, c.number) << c.name;
    EXPECT_EQ(app::state.LastExit.procedure, c.procedure) << c.name;
  }
}

}  // namespace
