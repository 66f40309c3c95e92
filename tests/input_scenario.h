// input_scenario.h: a fixture that sets the game up as start-up does (bindings, catalogue, title
// cursor, back buffer) and drives whole frames through the headless backend.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart.h"
#include "fixture.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "records/store.h"
#include "render/render.h"

namespace input_scenario {

class MenuScenario : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (int i = 0; i < 6; ++i) app::store.KeyConfig[i] = app::kDefaultKeyConfig[i];
    chart::FillSongList();
    menus::state.TitleCursorTargetY = 121;
    menus::state.TitleCursorY = 121.0f;
    render::CreateBackBuffer();
  }

  // A fresh game again, for table rows that each need one.
  void Restart() { SetUp(); }

  static void Press(int code) { headless::S().keys[code] = 0x80; }
  static void Release(int code) { headless::S().keys[code] = 0; }

  static void AttachJoystick() {
    headless::S().joystickAttached = true;
    input::state.JoystickCount = 1;
  }

  // One whole frame of the loop.
  static void Frame() { app::RunFrame(); }

  // Runs n frames; returns the scene each of them was drawn in.
  static std::vector<int32_t> Frames(int n) {
    std::vector<int32_t> drawn;
    for (int i = 0; i < n; ++i) {
      Frame();
      drawn.push_back(flow::state.SceneState);
    }
    return drawn;
  }

  // Runs n frames; returns MenuCursor after each of them.
  static std::vector<int32_t> CursorTrace(int n) {
    std::vector<int32_t> trace;
    for (int i = 0; i < n; ++i) {
      Frame();
      trace.push_back(menus::state.MenuCursor);
    }
    return trace;
  }

  // Runs frames until scene is drawn, at most limit of them. False when it never was.
  static bool RunUntilScene(int32_t scene, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      Frame();
      if (flow::state.SceneState == scene) return true;
    }
    return false;
  }

  // Title item to select screen (0) or viewer (1) through the real transition, all keys up.
  static void EnterFromTitle(int32_t item, int32_t scene) {
    menus::state.MenuCursor = item;
    Press(input::kKeySpace);
    Frame();
    Release(input::kKeySpace);
    ASSERT_TRUE(RunUntilScene(scene));
  }
  static void EnterSelect() { EnterFromTitle(0, flow::Select); }
  static void EnterViewer() { EnterFromTitle(1, flow::HiScore); }
};

// (frame index, new value) for every frame in which the traced value changed; the value before
// the first frame is start.
inline std::vector<std::pair<int, int32_t>> Changes(const std::vector<int32_t>& trace,
                                                    int32_t start) {
  std::vector<std::pair<int, int32_t>> changes;
  int32_t last = start;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i] != last) changes.emplace_back(static_cast<int>(i), trace[i]);
    last = trace[i];
  }
  return changes;
}

}  // namespace input_scenario
