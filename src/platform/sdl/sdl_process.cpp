// sdl_process.cpp: process, clock, event pump, close requests and the error message box of the
// SDL backend.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_maps.h"

namespace {

// Set by the signal handler, read at the next Yield: a signal only asks, the frame loop acts.
volatile std::sig_atomic_t gSignalled = 0;
bool gCloseRequested = false;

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

void Shutdown() {
  ShutdownAudio();
  ShutdownInput();
  ShutdownVideo();
  SDL_Quit();
  gCloseRequested = false;
  gSignalled = 0;
}

}  // namespace sdl_backend

namespace platform {

void Init() {
  // A chart load decodes up to 253 sounds, and the next load frees them all and decodes its own.
  // Keeping freed memory in the heap (no returning it to the kernel, no separate mappings for
  // large sounds) lets the next load reuse it without page faults: a load of the heaviest chart
  // takes about a quarter of the time.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // The first load too: touch a heap of the size the heaviest chart needs once, now, so its
  // pages are in place before the transition into play has to wait for them.
  constexpr size_t kWarmHeap = 24u << 20;
  if (auto* warm = static_cast<volatile char*>(std::malloc(kWarmHeap))) {
    for (size_t at = 0; at < kWarmHeap; at += 4096) warm[at] = 0;
    std::free(const_cast<char*>(warm));
  }
  // SDL would turn the signals into its own quit event; ours are read at the next Yield instead.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallCloseSignals();
  // The display is opened with the window, once the program folder is known, so that a missing
  // display is reported in that folder's error.txt and a second copy never touches it.
  if (SDL_Init(SDL_INIT_EVENTS) != 0)
    app::Raise(app::kInvalidArgument, std::string("No event system: ") + SDL_GetError());
  // Without a joystick subsystem the game simply finds no joystick.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}

uint32_t Clock() { return SDL_GetTicks(); }

void Yield() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: gCloseRequested = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) gCloseRequested = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: sdl_backend::OnKey(event.key); break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: sdl_backend::OnJoystickButton(event.jbutton); break;
      default: break;
    }
  }
  if (gSignalled) gCloseRequested = true;
}

bool CloseRequested() { return gCloseRequested; }

void EndProcess(int status) {
  sdl_backend::Shutdown();
  std::fflush(nullptr);
  std::_Exit(status);
}

std::string ProgramDir() { return ExecutableDir(); }

bool AcquireInstanceLock(const std::string& dir) { return LockFileIn(dir); }

void MessageBox(const std::string& title, const std::string& text) {
  std::string lines = sdl_maps::LineBreaks(text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), lines.c_str(), nullptr) == 0)
    return;
  // No display to show a box on: the player who started us from a terminal still learns why.
  std::fprintf(stderr, "%s\n%s\n", title.c_str(), lines.c_str());
  std::fflush(stderr);
}

}  // namespace platform
