// sheet_map.h: where each sprite lies in the four bitmap sheets (used inside render/ only).
// Every sheet keeps a 1-pixel margin, so its first picture starts at (1, 1).
#pragma once

#include <cstdint>

#include "render/render.h"

namespace render::sheet {

// ---- title sheet ------------------------------------------------------------------------

inline Rect TitlePicture() { return MakeRect(1, 1, 121, 161); }
// Rows top..bottom-1 of the wipe pattern (pattern rows count from 1 like the sheet rows).
inline Rect WipeRows(int32_t top, int32_t bottom) { return MakeRect(122, top, 242, bottom); }

// ---- font sheet -------------------------------------------------------------------------

inline Rect MenuCursorBar() { return MakeRect(199, 31, 279, 40); }

// ---- select sheet -----------------------------------------------------------------------

// Song pictures lie 8 to a sheet row, 121 pixels across and 223 down; banners 81 across.
inline Rect SongPicture(int32_t p) {
  int32_t c = p % 8, s = p / 8;
  return MakeRect(121 * c + 1, 223 * s + 1, 121 * c + 121, 223 * s + 161);
}
// Columns first..last-1 (0..80) of banner p, normal or alternative.
inline Rect BannerColumns(int32_t p, bool alternative, int32_t first, int32_t last) {
  int32_t c = p % 8, s = p / 8;
  int32_t top = 223 * s + (alternative ? 193 : 162);
  return MakeRect(81 * c + 1 + first, top, 81 * c + 1 + last, top + 30);
}
inline Rect LeftArrow() { return MakeRect(649, 162, 662, 173); }
inline Rect RightArrow() { return MakeRect(663, 162, 676, 173); }

// ---- skin sheet -------------------------------------------------------------------------

inline Rect PlayBackground() { return MakeRect(1, 1, 121, 161); }
inline Rect NarrowBeam() { return MakeRect(139, 1, 148, 140); }
inline Rect WideBeam() { return MakeRect(122, 1, 138, 140); }
inline Rect NarrowNote() { return MakeRect(139, 141, 148, 143); }
inline Rect WideNote() { return MakeRect(122, 141, 138, 143); }
inline Rect GaugeFirst() { return MakeRect(122, 145, 123, 152); }
inline Rect GaugeLower() { return MakeRect(122, 144, 123, 152); }
inline Rect GaugeUpper() { return MakeRect(124, 144, 125, 152); }
inline Rect JudgementCell(int32_t j) { return MakeRect(149, 9 * j + 1, 189, 9 * j + 9); }
inline Rect HitFlash(int32_t a) { return MakeRect(149, 9 * a + 64, 157, 9 * a + 71); }
inline Rect BottomPanel() { return MakeRect(9, 142, 47, 161); }
inline Rect BarLineSprite() { return MakeRect(9, 162, 47, 163); }

}  // namespace render::sheet
