// app.h: the application shell: the frame loop, start-up and the one exit, with the shell's
// shared state. The settings and score files are the store's (store.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/errors.h"

namespace app {

// What the last ErrorExit was given (read by tools and tests after the process "ended").
struct ExitRecord {
  int32_t number = 0;
  std::string description;
  std::string procedure;
};

// The shell's state. One instance, empty at process start; a reset assigns a fresh State.
struct State {
  uint32_t FrameStartTime = 0;  // millisecond clock reading at the start of this frame
  bool StartUpDone = false;     // true once StartUp ran to its end
  bool HostStarted = false;     // a host driving the frames ran the first one (due at once)
  ExitRecord LastExit;          // what the last ErrorExit was given
};
extern State state;

// Entry procedure: StartUp, then one frame after another until ErrorExit ends the process.
void Main();

// One frame's work in its fixed order, without the pacing: yield (a close request ends the
// program here), count the frame, note its start time, KeyMain (controls in), CountMain (the
// count), DrawMain (compose, which only reads, and present), then the hit flashes whose last
// frame was shown go out (play::EndShownFlashes). afterInput, when given, runs between KeyMain and
// CountMain (the replay tool reads the scene the keys left). Every frame of the game, its tools and
// its benchmarks runs here.
void StepFrame(const std::function<void()>& afterInput = {});

// Milliseconds left of the current frame's budget: 0 once the next frame is due (a frame that
// overran its budget leaves 0, nothing to make up).
int32_t FrameTimeLeft();

// One frame of the loop: StepFrame, then waiting out the rest of its budget. Used by Main.
void RunFrame();

// For hosts that call the game again and again instead of letting it wait (a page calls it from
// the browser's timers): runs the next frame if its time has come (setting frameRan), with the
// loop's error trap, and returns the milliseconds until the next frame is due.
int32_t HostFrameTick(bool& frameRan);

// Runs once before the first frame: single instance, folder, window, settings, devices,
// surfaces and sheets, sound device, catalogue.
void StartUp();

// Waits at least ms milliseconds, yielding to the window system all the while: it sleeps in
// short steps while more than the last millisecond is left and polls the clock through that.
void WaitMs(int32_t ms);

// Yields to the window system; a pending close request ends the program here.
void YieldToSystem();

// The frame budget in ms for the FrameCounter value after the dispatchers: 16 or 17.
int32_t FrameBudget(int32_t frameCounter);

// The report line appended to "error.txt" (without the CR LF).
std::string ErrorReportLine(const std::string& date, const std::string& time, int32_t number,
                            const std::string& description, const std::string& procedure);

// Restores process-start state in every room (for tests and tools).
void ResetAllState();

}  // namespace app
