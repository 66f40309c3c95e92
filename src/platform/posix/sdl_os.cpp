// sdl_os.cpp: the POSIX parts of the SDL backend: close signals, heap tuning and the error
// message box.
#include <malloc.h>

#include <csignal>
#include <cstdio>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_maps.h"

namespace {

// Set by the signal handler, read at the next Yield: a signal only asks, the frame loop acts.
volatile std::sig_atomic_t gSignalled = 0;

extern "C" void OnCloseSignal(int) { gSignalled = 1; }

// SIGTERM (session end, kill), SIGINT (Ctrl+C) and SIGHUP (terminal closed) are the desktop's
// ways of asking a program to close, like the window's close button.
void InstallCloseSignals() {
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

namespace sdl_backend {

void OsStart() {
  // A chart load decodes up to 253 sounds, and the next load frees them all and decodes its own.
  // Keeping freed memory in the heap (no returning it to the kernel, no separate mappings for
  // large sounds) lets the next load reuse it without page faults: a load of the heaviest chart
  // takes about a quarter of the time.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  InstallCloseSignals();
  WarmHeap();
}

void OsStop() { gSignalled = 0; }

bool OsCloseSignalled() { return gSignalled != 0; }

// SIGTERM arrives early enough at a session end for the frame loop to save.

bool OsWindowCreated(SDL_Window*) { return false; }

void OsPresent(const uint32_t*, int, int) {}

}  // namespace sdl_backend

namespace platform {

void OnSessionEnd(void (*)()) {}

void MessageBox(const std::string& title, const std::string& text) {
  std::string lines = sdl_maps::LineBreaks(text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), lines.c_str(), nullptr) == 0)
    return;
  // No display to show a box on: the player who started us from a terminal still learns why.
  std::fprintf(stderr, "%s\n%s\n", title.c_str(), lines.c_str());
  std::fflush(stderr);
}

}  // namespace platform
