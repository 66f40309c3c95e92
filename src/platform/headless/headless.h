// headless.h: what tests and tools can script and read back on the headless backend.
// The backend records instead of stubbing: a virtual clock, scripted input, every started sound,
// every presented frame, the message box, and the end of the process as an exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/formats.h"
#include "platform/platform.h"

namespace headless {

// Thrown by platform::EndProcess so a test can catch "the process ended" and inspect it.
// Deliberately not derived from std::exception, so no error trap of the game catches it.
struct ProcessEnded {
  int status;
};

struct StartedSound {
  int channel;
  uint32_t clock;
  std::string path;  // file the sound was decoded from
};

struct State {
  uint32_t clock = 0;
  uint32_t yieldStepMs = 1;    // how far one Yield moves the virtual clock
  uint32_t presentWorkMs = 0;  // how far one Present moves it (a slow frame)
  uint32_t sleptMs = 0;        // virtual ms spent in SleepMs, which moves the clock by its time
  int sleeps = 0;              // calls of SleepMs that slept
  bool closeRequested = false;
  bool closeAtYield = false;  // a close request arrives at the next Yield
  int closeAfterYields = -1;  // a close request arrives after this many more yields
  bool windowCreated = false;
  bool windowShown = false;
  bool windowActive = true;
  bool failCreateWindow = false;
  bool failOpenAudio = false;
  bool audioOpen = false;
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  uint8_t keys[256] = {};
  bool joystickAttached = false;
  platform::JoystickState joystick;
  platform::TouchState touch;                // read as it stands; a read clears its tap
  std::vector<std::string> expectedContent;  // what ExpectContent was told
  std::vector<std::string> missingContent;   // song folders that have not arrived yet
  std::vector<std::string> contentAsked;     // each ContentArrived call that found one missing
  int keyboardAcquires = 0;
  int joystickAcquires = 0;
  int keyboardReads = 0;
  std::vector<StartedSound> sounds;
  std::vector<uint32_t> lastFrame;  // last presented 120 x 160 frame
  int presentCount = 0;
  bool keepFrames = false;
  std::vector<std::vector<uint32_t>> frames;  // every presented frame, when keepFrames
  std::vector<std::string> messageBoxes;      // "title|text"
  std::string programDir = ".";
  std::string dataDir;                 // empty: the program folder
  bool dataWritable = true;            // what ChooseDataFolder reports
  bool instanceLockTaken = false;      // simulate another running copy
  int liveSounds = 0;                  // decoded sounds not yet freed
  void (*sessionEndSave)() = nullptr;  // what OnSessionEnd registered
};

// The backend's whole state; tests set and read it directly.
State& S();

// Back to process-start state (clock 0, no keys, nothing recorded, window active).
void Reset();

// Decodes a sound file's bytes as the tools and this backend play them: WAV (8 or 16-bit PCM) or
// Ogg Vorbis. False when it is neither.
bool DecodeSound(const std::vector<uint8_t>& bytes, formats::Pcm& out);

// Writes a 120 x 160 ARGB frame as a 24-bit BMP file. False on failure.
bool WriteFrameBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width = 120,
                   int height = 160);

}  // namespace headless
