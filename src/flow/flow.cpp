// flow.cpp: the scene codes' screens and the transition table's lookups.
#include "flow/flow.h"

#include "base/checked.h"

namespace flow {

State state;

namespace {

// The four scenes on which the player acts, and their screens.
struct SceneScreen {
  int32_t scene;
  Screen screen;
};
constexpr SceneScreen kSceneScreens[] = {
    {Title, Screen::kTitle},
    {Select, Screen::kSelect},
    {Play, Screen::kPlay},
    {HiScore, Screen::kHiScore},
};

}  // namespace

const Transition* TransitionOf(int32_t scene) {
  for (const Transition& t : kTransitions)
    if (t.firstHalf == scene || t.opening == scene) return &t;
  return nullptr;
}

bool IsTransitionCode(int32_t scene) {
  int32_t r = scene % 5;
  return r == 1 || r == 2;
}

// The wipe's rule picks out exactly the transitions' codes among the codes in use.
constexpr bool WipeRuleMatchesTheTable() {
  auto wipes = [](int32_t scene) { return scene % 5 == 1 || scene % 5 == 2; };
  for (const SceneScreen& s : kSceneScreens)
    if (wipes(s.scene)) return false;
  for (const Transition& t : kTransitions)
    if (!wipes(t.firstHalf) || !wipes(t.opening)) return false;
  return true;
}
static_assert(WipeRuleMatchesTheTable());

bool IsScreenCode(int32_t scene) {
  for (const SceneScreen& s : kSceneScreens)
    if (s.scene == scene) return true;
  return false;
}

Screen ScreenOf(int32_t scene) {
  for (const SceneScreen& s : kSceneScreens)
    if (s.scene == scene) return s.screen;
  const Transition* t = TransitionOf(scene);
  if (t == nullptr) return Screen::kNone;
  return scene == t->firstHalf ? t->leaving : ScreenOf(t->destination);
}

void CountFrame() { state.FrameCounter = base::Add32(state.FrameCounter, 1); }

void StartTransition(int32_t firstHalf) {
  state.SceneState = firstHalf;
  state.FrameCounter = 1;
}

void ResetState() { state = State{}; }

}  // namespace flow
