// sdl_process.cpp: process, clock, event pump and close requests of the SDL backend.
#include <cstdio>
#include <cstdlib>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

bool gCloseRequested = false;

}  // namespace

namespace sdl_backend {

void WarmHeap() {
  constexpr size_t kWarmHeap = 24u << 20;
  if (auto* warm = static_cast<volatile char*>(std::malloc(kWarmHeap))) {
    for (size_t at = 0; at < kWarmHeap; at += 4096) warm[at] = 0;
    std::free(const_cast<char*>(warm));
  }
}

void Shutdown() {
  platform::CloseAudio();
  ShutdownInput();
  ShutdownVideo();
  SDL_Quit();
  OsStop();
  gCloseRequested = false;
}

}  // namespace sdl_backend

namespace platform {

void Init() {
  sdl_backend::OsStart();
  // SDL would turn the signals into its own quit event; ours are read at the next Yield instead.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The display is opened with the window, once the program folder is known, so that a missing
  // display is reported in that folder's error.txt and a second copy never touches it.
  if (SDL_Init(SDL_INIT_EVENTS) != 0)
    base::Raise(base::kInvalidArgument, std::string("No event system: ") + SDL_GetError());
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
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sdl_backend::OnFocusLost();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: sdl_backend::OnKey(event.key); break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: sdl_backend::OnJoystickButton(event.jbutton); break;
      default: break;
    }
  }
  if (sdl_backend::OsCloseSignalled()) gCloseRequested = true;
}

bool CloseRequested() { return gCloseRequested; }

void SleepMs(int32_t ms) {
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

void EndProcess(int status) {
  sdl_backend::Shutdown();
  std::fflush(nullptr);
  std::_Exit(status);
}

std::string ProgramDir() { return ExecutableDir(); }

DataFolder ChooseDataFolder(const std::string& programDir) {
  std::string userDir = UserDataDir();
  DataFolder folder = PickDataFolder(programDir, userDir, PrepareDataDir);
  if (!folder.writable) {
    std::fprintf(stderr,
                 "Kestrovan: cannot create files in %s%s%s; the settings and scores of this run "
                 "will not be saved.\n",
                 programDir.c_str(), userDir.empty() ? "" : " nor in ", userDir.c_str());
    std::fflush(stderr);
  }
  return folder;
}

bool AcquireInstanceLock(const std::string& dir) { return LockFileIn(dir); }

}  // namespace platform
