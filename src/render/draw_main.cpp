// draw_main.cpp: DrawMain, which repaints the whole frame for the current scene and presents it.
#include "base/errors.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "render/render.h"

namespace render {

void ComposeFrame() {
  FillSurface(state.BackBuffer, kWhite);
  switch (flow::ScreenOf(flow::state.SceneState)) {
    case flow::Screen::kTitle: DrawTitle(); break;
    case flow::Screen::kSelect: DrawSelect(); break;
    case flow::Screen::kPlay: DrawPlay(); break;
    case flow::Screen::kHiScore: DrawHiScore(); break;
    case flow::Screen::kNone: break;  // the frame stays white
  }
  if (flow::IsTransitionCode(flow::state.SceneState)) DrawChange();
}

void DrawMain() {
  base::Trap("DrawMain", [] {
    ComposeFrame();
    platform::Present(state.BackBuffer.pixels.data(), state.BackBuffer.width,
                      state.BackBuffer.height);
  });
}

void ResetState() { state = State{}; }

}  // namespace render
