// draw_main.cpp: DrawMain, which repaints the whole frame for the current scene and presents it.
#include "base/errors.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "render/render.h"

namespace render {

void ComposeFrame() {
  FillSurface(state.BackBuffer, kWhite);
  switch (flow::state.SceneState) {
    case flow::Title:
    case flow::TitleToSelect:
    case flow::TitleToHiScore:
    case flow::BackTitleOpening: DrawTitle(); break;
    case flow::TitleToSelectOpening:
    case flow::Select:
    case flow::SelectToPlay:
    case flow::BackTitle:
    case flow::PlayToSelectOpening: DrawSelect(); break;
    case flow::SelectToPlayOpening:
    case flow::Play:
    case flow::PlayToSelect: DrawPlay(); break;
    case flow::TitleToHiScoreOpening:
    case flow::HiScore:
    case flow::BackTitleFromViewer: DrawHiScore(); break;
    default: break;  // no screen: the frame stays white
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

void ResetScroll() { state.ScrollPos = 0.0f; }

void ResetState() { state = State{}; }

}  // namespace render
