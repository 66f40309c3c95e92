// platform.h: the only way from the game to the operating system. Two backends implement it
// (sdl/ for the game, headless/ for tests and tools) and are chosen at link time; what differs
// between Linux and Windows sits in posix/ and windows/, chosen by the build. Paths are UTF-8
// strings with '/' between folders on every system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// ---- process and clock ------------------------------------------------------------------

// Prepares the backend's event system (the display itself opens with CreateWindow, so a missing
// display is reported once the program folder is known). Throws app::RuntimeError on failure.
void Init();

// Millisecond clock, 32 bits, wraps after 2^32 ms; take differences modulo 2^32.
uint32_t Clock();

// Processes pending window-system events and returns. Remembers a close request (window close
// button; SIGTERM, SIGINT, SIGHUP on Linux; Ctrl+C, Ctrl+Break, a console close, logoff and
// shutdown on Windows) for CloseRequested().
void Yield();

// True once a close request arrived; the frame loop then ends the program through ErrorExit.
bool CloseRequested();

// Registers what must be saved when the system ends the session so abruptly that the frame loop
// may not see the close request (Windows ends the process soon after the window is told the
// session ends). The backend calls it on the main thread, inside Yield, then ends the process
// with status 0.
void OnSessionEnd(void (*save)());

// Ends the process at once with the given exit status. Never returns.
[[noreturn]] void EndProcess(int status);

// The folder that holds the program file (not the current directory), without a trailing slash.
std::string ProgramDir();
// The folder of the running executable, from the system (what the game's backend reports).
std::string ExecutableDir();

// The folder for the files the game writes (settings, scores, error report, lock), given the
// program folder, without a trailing slash.
std::string DataDir(const std::string& programDir);

// Takes the single-instance lock of the data folder. False when another running copy holds
// it. The system drops the lock when the process ends, so a crash leaves no stale lock.
bool AcquireInstanceLock(const std::string& dir);
// The lock itself on ".kestrovan.lock" in dir (used by the game's backend): a flock on Linux, the
// file held open without sharing on Windows.
bool LockFileIn(const std::string& dir);

// The line end of the text files the game writes: CR LF on Windows, LF elsewhere. The readers
// accept both everywhere.
const char* TextLineEnd();

// Current local date and time of day as display texts ("2026-12-16", "01:23:45").
void DateTimeTexts(std::string& date, std::string& time);

// Shows a modal message box with a stop icon and one OK button; returns once dismissed.
// Line breaks in text are CR characters.
void MessageBox(const std::string& title, const std::string& text);

// ---- window -----------------------------------------------------------------------------

// Creates the (hidden) fixed-size game window with the caption. Throws on failure.
void CreateWindow(const std::string& caption);
void SetCaption(const std::string& caption);
void ShowWindow();
// True while the game window has the input focus.
bool IsWindowActive();
// Sets the size of the window's client area in pixels; the window keeps its position.
void SetClientSize(int width, int height);
void GetClientSize(int& width, int& height);
// Shows a 120 x 160 ARGB frame stretched over the whole client area (nearest neighbour).
void Present(const uint32_t* pixels, int width, int height);
// Releases the window and the video system (part of the exit path; never throws).
void DestroyWindow();

// ---- bitmaps ----------------------------------------------------------------------------

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row after row, top row first
};

// Loads a BMP file. Throws app::RuntimeError (53 when the file is missing, 5 when it is not a
// readable bitmap).
Image LoadBitmap(const std::string& path);

// ---- input ------------------------------------------------------------------------------

// Re-acquires keyboard (and joystick) after a focus change.
void AcquireKeyboard();
void AcquireJoystick();

// Fills 256 bytes indexed by PC scan code; nonzero while the key is down. A key that went down
// and up again since the previous read is reported down once (no lost taps).
void ReadKeyboard(uint8_t state[256]);

struct JoystickState {
  int32_t x = 0;  // -1000..1000, 1 % dead zone
  int32_t y = 0;
  uint8_t buttons[32] = {};
};

// Enumerates the attached joysticks once and opens the first; returns how many were found.
int OpenFirstJoystick();
// Reads the first joystick opened by OpenFirstJoystick.
void ReadJoystick(JoystickState& state);
void CloseJoystick();

// ---- sound ------------------------------------------------------------------------------

// Opens the default sound device (44100 Hz, 16-bit stereo, 256 independent channels). Throws
// app::RuntimeError when no device can be opened.
void OpenAudio();
void CloseAudio();

// A decoded sound, owned by the caller until FreeSound.
using SoundHandle = void*;

// Decodes a WAV file. Throws app::RuntimeError: 53 when the file is missing, 5 when it exists but
// is not a playable WAV.
SoundHandle LoadSound(const std::string& path);
void FreeSound(SoundHandle sound);
// Stops channel, rewinds and plays the sound once on it; returns at once.
void PlaySound(int channel, SoundHandle sound);
// Stops one channel (when its sound is released).
void StopChannel(int channel);

// ---- files (shared by both backends; failures can be injected for tests) ---------------

// Reads a whole file. False when it cannot be opened or read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);
// Writes bytes to a temporary file beside path, flushes it and renames it over path, so a
// crash leaves the old or the new file, never a torn one. False on any failure (path unchanged).
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
// Appends text to a file, creating it. False on failure.
bool AppendFile(const std::string& path, const std::string& text);

// Failure injection for tests (tests run as root, which ignores file permissions).
struct FileFaults {
  bool failOpenForWrite = false;  // creating the temporary file or appending fails
  bool failRename = false;        // the final rename fails
  bool failWrite = false;         // writing the data fails half-way (a full disk)
  bool failRead = false;          // every read fails
};
FileFaults& Faults();

}  // namespace platform
