// app.cpp: the frame loop with its pacing, start-up, the one exit path and its error report.
#include "app/app.h"

#include <algorithm>

#include "chart/chart.h"
#include "chart/timeline.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "play/play.h"
#include "records/store.h"
#include "render/render.h"
#include "scenes/scenes.h"

namespace app {

State state;

int32_t FrameBudget(int32_t frameCounter) {
  // The remainder of a negative counter is negative or zero; both map into the table.
  return chart::kFrameBudgets[(frameCounter % 3 + 3) % 3];
}

void YieldToSystem() {
  platform::Yield();
  if (platform::CloseRequested()) base::Quit();
}

namespace {

// The last stretch of a wait polls the clock instead of sleeping. The millisecond clock reads up
// to 1 ms behind the time and a sleep ends a little late, so a sleep of (left - 1) ms ends at
// most that little after the wait's end, and polling through the last millisecond ends the wait
// on the tick itself. Measured here and under Wine: polling 2 ms keeps no more frames on time
// and costs twice the CPU.
constexpr int32_t kPollMs = 1;
// The longest single sleep: the window's events are processed between sleeps, so a close
// request is answered within a few milliseconds while waking costs next to nothing.
constexpr int32_t kSleepSliceMs = 4;

// The body of the one exit, below.
void ExitBody(int32_t number, const std::string& description, const std::string& procedure);

}  // namespace

void WaitMs(int32_t ms) {
  uint32_t start = platform::Clock();
  if (ms <= 0) return;
  uint32_t now;
  do {
    now = platform::Clock();
    YieldToSystem();
    // What is left after the yield (which takes time of its own), beyond the last stretch.
    int64_t left = ms - static_cast<int64_t>(platform::Clock() - start);
    if (left > kPollMs)
      platform::SleepMs(static_cast<int32_t>(std::min<int64_t>(left - kPollMs, kSleepSliceMs)));
  } while (now - start < static_cast<uint32_t>(ms));
}

void StepFrame(const std::function<void()>& afterInput) {
  YieldToSystem();
  flow::CountFrame();
  state.FrameStartTime = platform::Clock();
  scenes::KeyMain();
  if (afterInput) afterInput();
  scenes::CountMain();
  render::DrawMain();
  play::EndShownFlashes();
}

int32_t FrameTimeLeft() {
  int32_t budget = FrameBudget(flow::state.FrameCounter);
  // Differences of clock readings are taken modulo 2^32, so the wrap costs nothing.
  uint32_t spent = platform::Clock() - state.FrameStartTime;
  if (spent >= static_cast<uint32_t>(budget)) return 0;
  return budget - static_cast<int32_t>(spent);
}

void RunFrame() {
  StepFrame();
  if (int32_t left = FrameTimeLeft(); left > 0) WaitMs(left);
}

int32_t HostFrameTick(bool& frameRan) {
  int32_t left = 0;
  frameRan = false;
  base::Trap("Main", [&] {
    if (!state.HostStarted || FrameTimeLeft() == 0) {
      state.HostStarted = true;
      frameRan = true;
      StepFrame();
    }
    left = FrameTimeLeft();
  });
  return left;
}

void Main() {
  base::Trap("Main", [] {
    StartUp();
    // A host that drives the frames returns here at once and calls HostFrameTick from then on.
    if (platform::HandFrameLoopToHost(HostFrameTick)) return;
    for (;;) RunFrame();
  });
}

void StartUp() {
  base::SetExitBody(ExitBody);
  base::Trap("StartUp", [] {
    platform::Init();
    platform::OnSessionEnd(SaveAtSessionEnd);
    std::string programDir = platform::ProgramDir();
    platform::DataFolder data = platform::ChooseDataFolder(programDir);
    // A second copy using the same folder ends here, having created, opened and saved nothing.
    // Without a folder that takes files there is no lock to hold, and nothing to save anyway.
    if (data.writable && !platform::AcquireInstanceLock(data.dir)) platform::EndProcess(0);
    auto withSlash = [](std::string dir) {
      return dir.empty() || dir.back() != '/' ? dir + '/' : dir;
    };
    platform::folders.AppDir = withSlash(programDir);
    platform::folders.DataDir = withSlash(data.dir);
    platform::CreateWindow(input::kBaseCaption);
    LoadSettings();
    platform::ShowWindow();
    if (platform::IsWindowActive()) platform::AcquireKeyboard();
    input::OpenJoystick();
    platform::SetClientSize(render::kScreenWidth, render::kScreenHeight);
    menus::ResetTitleCursor();
    render::CreateBackBuffer();
    render::LoadSheets(platform::folders.AppDir);
    platform::OpenAudio();
    chart::FillSongList();
    LoadPlayerRecords();
    state.StartUpDone = true;
  });
}

std::string ErrorReportLine(const std::string& date, const std::string& time, int32_t number,
                            const std::string& description, const std::string& procedure) {
  // Date and time each run to the start of the next 14-column print zone.
  auto padToZone = [](std::string& line) { line.append(14 - line.size() % 14, ' '); };
  std::string line = date;
  padToZone(line);
  line += time;
  padToZone(line);
  line += "ErrorNo." + std::to_string(number) + " " + description + " @" + procedure;
  return line;
}

}  // namespace app

namespace app {

namespace {

// The body of the one exit (base::ErrorExit), set at the start: only the shell knows what there
// is to release and save.
void ExitBody(int32_t number, const std::string& description, const std::string& procedure) {
  app::state.LastExit = app::ExitRecord{number, description, procedure};
  // Every step ignores its own failure: nothing may keep the program from ending.
  auto step = [](auto&& body) {
    try {
      body();
    } catch (const base::RuntimeError&) {
    } catch (const std::exception&) {
    }
  };
  step([] { platform::CloseJoystick(); });
  step([] { chart::EmptySoundBank(); });
  step([] { platform::CloseAudio(); });
  step([] { render::ReleaseSurfaces(); });
  step([] { platform::DestroyWindow(); });
  // Nothing is saved that was not read: before LoadSettings completed both files stay as they are.
  if (app::store.SettingsLoaded) step([] { app::SaveSettings(); });
  if (number != 0 && !description.empty() && !procedure.empty()) {
    step([&] {
      std::string date, time;
      platform::DateTimeTexts(date, time);
      platform::AppendFile(
          platform::folders.DataDir + "error.txt",
          app::ErrorReportLine(date, time, number, description, procedure) + "\r\n");
    });
    step([&] {
      platform::MessageBox("MIRKOVANE", procedure +
                                            "でエラーが発生したので強制終了しました。\r"
                                            "エラーの詳細はerror.txtを参照してください。");
    });
  }
  platform::EndProcess(number != 0 ? 1 : 0);
}

}  // namespace

void ResetAllState() {
  base::SetExitBody(ExitBody);
  state = State{};
  platform::folders = platform::Folders{};
  store = Store{};
  flow::ResetState();
  chart::ResetState();
  play::ResetState();
  input::ResetState();
  menus::ResetState();
  render::ResetState();
}

}  // namespace app
