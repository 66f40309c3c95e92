// sdl_platform.cpp: the game's backend on SDL2 and SDL2_mixer (placeholder until filled in).
#include "app/errors.h"
#include "platform/platform.h"

namespace platform {

// Answers the platform calls without opening a window, device or event queue: input reads as idle
// and drawing is dropped, while the program folder and the instance lock come from the shared
// process helpers.
void Init() {}
uint32_t Clock() { return 0; }
void Yield() {}
// Already true on the first call, so a loop that runs until a close request ends at once.
bool CloseRequested() { return true; }
// _Exit skips atexit handlers and static destructors, and need not flush stdio buffers.
void EndProcess(int status) { std::_Exit(status); }
std::string ProgramDir() { return ExecutableDir(); }
// False only when the lock is already held; a folder where the lock file cannot be opened still
// gives true.
bool AcquireInstanceLock(const std::string& dir) { return LockFileIn(dir); }
void MessageBox(const std::string&, const std::string&) {}
void CreateWindow(const std::string&) {}
void SetCaption(const std::string&) {}
void ShowWindow() {}
bool IsWindowActive() { return true; }
void SetClientSize(int, int) {}
void GetClientSize(int& w, int& h) { w = 120; h = 160; }
void Present(const uint32_t*, int, int) {}
void DestroyWindow() {}
Image LoadBitmap(const std::string&) { return Image{}; }
void AcquireKeyboard() {}
void AcquireJoystick() {}
// Clears all 256 entries, so the caller's array never keeps stale keys.
void ReadKeyboard(uint8_t state[256]) { for (int i = 0; i < 256; ++i) state[i] = 0; }
int OpenFirstJoystick() { return 0; }
void ReadJoystick(JoystickState&) {}
void CloseJoystick() {}
void OpenAudio() {}
void CloseAudio() {}
// Has no value to return, so Raise must not come back here.
SoundHandle LoadSound(const std::string&) { app::Raise(app::kFileNotFound); }
void FreeSound(SoundHandle) {}
void PlaySound(int, SoundHandle) {}
void StopChannel(int) {}

}  // namespace platform
