// headless.cpp: the recording backend for tests and tools. Nothing reaches a screen, a speaker
// or a real clock; everything is recorded for the caller to read back.
#include "platform/headless/headless.h"

#include <cstring>
#include <map>

#include "base/errors.h"
#include "platform/common/formats.h"

namespace headless {

// Answers the platform interface from one in-memory State, a function-local static built on first
// use. Callers script its fields beforehand; the platform functions read them and record counters,
// sounds and frames in the same object. Among these functions only Yield, SleepMs and Present
// advance the clock, so timing is repeatable. Bitmaps and sounds still come from real files.
State& S() {
  static State state;
  return state;
}

void Reset() {
  // Copied out first because the assignment overwrites every field. Free loaded sounds before a
  // Reset: liveSounds restarts at 0, so a later FreeSound would take it to -1.
  std::string dir = S().programDir;
  S() = State();
  S().programDir = dir;
}

bool WriteFrameBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                   int height) {
  platform::Image image;
  image.width = width;
  image.height = height;
  image.pixels = pixels;
  // A 120 x 160 frame needs exactly 19200 pixels; any other count is refused before a file is
  // written.
  if (image.pixels.size() != static_cast<size_t>(width) * height) return false;
  return platform::WriteFileAtomic(path, formats::EncodeBmp(image));
}

}  // namespace headless

using headless::S;

namespace platform {

void Init() {}

uint32_t Clock() { return S().clock; }

void Yield() {
  S().clock += S().yieldStepMs;
  if (S().closeAtYield) S().closeRequested = true;
  // With 2, two yields count down to 0 and the third raises the request, leaving -1, which
  // switches the countdown off.
  if (S().closeAfterYields >= 0) {
    if (S().closeAfterYields == 0) S().closeRequested = true;
    --S().closeAfterYields;
  }
}

bool CloseRequested() { return S().closeRequested; }

// A sleep takes exactly its time on the virtual clock.
void SleepMs(int32_t ms) {
  // A negative value cast to unsigned would throw the clock far ahead; zero must not count as a
  // sleep.
  if (ms <= 0) return;
  S().clock += static_cast<uint32_t>(ms);
  S().sleptMs += static_cast<uint32_t>(ms);
  ++S().sleeps;
}

void OnSessionEnd(void (*save)()) { S().sessionEndSave = save; }

// Tests and tools step the frames themselves.
bool HandFrameLoopToHost(int32_t (*)(bool&)) { return false; }

// Unlike a real exit, the exception unwinds the stack, so destructors run on the way to the test's
// catch.
void EndProcess(int status) { throw headless::ProcessEnded{status}; }

bool AcquireInstanceLock(const std::string&) { return !S().instanceLockTaken; }
std::string ProgramDir() { return S().programDir; }
// Scripted instead of tried, so a test's folder holds only what the game writes.
DataFolder ChooseDataFolder(const std::string& programDir) {
  return {S().dataDir.empty() ? programDir : S().dataDir, S().dataWritable};
}

void MessageBox(const std::string& title, const std::string& text) {
  S().messageBoxes.push_back(title + "|" + text);
}

void CreateWindow(const std::string& caption) {
  // Raised before any field changes, so windowCreated and the caption keep their earlier values.
  if (S().failCreateWindow) base::Raise(base::kInvalidArgument, "No display for the window");
  S().windowCreated = true;
  S().caption = caption;
  S().clientWidth = 120;
  S().clientHeight = 160;
}
void SetCaption(const std::string& caption) { S().caption = caption; }
void ShowWindow() { S().windowShown = true; }
bool IsWindowActive() { return S().windowActive; }
void SetClientSize(int width, int height) {
  S().clientWidth = width;
  S().clientHeight = height;
}
void GetClientSize(int& width, int& height) {
  width = S().clientWidth;
  height = S().clientHeight;
}
void Present(const uint32_t* pixels, int width, int height) {
  // Copies the pixels, so the caller may reuse its buffer for the next frame.
  S().lastFrame.assign(pixels, pixels + static_cast<size_t>(width) * height);
  ++S().presentCount;
  S().clock += S().presentWorkMs;
  if (S().keepFrames) S().frames.push_back(S().lastFrame);
}
void DestroyWindow() { S().windowCreated = false; }

Image LoadBitmap(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!FileExists(path)) base::Raise(base::kFileNotFound, "File not found: " + path);
  if (!ReadFile(path, bytes)) base::Raise(base::kFileNotFound, "Cannot read " + path);
  Image image;
  if (!formats::DecodeBmp(bytes, image))
    base::Raise(base::kInvalidArgument, "Not a readable bitmap: " + path);
  return image;
}

void AcquireKeyboard() { ++S().keyboardAcquires; }
void AcquireJoystick() { ++S().joystickAcquires; }
void ReadKeyboard(uint8_t state[256]) {
  ++S().keyboardReads;
  std::memcpy(state, S().keys, 256);
}
int OpenFirstJoystick() { return S().joystickAttached ? 1 : 0; }
void ReadJoystick(JoystickState& state) { state = S().joystick; }
void CloseJoystick() {}
void ExpectContent(const std::vector<std::string>& folders) { S().expectedContent = folders; }
bool ContentArrived(const std::string& folder) {
  for (const std::string& missing : S().missingContent) {
    if (missing == folder) {
      // Logged once per failing call, so asking again in later frames adds further entries until
      // the test removes the folder from missingContent.
      S().contentAsked.push_back(folder);
      return false;
    }
  }
  return true;
}
void ReadTouch(TouchState& state) {
  // Copied before the tap is cleared, so one tap reaches exactly one read; buttons and tap
  // position stay as scripted.
  state = S().touch;
  S().touch.tapped = false;
}

void OpenAudio() {
  if (S().failOpenAudio) base::Raise(base::kInvalidArgument, "No sound device");
  S().audioOpen = true;
}
void CloseAudio() { S().audioOpen = false; }

namespace {
struct HeadlessSound {
  std::string path;
  formats::Pcm pcm;
};
}  // namespace

SoundHandle LoadSound(const std::string& path) {
  if (!FileExists(path)) base::Raise(base::kFileNotFound, "File not found: " + path);
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) base::Raise(base::kFileNotFound, "Cannot read " + path);
  auto* sound = new HeadlessSound{path, {}};
  if (!headless::DecodeSound(bytes, sound->pcm)) {
    // The handle has no owner yet, so it must be freed before Raise throws.
    delete sound;
    base::Raise(base::kInvalidArgument, "Not a playable sound file: " + path);
  }
  ++S().liveSounds;
  return sound;
}
void FreeSound(SoundHandle sound) {
  // Null returns before the count drops, keeping liveSounds balanced with successful loads.
  if (!sound) return;
  --S().liveSounds;
  delete static_cast<HeadlessSound*>(sound);
}
void PlaySound(int channel, SoundHandle sound) {
  // Needs a live handle, since the path is read through it; the record keeps its own copy, which
  // outlasts FreeSound.
  S().sounds.push_back({channel, S().clock, static_cast<HeadlessSound*>(sound)->path});
}
void StopChannel(int) {}

}  // namespace platform
