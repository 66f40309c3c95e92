// flow.cpp: CountMain and the five transition routines, which act at counters 21 and 40.
#include "flow/flow.h"

#include "app/errors.h"
#include "chart/chart.h"
#include "input/input.h"
#include "platform/platform.h"
#include "play/play.h"
#include "render/render.h"

namespace flow {

int32_t SceneState = 0;
int32_t FrameCounter = 0;

bool IsTransitionCode(int32_t scene) {
  int32_t r = scene % 5;
  return r == 1 || r == 2;
}

void CountMain() {
  app::Trap("CountMain", [] {
    switch (SceneState) {
      case 1:
      case 2: CountTitleToSelect(); break;
      case 6:
      case 7: CountTitleToHiScore(); break;
      case 11:
      case 12: CountSelectToPlay(); break;
      case 16:
      case 17:
      case 41: CountBackTitle(); break;
      case 20: play::CountPlay(); break;
      case 21:
      case 22: CountPlayToSelect(); break;
      default: break;
    }
  });
}

void CountTitleToSelect() {
  app::Trap("CountTitleToSelect", [] {
    if (FrameCounter == 21) {
      SceneState = 2;
      input::MenuCursor = 0;
      input::ScrollTarget = 0;
      render::ScrollPos = 0.0f;
    } else if (FrameCounter == 40) {
      FrameCounter = 0;
      SceneState = 10;
      // A confirm key still held from the title must be released before it starts a song.
      input::ConfirmHeld = -1;
    }
  });
}

void CountTitleToHiScore() {
  app::Trap("CountTitleToHiScore", [] {
    if (FrameCounter == 21) {
      SceneState = 7;
      input::MenuCursor = 0;
      input::ScrollTarget = 0;
      render::ScrollPos = 0.0f;
    } else if (FrameCounter == 40) {
      FrameCounter = 0;
      SceneState = 40;
    }
  });
}

void CountSelectToPlay() {
  app::Trap("CountSelectToPlay", [] {
    if (FrameCounter == 21) {
      ResetPlayCounters();
      SceneState = 12;
      // The whole chart loads inside this one frame; the play clock starts at counter 40.
      chart::LoadBMS();
    } else if (FrameCounter == 40) {
      StartPlayClock();
    }
  });
}

void ResetPlayCounters() {
  play::GreatCount = play::GoodCount = play::BadCount = play::PoorCount = 0;
  play::Combo = 0;
  play::Score = 0.0;
  play::Gauge = 22.0;
  play::LastJudge = 0;
}

void StartPlayClock() {
  SceneState = 20;
  FrameCounter = 0;
  play::CurrentTick = 0;
  play::NextTickTime = 0.0;
  play::ScanStart = 0;
  play::FirstBar = 0;
  play::PlayStartTime = platform::Clock();
}

void CountBackTitle() {
  app::Trap("CountBackTitle", [] {
    if (FrameCounter == 21) {
      input::MenuCursor = 0;
      input::TitleCursorTargetY = 121;
      input::TitleCursorY = 121.0f;
      SceneState = 17;
    } else if (FrameCounter == 40) {
      // FrameCounter keeps counting: the title's first input frame sees 41.
      SceneState = 0;
    }
  });
}

void CountPlayToSelect() {
  app::Trap("CountPlayToSelect", [] {
    if (FrameCounter == 21) {
      // Cursor and scroll stay: the list comes back on the row just played.
      input::AltSelected = 0;
      SceneState = 22;
    } else if (FrameCounter == 40) {
      SceneState = 10;
      FrameCounter = 1;
    }
  });
}

void ResetState() {
  SceneState = 0;
  FrameCounter = 0;
}

}  // namespace flow
