// replay.cpp: drives the game's frames on the headless backend with a virtual clock that stands
// still within a frame and moves by the frame's budget between frames, and prints the trace.
#include "replay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/app.h"
#include "autoplay.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "play/play.h"
#include "records/store.h"
#include "render/render.h"
#include "scenes/scenes.h"

namespace replay {

namespace {

namespace fs = std::filesystem;

bool ReadText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, bytes)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

// The nearest folder, from the tool's own folder upward, that holds the built image/ and sound/.
std::string FindContent() {
  std::error_code ec;
  for (fs::path dir = platform::ExecutableDir();; dir = dir.parent_path()) {
    if (fs::is_directory(dir / "image", ec) && fs::is_directory(dir / "sound", ec))
      return dir.generic_string();
    if (dir == dir.parent_path() || dir.empty()) return "";
  }
}

// A fresh folder for the files the game writes, removed when the run is over, so a replay never
// reads or writes a player's settings and scores.
struct TempDataDir {
  std::string path;
  bool Create(std::string& error) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; !ec && attempt < 100 && path.empty(); ++attempt) {
      fs::path candidate = base / ("kestrovan-replay-" + std::to_string(random() % 100000000));
      // False for a folder that exists already: another run owns it.
      if (fs::create_directory(candidate, ec)) path = candidate.generic_string();
    }
    if (path.empty()) error = "cannot create a temporary folder for the settings and scores";
    return !path.empty();
  }
  ~TempDataDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

std::string Format(const char* format, auto... values) {
  int size = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

class Session {
 public:
  Session(const Options& options, const std::vector<InputChange>& script, std::string appDir,
          std::string dataDir, std::ostream& out, std::ostream& err)
      : o_(options),
        script_(script),
        appDir_(std::move(appDir)),
        dataDir_(std::move(dataDir)),
        out_(out),
        err_(err) {}

  int Run();

 private:
  void StartPlay();
  // Runs frames until the run ends by itself or reaches --max-frames; returns the status.
  int Frames();
  void ApplyScript(int32_t frame);
  bool WriteShots(int32_t frame);
  void PrintGameLine(int32_t frame);
  void PrintPlayLine(int32_t frame);
  void PrintEnd(int32_t frame, bool byEscape);

  const Options& o_;
  const std::vector<InputChange>& script_;
  size_t nextChange_ = 0;
  std::string appDir_;
  std::string dataDir_;  // empty: the program folder
  std::ostream& out_;
  std::ostream& err_;
  std::vector<int16_t> sounds_;  // slots passed to PlayBuffer in the current frame
  Autoplayer autoplayer_;
};

int Session::Run() {
  app::ResetAllState();
  headless::Reset();
  platform::Faults() = platform::FileFaults{};
  headless::State& s = headless::S();
  // The clock moves only between frames, by the replay's own schedule.
  s.yieldStepMs = 0;
  s.clock = o_.clockStart;
  s.programDir = appDir_;
  s.dataDir = dataDir_;
  s.joystickAttached = std::any_of(script_.begin(), script_.end(), [](const InputChange& c) {
    return c.kind != InputChange::kKey;
  });
  chart::PlayBufferLog = &sounds_;

  int status = 0;
  try {
    app::StartUp();
    if (o_.PlayMode()) StartPlay();
    status = Frames();
    // The run stopped while the game was still going: save the two files as its exit would.
    if (app::store.SettingsLoaded) app::SaveSettings();
  } catch (const headless::ProcessEnded& ended) {
    if (app::state.LastExit.number != 0) {
      out_ << "ERROR " << app::state.LastExit.number << ' ' << app::state.LastExit.procedure
           << '\n';
      status = 1;
    } else {
      status = ended.status;
    }
  }
  out_.flush();

  if (!o_.printInput.empty()) {
    std::ofstream script(o_.printInput, std::ios::binary | std::ios::trunc);
    script << "# presses and releases made by kestrovan-replay --autoplay\n"
           << FormatScript(autoplayer_.Changes());
    if (!script.flush()) {
      err_ << "kestrovan-replay: cannot write " << o_.printInput << '\n';
      if (status == 0) status = 2;
    }
  }

  chart::PlayBufferLog = nullptr;
  app::ResetAllState();
  headless::Reset();
  return status;
}

void Session::StartPlay() {
  // The way into play without the menus: the same two moments as the transition, at once.
  if (!o_.song.empty()) {
    // The song's row in the list the start made (a folder of the data folder's songs), or a
    // row of its own after them; its record is kept where the game keeps it.
    const chart::PlayerSong song = chart::ReadSongFolder(o_.song);
    int32_t row = chart::FindPlayerSong(song.dir);
    if (row < 0) row = chart::ListPlayerSong(song);
    chart::state.SelectedChart = static_cast<int16_t>(chart::ChartIdOf(row, o_.alt));
    scenes::EnterPlay(chart::LoadBMS);
  } else if (o_.builtin) {
    chart::state.SelectedChart = *o_.builtin;
    scenes::EnterPlay(chart::LoadBMS);
  } else {
    chart::state.SelectedChart = o_.chartId;
    // A chart of our own: no sounds, so every slot is empty but still reported when played.
    const chart::ChartEntry own{o_.chartId, "", o_.chartFile, static_cast<int16_t>(o_.bpm),
                                o_.notes,   {}};
    scenes::EnterPlay([&own] {
      base::Trap("LoadBMS", [&own] {
        chart::EmptySoundBank();
        chart::LoadChart(own, "");
      });
    });
  }
  out_ << "START t0=" << play::state.PlayStartTime << '\n';
}

void Session::ApplyScript(int32_t frame) {
  headless::State& s = headless::S();
  for (; nextChange_ < script_.size() && script_[nextChange_].frame <= frame; ++nextChange_) {
    const InputChange& c = script_[nextChange_];
    switch (c.kind) {
      case InputChange::kKey: s.keys[c.index] = c.value != 0 ? 0x80 : 0; break;
      case InputChange::kButton: s.joystick.buttons[c.index] = c.value != 0 ? 0x80 : 0; break;
      case InputChange::kAxisX: s.joystick.x = c.value; break;
      case InputChange::kAxisY: s.joystick.y = c.value; break;
    }
  }
}

int Session::Frames() {
  headless::State& s = headless::S();
  const bool playMode = o_.PlayMode();
  for (int32_t frame = 1; o_.maxFrames < 0 || frame <= o_.maxFrames; ++frame) {
    ApplyScript(frame);
    if (o_.autoplay) autoplayer_.BeforeFrame(frame, s.clock);
    sounds_.clear();
    bool leftByInput = false;
    // One frame of the game's loop; the loop's own trap reports what nothing else catches.
    base::Trap("Main", [&] {
      app::StepFrame([&] { leftByInput = flow::state.SceneState != flow::Play; });
    });
    if (playMode)
      PrintPlayLine(frame);
    else
      PrintGameLine(frame);
    if (!WriteShots(frame)) return 2;

    // Between frames the clock moves by the budget, or by the whole stall when that is longer:
    // an overrun is not made up.
    uint32_t step = static_cast<uint32_t>(app::FrameBudget(flow::state.FrameCounter));
    if (auto stall = o_.stalls.find(frame); stall != o_.stalls.end())
      step = std::max(step, stall->second);
    s.clock += step;

    if (playMode && flow::state.SceneState != flow::Play) {
      PrintEnd(frame, leftByInput);
      break;
    }
  }
  return 0;
}

bool Session::WriteShots(int32_t frame) {
  auto [first, last] = o_.shots.equal_range(frame);
  for (auto it = first; it != last; ++it) {
    if (!headless::WriteFrameBmp(it->second, headless::S().lastFrame)) {
      err_ << "kestrovan-replay: cannot write the picture " << it->second << '\n';
      return false;
    }
  }
  return true;
}

void Session::PrintGameLine(int32_t frame) {
  // The alternative's choice prints as -1 (chosen) or 0, the form the traces have always had.
  out_ << Format(
      "F=%d fc=%d scene=%d cursor=%d alt=%d chart=%d tcy=%.9g tcty=%d scroll=%.9g target=%d "
      "esc=%d confirm=%d up=%d down=%d zoom=%d\n",
      frame, flow::state.FrameCounter, flow::state.SceneState, menus::state.MenuCursor,
      menus::state.AltChosen ? -1 : 0, chart::state.SelectedChart,
      static_cast<double>(menus::state.TitleCursorY), menus::state.TitleCursorTargetY,
      static_cast<double>(menus::state.ScrollPos), menus::state.ScrollTarget,
      input::state.EscapeHeld, menus::state.ConfirmHeld, menus::state.UpState,
      menus::state.DownState, input::state.ZoomLevel);
}

void Session::PrintPlayLine(int32_t frame) {
  std::string snd;
  for (int16_t slot : sounds_) {
    if (!snd.empty()) snd += ',';
    snd += std::to_string(slot);
  }
  std::string flash, held;
  for (int lane = 1; lane <= 3; ++lane)
    flash.append(std::to_string(play::state.LaneFlash[lane].FlashOn));
  for (int16_t h : play::state.LaneKeyHeld) held += h != 0 ? '1' : '0';
  out_ << Format(
              "F=%d now=%u tick=%d next=%.17g bpm=%d mspt=%.17g scan=%d bar=%d great=%d good=%d "
              "bad=%d poor=%d combo=%d score=%.17g gauge=%.17g judge=%d jt=%u",
              frame, headless::S().clock, play::state.CurrentTick, play::state.NextTickTime,
              chart::state.ChartBpm, chart::state.MsPerTick, play::state.ScanStart,
              play::state.FirstBar, play::state.GreatCount, play::state.GoodCount,
              play::state.BadCount, play::state.PoorCount, play::state.Combo, play::state.Score,
              play::state.Gauge, play::state.LastJudge, play::state.LastJudgeTime)
       << " flash=" << flash << " held=" << held
       << " snd=" << (snd.empty() ? std::string("-") : snd) << '\n';
}

void Session::PrintEnd(int32_t frame, bool byEscape) {
  // A record outside the table cannot have been evaluated; it reads as never played.
  app::ScoreRecord record{};
  if (chart::PlayerChartKey(chart::state.SelectedChart) != nullptr)
    record = app::RecordOf(chart::state.SelectedChart);
  else if (chart::state.SelectedChart >= 0 && chart::state.SelectedChart < app::kScoreRecords)
    record = app::store.ScoreTable[chart::state.SelectedChart];
  out_ << Format("END F=%d by=%s lamp=%d best=%d counts=%d,%d,%d,%d\n", frame,
                 byEscape ? "escape" : "chart", record.ClearLamp, record.BestScore,
                 record.BestGreat, record.BestGood, record.BestBad, record.BestPoor);
  std::string pending = "PENDING ";
  bool first = true;
  for (const chart::ChartEvent& e : chart::state.ChartEvents) {
    if (!first) pending += ',';
    pending += std::to_string(e.Pending);
    first = false;
  }
  out_ << pending << '\n';
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  if (!ParseArgs(args, options, error)) {
    err << "kestrovan-replay: " << error << '\n' << UsageText();
    return 2;
  }
  std::vector<InputChange> script;
  if (!options.inputFile.empty()) {
    std::string text;
    if (!ReadText(options.inputFile, text)) {
      err << "kestrovan-replay: cannot read the input script " << options.inputFile << '\n';
      return 2;
    }
    if (!ParseScript(text, options.inputFile, script, error)) {
      err << "kestrovan-replay: " << error << '\n';
      return 2;
    }
  }
  // Without --appdir the game reads the built content beside the tool and keeps its files in a
  // fresh temporary folder.
  TempDataDir temp;
  std::string appDir = options.appDir;
  if (appDir.empty()) {
    appDir = FindContent();
    if (appDir.empty()) {
      err << "kestrovan-replay: cannot find the built image/ and sound/ folders beside the tool; "
             "use --appdir\n";
      return 2;
    }
    if (!temp.Create(error)) {
      err << "kestrovan-replay: " << error << '\n';
      return 2;
    }
  } else if (std::error_code ec; !fs::is_directory(appDir, ec)) {
    err << "kestrovan-replay: --appdir " << appDir << " is not a folder\n";
    return 2;
  }
  // A player's song is played only when it passes the game's check, which says why not.
  if (!options.song.empty()) {
    const chart::PlayerSong song = chart::ReadSongFolder(options.song);
    for (const std::string& reason : song.reasons)
      err << "kestrovan-replay: " << options.song << ": " << reason << '\n';
    if (!song.reasons.empty()) return 2;
    if (options.alt && !song.alt) {
      err << "kestrovan-replay: " << options.song << ": the song has no [Alternative] chart\n";
      return 2;
    }
  }
  Session session(options, script, appDir, temp.path, out, err);
  return session.Run();
}

}  // namespace replay
