// sdl_os.cpp: the browser's parts of the SDL backend. The page (page.js) drives the frames
// through its timers, keeps the data folder in the browser's storage, shows the error dialog and
// the end of the game; these functions are the game's side of that.
#include <emscripten.h>

#include "platform/common/saved.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_maps.h"

namespace {

int32_t (*gTick)(bool&) = nullptr;
void (*gSessionSave)() = nullptr;

// The page's functions; each does nothing when the page did not provide it (a bare module).
// (JavaScript inside: clang-format would break its operators.)
// clang-format off
EM_JS(void, kest_page_sync, (), {
  if (Module.kestSync) Module.kestSync();
});
EM_JS(void, kest_page_start_frames, (), {
  if (Module.kestStartFrames) Module.kestStartFrames();
});
EM_JS(void, kest_page_ended, (), {
  if (Module.kestEnded) Module.kestEnded();
});
EM_JS(void, kest_page_dialog, (const char* title, const char* text), {
  var t = UTF8ToString(title), x = UTF8ToString(text);
  if (Module.kestDialog) Module.kestDialog(t, x); else console.error(t + '\n' + x);
});
EM_JS(void, kest_page_present, (const uint32_t* pixels, int width, int height, int shownWidth,
                                int shownHeight), {
  if (Module.kestPresent)
    Module.kestPresent(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), width,
                       height, shownWidth, shownHeight);
});
// clang-format on

}  // namespace

extern "C" {

// One call of the page's frame timer: runs the frame when it is due. Returns the milliseconds
// until the next one; frameRan (when not null) says whether this call ran one. -1 before the
// game handed its loop to the page.
EMSCRIPTEN_KEEPALIVE int32_t kest_frame_tick(int* frameRan) {
  bool ran = false;
  int32_t left = gTick != nullptr ? gTick(ran) : -1;
  if (frameRan != nullptr) *frameRan = ran ? 1 : 0;
  return left;
}

// The page is being hidden or closed: what the game keeps in memory is saved now (the page then
// copies the data folder to the browser's storage), as at the end of a desktop session.
EMSCRIPTEN_KEEPALIVE void kest_page_hidden() {
  if (gSessionSave != nullptr) gSessionSave();
  kest_page_sync();
}
}

namespace sdl_backend {

void OsStart() { platform_saved::AfterSave = kest_page_sync; }

// The game ends (EndProcess): no more frames; the page copies the files to the browser's storage
// once more and shows that the game ended.
void OsStop() {
  platform_saved::AfterSave = nullptr;
  gTick = nullptr;
  gSessionSave = nullptr;
  kest_page_sync();
  kest_page_ended();
}

// A page is not asked to close the way a program is: closing the tab ends it with the files
// saved (kest_page_hidden).
bool OsCloseSignalled() { return false; }

// The page draws the frame itself: the 120 x 160 pixels as they are, in one putImageData, into a
// canvas it scales without smoothing to the window's size (the zoom) or the phone's layout. SDL's
// window is a canvas of its own that is never shown, and it gets no renderer: SDL's would scale
// the picture to the window, copy every pixel once more in JavaScript, and took a noticeable part
// of the start-up with the CPU slowed down as on a phone.
bool OsWindowCreated(SDL_Window*) { return true; }

void OsPresent(const uint32_t* pixels, int width, int height) {
  int shownWidth = width, shownHeight = height;
  if (Window() != nullptr) SDL_GetWindowSize(Window(), &shownWidth, &shownHeight);
  kest_page_present(pixels, width, height, shownWidth, shownHeight);
}

}  // namespace sdl_backend

namespace platform {

bool HandFrameLoopToHost(int32_t (*tick)(bool&)) {
  gTick = tick;
  kest_page_start_frames();
  return true;
}

void OnSessionEnd(void (*save)()) { gSessionSave = save; }

void MessageBox(const std::string& title, const std::string& text) {
  // A dialog of the page's own; the game goes on to its end meanwhile, and the page shows that
  // the game ended once the player dismissed it.
  kest_page_dialog(title.c_str(), sdl_maps::LineBreaks(text).c_str());
}

}  // namespace platform
