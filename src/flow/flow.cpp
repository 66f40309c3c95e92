// flow.cpp: CountMain and the five transition routines, which act at counters 21 and 40.
#include "flow/flow.h"

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "input/input.h"
#include "play/play.h"

namespace flow {

State state;

namespace {

// The two moments of a transition.
constexpr int32_t kSecondHalf = 21;
constexpr int32_t kArrival = 40;

}  // namespace

bool IsTransitionCode(int32_t scene) {
  int32_t r = scene % 5;
  return r == 1 || r == 2;
}

Screen ScreenOf(int32_t scene) {
  switch (scene) {
    case Title:
    case TitleToSelect:
    case TitleToHiScore:
    case BackTitleOpening: return Screen::kTitle;
    case TitleToSelectOpening:
    case Select:
    case SelectToPlay:
    case BackTitle:
    case PlayToSelectOpening: return Screen::kSelect;
    case SelectToPlayOpening:
    case Play:
    case PlayToSelect: return Screen::kPlay;
    case TitleToHiScoreOpening:
    case HiScore:
    case BackTitleFromViewer: return Screen::kHiScore;
    default: return Screen::kNone;
  }
}

void CountFrame() { state.FrameCounter = base::Add32(state.FrameCounter, 1); }

void StartTransition(int32_t firstHalf) {
  state.SceneState = firstHalf;
  state.FrameCounter = 1;
}

void CountMain() {
  base::Trap("CountMain", [] {
    switch (state.SceneState) {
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
    // After the count, so a screen that a transition just brought in moves in its first frame.
    switch (ScreenOf(state.SceneState)) {
      case Screen::kTitle: input::GlideTitleCursor(); break;
      case Screen::kSelect:
      case Screen::kHiScore: input::EaseBannerStrip(); break;
      default: break;
    }
  });
}

void CountTitleToSelect() {
  base::Trap("CountTitleToSelect", [] {
    if (state.FrameCounter == kSecondHalf) {
      state.SceneState = TitleToSelectOpening;
      input::ResetListCursor();
    } else if (state.FrameCounter == kArrival) {
      state.FrameCounter = 0;
      state.SceneState = Select;
      // A confirm key still held from the title must be released before it starts a song.
      input::IgnoreHeldConfirm();
    }
  });
}

void CountTitleToHiScore() {
  base::Trap("CountTitleToHiScore", [] {
    if (state.FrameCounter == kSecondHalf) {
      state.SceneState = TitleToHiScoreOpening;
      input::ResetListCursor();
    } else if (state.FrameCounter == kArrival) {
      state.FrameCounter = 0;
      state.SceneState = HiScore;
    }
  });
}

void CountSelectToPlay() {
  base::Trap("CountSelectToPlay", [] {
    if (state.FrameCounter == kSecondHalf) {
      // A song whose sounds have not arrived yet (the browser fetches them after the start)
      // is not loaded: the wipe stays closed at this frame until they are there.
      if (!chart::SelectedSongArrived()) {
        state.FrameCounter = kSecondHalf - 1;
        return;
      }
      // The whole chart loads inside this one frame; the play clock starts at counter 40.
      LoadPlay(chart::LoadBMS);
      // A player's song that no longer loads: the wipe opens on the song list again, which
      // says why, and nothing is played or recorded.
      if (!chart::state.LoadMessage.empty()) {
        input::ClearAltChoice();
        state.SceneState = PlayToSelectOpening;
      }
    } else if (state.FrameCounter == kArrival) {
      BeginPlay();
    }
  });
}

void LoadPlay(const std::function<void()>& load) {
  play::ResetPlayCounters();
  state.SceneState = SelectToPlayOpening;
  load();
}

void BeginPlay() {
  state.SceneState = Play;
  state.FrameCounter = 0;
  play::StartClock();
}

void EnterPlay(const std::function<void()>& load) {
  LoadPlay(load);
  BeginPlay();
}

void CountBackTitle() {
  base::Trap("CountBackTitle", [] {
    if (state.FrameCounter == kSecondHalf) {
      input::ResetTitleCursor();
      state.SceneState = BackTitleOpening;
    } else if (state.FrameCounter == kArrival) {
      // FrameCounter keeps counting: the title's first input frame sees 41.
      state.SceneState = Title;
    }
  });
}

void CountPlayToSelect() {
  base::Trap("CountPlayToSelect", [] {
    if (state.FrameCounter == kSecondHalf) {
      // Cursor and scroll stay: the list comes back on the row just played.
      input::ClearAltChoice();
      state.SceneState = PlayToSelectOpening;
    } else if (state.FrameCounter == kArrival) {
      state.SceneState = Select;
      state.FrameCounter = 1;
    }
  });
}

void ResetState() { state = State{}; }

}  // namespace flow
