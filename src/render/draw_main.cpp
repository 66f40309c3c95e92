// draw_main.cpp: DrawMain, which repaints the whole frame for the current scene and presents it.
#include "app/errors.h"
#include "flow/flow.h"
#include "platform/platform.h"
#include "render/render.h"

namespace render {

float ScrollPos = 0.0f;

void ComposeFrame() {
  FillSurface(BackBuffer, kWhite);
  switch (flow::SceneState) {
    case 0:
    case 1:
    case 6:
    case 17: DrawTitle(); break;
    case 2:
    case 10:
    case 11:
    case 16:
    case 22: DrawSelect(); break;
    case 12:
    case 20:
    case 21: DrawPlay(); break;
    case 7:
    case 40:
    case 41: DrawHiScore(); break;
    default: break;  // no screen: the frame stays white
  }
  if (flow::IsTransitionCode(flow::SceneState)) DrawChange();
}

void DrawMain() {
  app::Trap("DrawMain", [] {
    ComposeFrame();
    platform::Present(BackBuffer.pixels.data(), BackBuffer.width, BackBuffer.height);
  });
}

void ResetState() {
  ScrollPos = 0.0f;
  ReleaseSurfaces();
}

}  // namespace render
