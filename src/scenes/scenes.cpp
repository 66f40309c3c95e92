// scenes.cpp: KeyMain and CountMain, each a table from the scene code to the routine that runs,
// and the routines the transition table names.
#include "scenes/scenes.h"

#include <array>

#include "base/errors.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "play/play.h"

namespace scenes {

namespace {

// The routine of each step a transition names, in the order of flow::Step. Each answers whether
// the transition goes on in this frame: the chart's load holds the wipe closed while the song's
// sounds have not arrived (the browser fetches them after the start), by leaving the counter
// one short of its moment, so the load is tried again in the next frame.
using StepRoutine = bool (*)();
constexpr std::array<StepRoutine, static_cast<size_t>(flow::Step::kCount)> kStepRoutines = {
    [] { return true; },
    [] { return menus::ResetListCursor(), true; },
    [] { return menus::ResetTitleCursor(), true; },
    [] { return menus::ClearAltChoice(), true; },
    [] { return menus::IgnoreHeldConfirm(), true; },
    [] {
      if (!chart::SelectedSongArrived()) {
        flow::state.FrameCounter = flow::kSecondHalf - 1;
        return false;
      }
      // The whole chart loads inside this one frame; the play clock starts at counter 40.
      LoadPlay(chart::LoadBMS);
      // A player's song that no longer loads: the wipe opens on the song list again, which
      // says why, and nothing is played or recorded.
      if (!chart::state.LoadMessage.empty()) {
        menus::ClearAltChoice();
        flow::state.SceneState = flow::PlayToSelectOpening;
      }
      return true;
    },
    [] { return play::StartClock(), true; },
};

bool Run(flow::Step step) { return kStepRoutines[static_cast<size_t>(step)](); }

// The destination begins: its scene code, the counter as the table says, then its step.
void Arrive(const flow::Transition& t) {
  flow::state.SceneState = t.destination;
  if (t.arrivalCounter != flow::kKeepCounting) flow::state.FrameCounter = t.arrivalCounter;
  Run(t.atArrival);
}

// One frame of a transition: it acts only at its two moments.
void CountTransition(const flow::Transition& t) {
  base::Trap(t.procedure, [&t] {
    if (flow::state.FrameCounter == flow::kSecondHalf) {
      if (!Run(t.atSecondHalf)) return;
      // The load sets the opening's code itself, or turns back to the list.
      if (flow::state.SceneState == t.firstHalf) flow::state.SceneState = t.opening;
    } else if (flow::state.FrameCounter == flow::kArrival) {
      Arrive(t);
    }
  });
}

// The handler of each screen on which the player acts.
struct KeyHandler {
  int32_t scene;
  void (*handle)();
};
constexpr KeyHandler kKeyHandlers[] = {
    {flow::Title, menus::KeyTitle},
    {flow::Select, menus::KeySelect},
    {flow::HiScore, menus::KeyHiScore},
    {flow::Play, [] { play::KeyPlay(input::state.Controls); }},
};

}  // namespace

void KeyMain() {
  base::Trap("KeyMain", [] {
    input::ReadInput();
    for (const KeyHandler& h : kKeyHandlers)
      if (h.scene == flow::state.SceneState) h.handle();
  });
}

void CountMain() {
  base::Trap("CountMain", [] {
    if (flow::state.SceneState == flow::Play) {
      play::CountPlay();
    } else if (const flow::Transition* t = flow::TransitionOf(flow::state.SceneState)) {
      CountTransition(*t);
    }
    // After the count, so a screen that a transition just brought in moves in its first frame.
    switch (flow::ScreenOf(flow::state.SceneState)) {
      case flow::Screen::kTitle: menus::GlideTitleCursor(); break;
      case flow::Screen::kSelect:
      case flow::Screen::kHiScore: menus::EaseBannerStrip(); break;
      default: break;
    }
  });
}

void LoadPlay(const std::function<void()>& load) {
  play::ResetPlayCounters();
  flow::state.SceneState = flow::SelectToPlayOpening;
  load();
}

void BeginPlay() { Arrive(*flow::TransitionOf(flow::SelectToPlay)); }

void EnterPlay(const std::function<void()>& load) {
  LoadPlay(load);
  BeginPlay();
}

}  // namespace scenes
