// render.h: surfaces and sprite copies, the bitmap-font text helpers, DrawMain and the screen
// routines that compose every frame into the 120 x 160 BackBuffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace render {

// The screen geometry and the sheets' rectangles, as the screens name them.
using layout::kScreenHeight;
using layout::kScreenWidth;
using layout::Rect;
using layout::RectAt;
namespace screen = layout::screen;
namespace sheet = layout::sheet;

// Our own 32-bit pixel surface (0xAARRGGBB).
struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The render state: the frame being composed and the four sheets.
// One instance; a reset assigns a fresh State (which releases the surfaces).
struct State {
  Surface BackBuffer;  // the 120 x 160 frame every screen composes into
  Surface TitleSurface, FontSurface, SelectSurface, SkinSurface;  // the four picture sheets
  // The picture of the player's song last shown, read from its file when a list first shows it
  // (a cache: what a frame shows depends only on the file): its path, and the picture, empty
  // when the file could not be read as one.
  std::string PlayerPictureFile;
  Surface PlayerPicture;
};
extern State state;

// Creates BackBuffer (120 x 160).
void CreateBackBuffer();
// Loads the four sheets from dir + "image/..."; raises a run-time error when one is missing.
void LoadSheets(const std::string& appDir);
// Releases all surfaces.
void ReleaseSurfaces();

// Fills a whole surface with one colour.
void FillSurface(Surface& surface, uint32_t colour);

// Copies src rectangle of sheet to (x, y) of BackBuffer, keyed (black transparent) or opaque.
// Draws nothing when the destination is not wholly inside BackBuffer, the source is empty,
// or the source rectangle is not wholly inside the sheet.
void BltFast(int32_t x, int32_t y, const Surface& sheet, const Rect& src, bool keyed);

// Draws text in the big (8 x 9) or small (5 x 7) font, 8 pixels per character.
void DrawString(const std::string& text, int16_t x, int16_t y);
void DrawSmallString(const std::string& text, int16_t x, int16_t y);

// Composes the frame of the current scene into BackBuffer, then presents it. Composing only
// reads the other rooms' state: the same state composes the same frame, however often.
void DrawMain();
// Composes without presenting (benchmarks, tools).
void ComposeFrame();

void DrawTitle();
void DrawSelect();
void DrawPlay();
void DrawHiScore();
void DrawChange();

void ResetState();

}  // namespace render
