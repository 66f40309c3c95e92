// sdl_os.cpp: the Windows parts of the SDL backend: close requests from the console and from the
// end of the session, the 1 ms timer resolution and the error message box.
// windows.h first, through win.h, which takes back the macros that rename platform.h's names.
#include "platform/windows/win.h"
// clang-format off
#include <mmsystem.h>
#include <SDL_syswm.h>
// clang-format on

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_maps.h"
#include "platform/windows/console.h"

namespace {

// Set by the console handler's thread or the window procedure, read at the next Yield.
volatile LONG gSignalled = 0;
void (*gSessionEndSave)() = nullptr;
WNDPROC gSdlWindowProc = nullptr;
bool gTimerPeriodSet = false;

// How long a console close, logoff or shutdown handler holds the system back while the frame loop
// saves and ends the process (the system allows 5 s before it ends the process itself).
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD type) { return win::HandleConsoleEvent(type) ? TRUE : FALSE; }

// Ends the session's process right here, without releasing the devices: the system is ending
// everything anyway, and the files matter more than a tidy exit.
[[noreturn]] void SaveAndEnd() {
  if (gSessionEndSave != nullptr) gSessionEndSave();
  if (gTimerPeriodSet) timeEndPeriod(1);
  std::fflush(nullptr);
  std::_Exit(0);
}

// Sits in front of SDL's window procedure. The end of the session is sent to the window, not
// queued, and the process may be stopped as soon as WM_ENDSESSION returns: the files are saved
// inside it. WM_QUERYENDSESSION only asks whether the session may end (another program may
// still cancel it): the game agrees and goes on, with its window, until it is told.
LRESULT CALLBACK SessionWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION && wparam != 0) SaveAndEnd();
  return CallWindowProcW(gSdlWindowProc, window, message, wparam, lparam);
}

}  // namespace

namespace win {

bool HandleConsoleEvent(unsigned long type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: InterlockedExchange(&gSignalled, 1); return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the process when the handler returns: wait here while the frame loop
      // (within a frame) saves and ends the process, this thread with it.
      InterlockedExchange(&gSignalled, 1);
      Sleep(kCloseGraceMs);
      return true;
    default: return false;
  }
}

}  // namespace win

namespace sdl_backend {

void OsStart() {
  SDL_SetMainReady();
  // Started from a console (cmd, PowerShell): share it, so that Ctrl+C, Ctrl+Break and closing
  // the console reach the game, and a message without a window still reaches the player.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (GetStdHandle(STD_ERROR_HANDLE) == nullptr) std::freopen("CONOUT$", "w", stderr);
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Sleeps and waits then end within a millisecond of their time instead of the default 15.6 ms.
  gTimerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
  WarmHeap();
}

void OsStop() {
  if (gTimerPeriodSet) timeEndPeriod(1);
  gTimerPeriodSet = false;
  InterlockedExchange(&gSignalled, 0);
}

bool OsCloseSignalled() { return InterlockedCompareExchange(&gSignalled, 0, 0) != 0; }

bool OsWindowCreated(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return false;
  HWND hwnd = info.info.win.window;
  gSdlWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SessionWindowProc)));
  return false;
}

void OsPresent(const uint32_t*, int, int) {}

}  // namespace sdl_backend

namespace platform {

void OnSessionEnd(void (*save)()) { gSessionEndSave = save; }

void MessageBox(const std::string& title, const std::string& text) {
  // The box breaks lines at CR LF; the text comes with CR alone.
  std::string lines;
  for (char c : sdl_maps::LineBreaks(text)) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  MessageBoxW(nullptr, win::Widen(lines).c_str(), win::Widen(title).c_str(),
              MB_OK | MB_ICONSTOP | MB_SETFOREGROUND | MB_TASKMODAL);
}

}  // namespace platform
