// play_judge_test.cpp: lane controls and press edges, the judgement windows, the choice of the
// note a press is judged against, and what each judgement does.
#include <gtest/gtest.h>

#include <vector>

#include "play_support.h"

namespace {

using namespace play_support;
using chart::ChartEvent;

// Presses lane controls at chosen ticks of small charts and checks what the play code leaves in
// its global state. A case loads its events, sets the play position with AtTick where it matters,
// and presses through play::KeyJudge for one lane, through KeyPlay with hand-made controls, or
// through KeyFrame from raw key and stick state. The results are read from play::state, from the
// events' Pending in chart::state and from sounds, the list of key sounds played. That state
// outlasts a press, so looped cases call Load first to start again.
class PlayJudge : public PlayTest {};

TEST_F(PlayJudge, WindowsAreMillisecondsRoundedToTicksHalvesToEven) {
  struct Case {
    int bpm;
    int32_t ticks[5];
  } cases[] = {
      {150, {1, 4, 40, 56, 120}},
      // 8.33333333333333 ms is just under half a tick here, so the tightest window is empty.
      {75, {0, 2, 20, 28, 60}},
      {125, {1, 3, 33, 47, 100}},
  };
  // 60000 / bpm / 48 is the length of one tick: 10 ms at 125 BPM and 8.33 ms at 150. The widest
  // window, code 5, is therefore 100 ticks in one case and 120 in the other, both 1000 ms.
  for (const Case& c : cases)
    for (int code = 1; code <= 5; ++code)
      EXPECT_EQ(chart::JudgeWindowTicks(code, 60000.0 / c.bpm / 48), c.ticks[code - 1])
          << c.bpm << " BPM, code " << code;
}

TEST_F(PlayJudge, EachWindowAppliesItsRowOfTheTable) {
  // 150 BPM, windows 1, 4, 40, 56, 120 ticks; four notes, so a GREAT is worth 25000.
  struct Effect {
    int great, good, bad, poor, combo;
    double score, gauge;
    // 1 while the note waits, 0 once it is judged, -1 after an empty POOR.
    int32_t pending;
    int32_t flash;
    int16_t judge;
  };
  // Indexed by window code. The rows start from combo 3, score 1000 and gauge 50 with N = 4: a
  // GREAT adds 100000 / 4 = 25000 points, a GOOD 5000 points and 12.5 of gauge, and a BAD or POOR
  // takes 2 of gauge.
  const Effect byCode[6] = {
      {0, 0, 0, 0, 3, 1000, 50, 1, 0, chart::kJudgeNone},          // beyond every window
      {1, 0, 0, 0, 4, 26000, 100, 0, 1, chart::kJudgeTightGreat},  // GREAT, tight: +200 / N
      {1, 0, 0, 0, 4, 26000, 112.5, 0, 1, chart::kJudgeGreat},     // GREAT: +250 / N
      {0, 1, 0, 0, 4, 6000, 62.5, 0, 1, chart::kJudgeGood},        // GOOD
      {0, 0, 1, 0, 0, 1000, 48, 0, 0, chart::kJudgeBad},           // BAD: combo lost
      {0, 0, 0, 1, 3, 1000, 48, -1, 0, chart::kJudgePoor},         // POOR: combo kept, note marked
  };
  struct Case {
    // Negative is early. The pairs around a limit show that a window includes its last tick: 4 is
    // code 2 and 5 is code 3, 120 is code 5 and 121 is outside.
    int32_t offset;  // press tick minus note tick
    int code;
  } cases[] = {{0, 1},  {1, 1},   {-1, 1}, {2, 2},   {-4, 2},   {4, 2},   {5, 3},    {-40, 3},
               {41, 4}, {-56, 4}, {57, 5}, {-57, 5}, {-120, 5}, {120, 5}, {-121, 0}, {121, 0}};
  for (const Case& c : cases) {
    Load({Bg(0, 9), Note(11, 500, 40)}, 150, 100, 4);
    // A POOR may play the lane's last reached note instead of the candidate; giving both sound 40
    // makes the expected sound the same for every row.
    play::state.LaneLastNote[1] = Note(11, 500, 40);
    play::state.Combo = 3;
    play::state.Score = 1000;
    play::state.Gauge = 50;
    flow::state.FrameCounter = 33;
    headless::S().clock = 4242;
    AtTick(500 + c.offset);
    play::KeyJudge(11);
    const Effect& e = byCode[c.code];
    SCOPED_TRACE(testing::Message() << "offset " << c.offset);
    EXPECT_EQ(play::state.GreatCount, e.great);
    EXPECT_EQ(play::state.GoodCount, e.good);
    EXPECT_EQ(play::state.BadCount, e.bad);
    EXPECT_EQ(play::state.PoorCount, e.poor);
    EXPECT_EQ(play::state.Combo, e.combo);
    EXPECT_DOUBLE_EQ(play::state.Score, e.score);
    EXPECT_DOUBLE_EQ(play::state.Gauge, e.gauge);
    EXPECT_EQ(chart::state.ChartEvents[1].Pending, e.pending);
    EXPECT_EQ(play::state.LaneFlash[1].FlashOn, e.flash);
    EXPECT_EQ(play::state.LaneFlash[1].FlashStart, e.flash ? 33 : 0);
    EXPECT_EQ(play::state.LastJudge, e.judge);
    EXPECT_EQ(play::state.LastJudgeTime, 4242u);  // refreshed even beyond every window
    EXPECT_EQ(sounds, std::vector<int16_t>{40});
  }
}

TEST_F(PlayJudge, APressTakesTheNearestPendingNoteOfItsLane) {
  // 125 BPM; index 0 is a background sound. The note judged is the one whose Pending changes.
  struct Case {
    const char* name;
    // A note's fourth argument sets its Pending: 0 for already judged, -1 for marked by an empty
    // POOR. At tick 105 the notes at 100 and 110 are both 5 away and the past one wins; at 106 the
    // distances are 6 and 4, so the next one does.
    std::vector<ChartEvent> notes;  // from index 1
    int32_t tick;
    size_t judged;  // index
  } cases[] = {
      {"exact tick wins over equally near neighbours",
       {Note(11, 96, 1), Note(11, 100, 2), Note(11, 104, 3)},
       100,
       2},
      {"halfway goes to the past note", {Note(11, 100, 1), Note(11, 110, 2)}, 105, 1},
      {"past halfway goes to the next note", {Note(11, 100, 1), Note(11, 110, 2)}, 106, 2},
      {"no past note: the next one", {Note(11, 100, 1)}, 90, 1},
      {"no next note: the past one", {Note(11, 100, 1)}, 130, 1},
      {"notes of other lanes do not count", {Note(12, 104, 1), Note(11, 110, 2)}, 104, 2},
      {"judged notes do not count", {Note(11, 100, 1, 0), Note(11, 110, 2)}, 101, 2},
      {"a note with an empty POOR still counts", {Note(11, 100, 1, -1), Note(11, 110, 2)}, 102, 1},
      {"two notes on one tick: the later in the list first",
       {Note(11, 100, 1), Note(11, 100, 2)},
       100,
       2},
  };
  for (const Case& c : cases) {
    std::vector<ChartEvent> events{Bg(0, 9)};
    events.insert(events.end(), c.notes.begin(), c.notes.end());
    Load(events);
    // Judging changes Pending in place, so a copy is kept to tell the changed event from the
    // untouched ones.
    std::vector<ChartEvent> before = chart::state.ChartEvents;
    AtTick(c.tick);
    play::KeyJudge(11);
    for (size_t i = 0; i < before.size(); ++i) {
      if (i == c.judged)
        EXPECT_NE(chart::state.ChartEvents[i].Pending, before[i].Pending) << c.name << ": " << i;
      else
        EXPECT_EQ(chart::state.ChartEvents[i].Pending, before[i].Pending) << c.name << ": " << i;
    }
    EXPECT_EQ(sounds, std::vector<int16_t>{static_cast<int16_t>(before[c.judged].Value)}) << c.name;
  }
}

TEST_F(PlayJudge, ControlsJudgeOncePerPress) {
  struct Input {
    std::vector<int> keys;
    std::vector<int> buttons;
    int32_t lY;
  };
  struct Case {
    const char* name;
    std::vector<Input> frames;
    std::vector<int16_t> judged;  // lane of each judgement, in order
  } cases[] = {
      {"a held key judges once", {{{44}, {}, 0}, {{44}, {}, 0}, {{44}, {}, 0}}, {11}},
      {"a release between presses judges again",
       {{{44}, {}, 0}, {{}, {}, 0}, {{44}, {}, 0}},
       {11, 11}},
      {"key and button are one control: both must be up",
       {{{44}, {}, 0}, {{44}, {1}, 0}, {{}, {1}, 0}, {{}, {}, 0}, {{}, {1}, 0}},
       {11, 11}},
      {"lanes judge in control order", {{{45, 44}, {}, 0}}, {11, 12}},
      {"the button of lane 2", {{{}, {2}, 0}}, {12}},
      {"stick down, release, stick up: two strikes of the wide lane",
       {{{}, {}, 500}, {{}, {}, 0}, {{}, {}, -500}},
       {13, 13}},
      {"stick from down straight to up: two strikes", {{{}, {}, 500}, {{}, {}, -500}}, {13, 13}},
      {"stick held down judges once", {{{}, {}, 500}, {{}, {}, 500}, {{}, {}, 500}}, {13}},
      {"Shift and Space are two controls", {{{42}, {}, 0}, {{42, 57}, {}, 0}}, {13, 13}},
      {"Shift held while the stick goes down: one control", {{{42}, {}, 0}, {{42}, {}, 300}}, {13}},
  };
  for (const Case& c : cases) {
    // Far notes with the lane's number as their sound: every press plays only that sound.
    Load({Bg(0, 9), Note(11, 4000, 11), Note(12, 4000, 12), Note(13, 4000, 13)});
    // A press this far from its note hits no window and leaves it pending, so a second press finds
    // the same note and sound.
    for (const Input& f : c.frames) {
      // Clears the keys and buttons but not play::state, where the lanes' held flags live. Without
      // it a key from the frame before would stay down and no release would be seen.
      input::ResetState();
      for (int k : f.keys) input::state.KeyState[k] = 0x80;
      for (int b : f.buttons) input::state.JoyState.rgbButtons[b] = 0x80;
      input::state.JoyState.lY = f.lY;
      KeyFrame();
    }
    EXPECT_EQ(sounds, c.judged) << c.name;
    EXPECT_EQ(flow::state.SceneState, flow::Play) << c.name;
  }
}

TEST_F(PlayJudge, HeldFlagsAreMinusOneWhileHeldAndZeroAfterRelease) {
  // With no lane notes, a strike falls back to index 0 and plays its background sound, so counting
  // sounds counts strikes.
  Load({Bg(0, 9)});
  // Play acts on the frame's controls alone: driven here without any device.
  app::Controls held;
  held.lane[app::kLane1Control] = true;
  held.lane[app::kLane3UpControl] = true;
  play::KeyPlay(held);
  EXPECT_EQ(play::state.LaneKeyHeld[0], -1);
  EXPECT_EQ(play::state.LaneKeyHeld[1], 0);
  EXPECT_EQ(play::state.LaneKeyHeld[2], 0);
  EXPECT_EQ(play::state.LaneKeyHeld[3], -1);
  EXPECT_EQ(sounds.size(), 2u) << "two fresh strikes";
  play::KeyPlay(held);
  EXPECT_EQ(sounds.size(), 2u) << "still held: no strike";
  play::KeyPlay(app::Controls{});
  for (int c = 0; c < 4; ++c) EXPECT_EQ(play::state.LaneKeyHeld[c], 0) << c;
}

TEST_F(PlayJudge, AnEmptyPoorMarksTheNoteWhichStillScoresWhenHitOnTime) {
  Load({Bg(0, 9), Note(11, 200, 40)}, 125, 100, 1);
  play::state.Combo = 5;
  AtTick(120);  // 80 ticks early: past BAD (47), inside POOR (100)
  play::KeyJudge(11);
  EXPECT_EQ(play::state.PoorCount, 1);
  EXPECT_EQ(play::state.Combo, 5);
  // The gauge starts at 22 after Load and the POOR takes 2.
  EXPECT_DOUBLE_EQ(play::state.Gauge, 20.0);
  EXPECT_EQ(chart::state.ChartEvents[1].Pending, -1);
  EXPECT_EQ(play::state.LastJudge, chart::kJudgePoor);
  // The mark of -1 leaves the note open to judgement, so the hit on its exact tick adds a GREAT
  // beside the POOR. With a note total of 1 it is worth the full 100000.
  AtTick(200);
  play::KeyJudge(11);
  EXPECT_EQ(play::state.GreatCount, 1);
  EXPECT_EQ(play::state.PoorCount, 1);
  EXPECT_EQ(play::state.Combo, 6);
  EXPECT_DOUBLE_EQ(play::state.Score, 100000.0);
  EXPECT_EQ(chart::state.ChartEvents[1].Pending, 0);
  EXPECT_EQ(sounds, (std::vector<int16_t>{40, 40}));
}

TEST_F(PlayJudge, AnEmptyPoorPlaysTheLanesLastReachedNoteWhenThatIsNearer) {
  // The press at tick 170 is 80 ticks before the pending note at 250 (a POOR); the mark always
  // goes to that note, the sound to whichever is strictly nearer.
  struct Case {
    const char* name;
    int32_t lastTick;
    int16_t sound;
  } cases[] = {
      {"last reached note nearer", 150, 55},
      {"last reached note as near: the candidate's", 90, 66},
      {"last reached note farther", 60, 66},
  };
  // Distances from tick 170: 20 against 80 plays the last reached note, while 80 against 80 and
  // 110 against 80 play the pending one.
  for (const Case& c : cases) {
    // The last reached note has Pending 0, which keeps it out of the search for a candidate.
    Load({Bg(0, 9), Note(11, c.lastTick, 55, 0), Note(11, 250, 66)});
    play::state.LaneLastNote[1] = Note(11, c.lastTick, 55);
    AtTick(170);
    play::KeyJudge(11);
    EXPECT_EQ(sounds, std::vector<int16_t>{c.sound}) << c.name;
    EXPECT_EQ(chart::state.ChartEvents[2].Pending, -1) << c.name;
    EXPECT_EQ(chart::state.ChartEvents[1].Pending, 0) << c.name;
    EXPECT_EQ(play::state.PoorCount, 1) << c.name;
  }
}

TEST_F(PlayJudge, APressBeyondEveryWindowOnlyRefreshesTheDisplayAndPlaysTheSound) {
  Load({Bg(0, 9), Note(11, 1000, 5)});
  play::state.LastJudge = chart::kJudgeGreat;
  play::state.LastJudgeTime = start;
  play::state.Combo = 3;
  headless::S().clock = start + 50;
  // 990 ticks before the note, far outside the widest window.
  AtTick(10);
  play::KeyJudge(11);
  EXPECT_EQ(play::state.LastJudge, chart::kJudgeGreat);
  EXPECT_EQ(play::state.LastJudgeTime, start + 50);
  EXPECT_EQ(sounds, std::vector<int16_t>{5});
  EXPECT_EQ(
      play::state.GreatCount + play::state.GoodCount + play::state.BadCount + play::state.PoorCount,
      0);
  EXPECT_EQ(play::state.Combo, 3);
  EXPECT_DOUBLE_EQ(play::state.Gauge, 22.0);
  EXPECT_EQ(chart::state.ChartEvents[1].Pending, 1);
  EXPECT_EQ(play::state.LaneFlash[1].FlashOn, 0);
}

TEST_F(PlayJudge, PressesAfterALanesLastNoteJudgeNothing) {
  // With no pending note left the search falls back to index 0: it is never judged, whether it
  // is the lane's own note already hit or no note at all.
  struct Case {
    const char* name;
    ChartEvent first;
    int16_t firstSound;
  } cases[] = {
      {"index 0 is the lane's first note", Note(11, 0, 7), 7},
      {"index 0 is a background sound", Bg(0, 9), 9},
  };
  for (const Case& c : cases) {
    Load({c.first, Note(11, 48, 8)}, 125, 100, 2);
    // A lane note at index 0 is hit for real. A background sound cannot be, so the results of one
    // GREAT out of two notes are written by hand: 100000 / 2 points and 200 / 2 of gauge. Both
    // cases then reach tick 48 with the same totals.
    if (c.first.Kind == chart::kLane1) {
      AtTick(0);
      play::KeyJudge(11);
    } else {
      play::state.GreatCount = 1;
      play::state.Combo = 1;
      play::state.Score = 50000;
      play::state.Gauge += 200.0 / 2;
    }
    AtTick(48);
    play::KeyJudge(11);
    ASSERT_DOUBLE_EQ(play::state.Score, 100000.0) << c.name;
    sounds.clear();
    // Ticks 0, 2, 48 and 49 lie on or close to events that are already done with; judging one
    // again would change a count, the combo or the score.
    for (int32_t tick : {0, 2, 48, 49, 60, 140}) {
      // A tick is 10 ms at 125 BPM, so the clock agrees with the tick and LastJudgeTime has a new
      // value to take on each press.
      headless::S().clock = start + 10 * static_cast<uint32_t>(tick);
      AtTick(tick);
      play::KeyJudge(11);
      EXPECT_EQ(play::state.LastJudgeTime, start + 10 * static_cast<uint32_t>(tick)) << c.name;
    }
    EXPECT_EQ(sounds, std::vector<int16_t>(6, c.firstSound)) << c.name;
    EXPECT_EQ(play::state.GreatCount, 2) << c.name;
    EXPECT_EQ(play::state.GoodCount + play::state.BadCount + play::state.PoorCount, 0) << c.name;
    EXPECT_EQ(play::state.Combo, 2) << c.name;
    EXPECT_LE(play::state.Score, 100000.0) << c.name;
    EXPECT_DOUBLE_EQ(play::state.Gauge, 22.0 + 2 * 200.0 / 2) << c.name;
    EXPECT_EQ(chart::state.ChartEvents[0].Pending, 0) << c.name;
  }
}

TEST_F(PlayJudge, EscapeAbandonsThePlayOncePerPress) {
  Load({Bg(0, 9)});
  flow::state.FrameCounter = 300;
  input::state.KeyState[input::kKeyEscape] = 1;
  KeyFrame();
  EXPECT_EQ(flow::state.SceneState, flow::PlayToSelect);
  EXPECT_EQ(flow::state.FrameCounter, 1);
  EXPECT_EQ(input::state.EscapeHeld, -1);
  // The scene is put back by hand while EscapeHeld is still -1, so the next frame tests the held
  // flag and not the scene.
  flow::state.SceneState = flow::Play;
  KeyFrame();  // still held: nothing
  EXPECT_EQ(flow::state.SceneState, flow::Play);
  input::state.KeyState[input::kKeyEscape] = 0;
  KeyFrame();
  EXPECT_EQ(input::state.EscapeHeld, 0);
}

TEST_F(PlayJudge, FaultsEndTheProgramUnderTheRightName) {
  struct Case {
    const char* name;
    std::vector<ChartEvent> events;
    int32_t noteTotal;
    int number;
  } cases[] = {
      {"key sound beyond 16 bits", {Note(11, 0, 70000)}, 1, 6},
      {"note total 0", {Note(11, 0, 1)}, 0, 11},
  };
  for (const Case& c : cases) {
    Load(c.events, 125, 100, c.noteTotal);
    // Sound 70000 does not fit the 16-bit sound number, and a note total of 0 is the divisor of
    // the score and gauge gains. Either one ends the program, so the press runs inside
    // RunUntilExit, which hands back the exit status.
    int status = testing_support::RunUntilExit([] { play::KeyJudge(11); });
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(app::state.LastExit.number, c.number) << c.name;
    EXPECT_EQ(app::state.LastExit.procedure, "KeyJudge") << c.name;
  }
}

TEST_F(PlayJudge, ABindingOutsideTheArraysIsError9ReportedByKeyMain) {
  struct Case {
    // Entries 0 and 3 hold key numbers, valid from 0 to 255; entries 4 and 5 hold button numbers,
    // valid from 0 to 31.
    int entry;
    int32_t value;
    int heldKey;  // a key held at the same time (0: none)
  } cases[] = {{0, 256, 0},
               {3, -1, 0},
               {4, 32, 0},
               {5, -1, 0},
               // The other input of the control being down does not hide a bad binding.
               {4, 32, input::kKeyZ},
               {5, 99, input::kKeyX}};
  for (const Case& c : cases) {
    Load({Bg(0, 9)});
    app::store.KeyConfig[c.entry] = c.value;
    // The key goes into both the headless device and input::state, so that it counts as down in
    // the direct ReadControls call and in KeyMain. With no held key this just writes 0 to key 0.
    headless::S().keys[c.heldKey] = c.heldKey ? 0x80 : 0;
    input::state.KeyState[c.heldKey] = headless::S().keys[c.heldKey];
    // Reading the controls has no trap of its own: the error reaches its caller.
    try {
      input::ReadControls();
      ADD_FAILURE() << "entry " << c.entry << " = " << c.value << " raised nothing";
    } catch (const base::RuntimeError& e) {
      EXPECT_EQ(e.number, 9) << c.entry;
    }
    play::ResetState();
    // The same binding again through KeyMain, where the error becomes a program exit recorded
    // under that name.
    int status = testing_support::RunUntilExit([] { scenes::KeyMain(); });
    EXPECT_EQ(status, 1) << c.entry;
    EXPECT_EQ(app::state.LastExit.number, 9) << c.entry;
    EXPECT_EQ(app::state.LastExit.procedure, "KeyMain") << c.entry;
    // The device state outlives the loop turn, so the key is let go before the next case.
    headless::S().keys[c.heldKey] = 0;
  }
}

}  // namespace
