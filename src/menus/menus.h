// menus.h: the menus of the title, song-select and high-score screens, acting on the frame's
// controls (taps included), and the marks they move on the screen: the cursor, the title cursor
// bar's glide and the banner strip's ease.
#pragma once

#include <cstdint>

#include "layout/layout.h"

namespace menus {

// The title menu, item by item: what the screen writes where, and what confirming it does. A tap
// reaches 6 rows above and below the middle of its label's text.
enum class TitleAction { kSongSelect, kViewer, kQuit };
struct TitleItem {
  const char* label;
  int32_t x, y;  // where the label is written; the cursor bar stands on row y
  TitleAction action;
};
inline constexpr TitleItem kTitleItems[] = {
    {"START", 40, layout::screen::kTitleItemY[0], TitleAction::kSongSelect},
    {"HISCORE", 32, layout::screen::kTitleItemY[1], TitleAction::kViewer},
    {"QUIT", 44, layout::screen::kTitleItemY[2], TitleAction::kQuit},
};

// The menus' state. One instance, zero at process start; a reset assigns a fresh State.
struct State {
  int32_t MenuCursor = 0;              // the title item (0 to 2) or the catalogue row
  int16_t UpState = 0, DownState = 0;  // 0 released, 1 held, 2 newly pressed
  int32_t RepeatMark = 0;              // FrameCounter value of the last cursor move
  int16_t JumpHeld = 0;  // -1 while a jump key (Page Up/Down, Home, End) is held since it acted
  // -1 while a confirm key is held since it acted (or since arriving from the title), 0 released
  int16_t ConfirmHeld = 0;
  bool AltChosen = false;          // true while the alternative chart is chosen
  int32_t TitleCursorTargetY = 0;  // screen row of the title item under the cursor
  float TitleCursorY = 0.0f;       // screen row of the cursor bar, gliding to the target
  int32_t ScrollTarget = 0;        // banner strip position the list eases to, in pixels
  float ScrollPos = 0.0f;          // banner strip position shown, easing to ScrollTarget
};
extern State state;

// The handlers of the title, song-select and high-score screens, on the frame's controls. A tap
// first does what its place means on the screen: on the title, an item other than the cursor's
// takes the cursor and the cursor's own item is confirmed; on the list screens, the arrows'
// sides of the banner strip move (as up and down) and the banner itself is confirmed (song
// select). Its confirm follows the same rules as a key's.
void KeyTitle();
void KeySelect();
void KeyHiScore();

// What a screen's arrival resets. The song list starts again at its first row, the strip there:
void ResetListCursor();
// The title cursor stands on its first item:
void ResetTitleCursor();
// A confirm key still held is ignored until every confirm key has been released:
void IgnoreHeldConfirm();
// The alternative chart is no longer chosen:
void ClearAltChoice();

// Moves the title cursor bar one pixel toward its target; once per frame showing the title.
void GlideTitleCursor();
// Moves the banner strip one eighth of the way to its target; once per frame showing a list.
void EaseBannerStrip();

void ResetState();

}  // namespace menus
