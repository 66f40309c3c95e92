// screens.cpp: the title, song-select, play and high-score screens and the wipe.
#include "app/errors.h"
#include "render/render.h"

namespace render {

void DrawTitle() {}
void DrawSelect() {}
void DrawPlay() {}
void DrawHiScore() {}
void DrawChange() {}

}  // namespace render
