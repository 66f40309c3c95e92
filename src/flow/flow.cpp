// flow.cpp: CountMain and the five transition routines, which act at counters 21 and 40.
#include "flow/flow.h"

#include "base/errors.h"
#include "chart/chart.h"
#include "input/input.h"
#include "play/play.h"
#include "render/render.h"

namespace flow {

int32_t SceneState = Title;
int32_t FrameCounter = 0;

namespace {

// The two moments of a transition.
constexpr int32_t kSecondHalf = 21;
constexpr int32_t kArrival = 40;

}  // namespace

bool IsTransitionCode(int32_t scene) {
  int32_t r = scene % 5;
  return r == 1 || r == 2;
}

void CountFrame() { FrameCounter = app::Add32(FrameCounter, 1); }

void StartTransition(int32_t firstHalf) {
  SceneState = firstHalf;
  FrameCounter = 1;
}

void CountMain() {
  app::Trap("CountMain", [] {
    switch (SceneState) {
      case TitleToSelect:
      case TitleToSelectOpening: CountTitleToSelect(); break;
      case TitleToHiScore:
      case TitleToHiScoreOpening: CountTitleToHiScore(); break;
      case SelectToPlay:
      case SelectToPlayOpening: CountSelectToPlay(); break;
      case BackTitle:
      case BackTitleOpening:
      case BackTitleFromViewer: CountBackTitle(); break;
      case Play: play::CountPlay(); break;
      case PlayToSelect:
      case PlayToSelectOpening: CountPlayToSelect(); break;
      default: break;
    }
  });
}

void CountTitleToSelect() {
  app::Trap("CountTitleToSelect", [] {
    if (FrameCounter == kSecondHalf) {
      SceneState = TitleToSelectOpening;
      input::ResetListCursor();
      render::ResetScroll();
    } else if (FrameCounter == kArrival) {
      FrameCounter = 0;
      SceneState = Select;
      // A confirm key still held from the title must be released before it starts a song.
      input::IgnoreHeldConfirm();
    }
  });
}

void CountTitleToHiScore() {
  app::Trap("CountTitleToHiScore", [] {
    if (FrameCounter == kSecondHalf) {
      SceneState = TitleToHiScoreOpening;
      input::ResetListCursor();
      render::ResetScroll();
    } else if (FrameCounter == kArrival) {
      FrameCounter = 0;
      SceneState = HiScore;
    }
  });
}

void CountSelectToPlay() {
  app::Trap("CountSelectToPlay", [] {
    if (FrameCounter == kSecondHalf) {
      // The whole chart loads inside this one frame; the play clock starts at counter 40.
      LoadPlay(chart::LoadBMS);
    } else if (FrameCounter == kArrival) {
      BeginPlay();
    }
  });
}

void LoadPlay(const std::function<void()>& load) {
  play::ResetPlayCounters();
  SceneState = SelectToPlayOpening;
  load();
}

void BeginPlay() {
  SceneState = Play;
  FrameCounter = 0;
  play::StartClock();
}

void EnterPlay(const std::function<void()>& load) {
  LoadPlay(load);
  BeginPlay();
}

void CountBackTitle() {
  app::Trap("CountBackTitle", [] {
    if (FrameCounter == kSecondHalf) {
      input::ResetTitleCursor();
      SceneState = BackTitleOpening;
    } else if (FrameCounter == kArrival) {
      // FrameCounter keeps counting: the title's first input frame sees 41.
      SceneState = Title;
    }
  });
}

void CountPlayToSelect() {
  app::Trap("CountPlayToSelect", [] {
    if (FrameCounter == kSecondHalf) {
      // Cursor and scroll stay: the list comes back on the row just played.
      input::ClearAltChoice();
      SceneState = PlayToSelectOpening;
    } else if (FrameCounter == kArrival) {
      SceneState = Select;
      FrameCounter = 1;
    }
  });
}

void ResetState() {
  SceneState = Title;
  FrameCounter = 0;
}

}  // namespace flow
