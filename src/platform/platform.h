// platform.h: the only way from the game to the operating system. Two backends implement it
// (sdl/ for the game, headless/ for tests and tools) and are chosen at link time; what differs
// between Linux, Windows and the browser sits in posix/, windows/ and web/, chosen by the build.
// Paths are UTF-8 strings with '/' between folders on every system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// ---- process and clock ------------------------------------------------------------------

// Prepares the backend's event system (the display itself opens with CreateWindow, so a missing
// display is reported once the program folder is known). Throws base::RuntimeError on failure.
void Init();

// Millisecond clock, 32 bits, wraps after 2^32 ms; take differences modulo 2^32.
uint32_t Clock();

// Processes pending window-system events and returns. Remembers a close request (window close
// button; SIGTERM, SIGINT, SIGHUP on Linux; Ctrl+C, Ctrl+Break, a console close, logoff and
// shutdown on Windows) for CloseRequested().
void Yield();

// True once a close request arrived; the frame loop then ends the program through ErrorExit.
bool CloseRequested();

// Gives the processor away for about ms milliseconds (nothing for 0 or less). The system may
// wake the caller a little late (on a quiet machine about 0.1 ms, on Linux and on Windows with
// the 1 ms timer resolution), never early. Window events wait in their queue meanwhile.
void SleepMs(int32_t ms);

// Registers what must be saved when the system ends the session so abruptly that the frame loop
// may not see the close request (Windows ends the process soon after the window is told the
// session ends). The backend calls it on the main thread, inside Yield, then ends the process
// with status 0.
void OnSessionEnd(void (*save)());

// Gives the frame loop to the host when the program may not wait between frames (a page must
// return to the browser after each): the host then calls tick again and again, each call about
// the milliseconds after the previous one that it returned, and this returns true at once. tick
// sets frameRan when the call ran a frame. False where the program runs and paces its own loop
// (the desktop, the headless backend).
bool HandFrameLoopToHost(int32_t (*tick)(bool& frameRan));

// Ends the process at once with the given exit status. Never returns.
[[noreturn]] void EndProcess(int status);

// The folder that holds the program file (not the current directory), without a trailing slash.
std::string ProgramDir();
// The folder of the running executable, from the system (what the game's backend reports).
std::string ExecutableDir();

// Where the game keeps the files it writes (settings, scores, error report, lock): the program
// folder when a file can be created there (a portable folder), otherwise the player's own data
// folder (UserDataDir), created on first use. When neither can take a file, the program folder,
// not writable: the game reads what it holds and saves nothing, and the backend says so once on
// standard error. dir has no trailing slash.
struct DataFolder {
  std::string dir;
  bool writable = true;
};
DataFolder ChooseDataFolder(const std::string& programDir);

// The folders the game runs with, each ending in '/': the program folder (pictures and sounds)
// and the data folder (the files the game writes). The start-up sets them; tools and tests may
// set them too. Empty until then.
struct Folders {
  std::string AppDir;
  std::string DataDir;
};
extern Folders folders;

// The choice itself: the program folder, else the user's folder, whichever canUse (which may
// create the folder) accepts first; else the program folder, not writable.
DataFolder PickDataFolder(const std::string& programDir, const std::string& userDir,
                          bool (*canUse)(const std::string& dir));

// The player's data folder for the game, from the environment: $XDG_DATA_HOME/kestrovan or
// $HOME/.local/share/kestrovan on Linux (a value that is not an absolute path is ignored),
// %APPDATA%/Kestrovan on Windows; "" when the environment names none.
std::string UserDataDir();
// The same from given values (primary: XDG_DATA_HOME or APPDATA; home: HOME, unused on Windows).
std::string UserDataDirFrom(const std::string& primary, const std::string& home);

// Creates the folder with its missing parents (new ones private to the user where the system
// has such a notion) and creates the lock file's name in it; false when either fails. This is
// the test of ChooseDataFolder: trying, never reading permission bits, which root and access
// lists defeat.
bool PrepareDataDir(const std::string& dir);

// Takes the single-instance lock of the data folder. False when another running copy holds
// it. The system drops the lock when the process ends, so a crash leaves no stale lock.
bool AcquireInstanceLock(const std::string& dir);
// The lock itself on ".kestrovan.lock" in dir (used by the game's backend): a flock on Linux, the
// file held open without sharing on Windows.
bool LockFileIn(const std::string& dir);

// The line end of the text files the game writes: CR LF on Windows, LF elsewhere. The readers
// accept both everywhere.
const char* TextLineEnd();

// For the command-line tools: their arguments (without the program name) as UTF-8, with the
// standard output and error set to pass bytes unchanged (no CR LF translation on Windows).
std::vector<std::string> ToolArguments(int argc, char** argv);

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

// Loads a BMP file. Throws base::RuntimeError (53 when the file is missing, 5 when it is not a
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

// A touch screen's controls (the browser's page on a phone): buttons that each stand for one of
// the game's controls (a lane, the menus' moves, confirm, back, the alternative chart), and taps
// on the picture. Systems without them report nothing.
enum TouchButton : int {
  kTouchWideLane,  // the lanes, in their order on the screen
  kTouchMiddleLane,
  kTouchRightLane,
  kTouchPrevious,  // the menus' up and left
  kTouchNext,      // the menus' down and right
  kTouchConfirm,
  kTouchBack,         // Escape
  kTouchAlternative,  // held right Shift
  kTouchButtons
};
struct TouchState {
  // Nonzero while down; like a key, one pressed and released again since the previous read is
  // reported down once.
  uint8_t buttons[kTouchButtons] = {};
  bool tapped = false;  // a tap on the picture since the previous read (the last one when more)
  int32_t tapX = 0;     // where, in pixels of the 120 x 160 frame
  int32_t tapY = 0;
};
void ReadTouch(TouchState& state);

// ---- content that arrives after the start (the browser's page) ---------------------------

// The song folders under "sound" the game will ask for, in the order it expects to need them. A
// system that fetches the sounds after the start fetches them in this order; others do nothing.
void ExpectContent(const std::vector<std::string>& folders);
// True when every file of the song folder is there to load. When not, the system fetches that
// folder before any other and the game asks again in a later frame.
bool ContentArrived(const std::string& folder);

// ---- sound ------------------------------------------------------------------------------

// Opens the default sound device (44100 Hz, 16-bit stereo, 256 independent channels). Throws
// base::RuntimeError when no device can be opened.
void OpenAudio();
void CloseAudio();

// A decoded sound, owned by the caller until FreeSound.
using SoundHandle = void*;

// Decodes a WAV file. Throws base::RuntimeError: 53 when the file is missing, 5 when it exists but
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
// A file the player made read-only is never replaced (false).
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
// Appends text to a file, creating it. False on failure.
bool AppendFile(const std::string& path, const std::string& text);
// Removes a file; true when it is gone afterwards (also when there was none).
bool RemoveFile(const std::string& path);

// Reads at most count bytes of a regular file from offset on (fewer at its end) and gives its
// whole size, so a caller can look at a file's header without reading the rest. False when it is
// no regular file or cannot be read.
bool ReadFilePart(const std::string& path, uint64_t offset, size_t count,
                  std::vector<uint8_t>& bytes, uint64_t& size);

// One name in a folder, as the folder lists it, without following links.
struct FolderEntry {
  enum Kind { kFile, kFolder, kLink, kOther };
  std::string name;      // UTF-8, without the folder
  Kind kind = kOther;    // a symbolic link (a junction or other reparse point on Windows) is kLink
  uint64_t size = 0;     // bytes, for a file
  int64_t modified = 0;  // when it was last written, in the system's own finest unit
};
// Lists a folder's names ("." and ".." left out), in no particular order. False when path is no
// folder or cannot be read; a link to a folder is followed (KindOf tells a link first).
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);
// The kind of one name, without following a link: kOther when there is nothing by that name.
FolderEntry::Kind KindOf(const std::string& path);

// Failure injection for tests (tests run as root, which ignores file permissions).
struct FileFaults {
  bool failOpenForWrite = false;  // creating the temporary file or appending fails
  bool failRename = false;        // the final rename fails
  bool failWrite = false;         // writing the data fails half-way (a full disk)
  bool failRead = false;          // every read fails
};
FileFaults& Faults();

}  // namespace platform
