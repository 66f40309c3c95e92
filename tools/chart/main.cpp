// main.cpp: kestrovan-chart, the content author's chart tool:
//   info FILE [--id ID | --bpm BPM]      events by kind, tempo changes, stops, measures, length
//   check FILE [--id ID | --bpm BPM]     the file's invariants and the playability rules; with
//                                        --id also the chart table's numbers and sound list
//   render FILE --id ID --sounds DIR --out OUT.wav
//                                        a perfect play mixed offline (mono, 44100 Hz)
//   mix-report FILE --id ID --sounds DIR
//                                        how the perfect play sounds: what the notes carry,
//                                        buried notes, collisions, cuts, clicks, low end,
//                                        dynamics and density (mix_report.h)
//   import SONG.mid --out FOLDER [--soundfont FILE] [--title T] [--artist A] [--level N]
//   [--force]                            a MIDI file to a song folder (midi_command.h), in
//                                        builds that have libsmf and FluidSynth
//   info|render|mix-report FOLDER [--alt] [--out OUT.wav]
//   check FOLDER                         a player's song folder, checked as the game checks it
// The starting tempo comes from --id (the chart table), --bpm, or the table entry whose chart
// file has this file's name; for a song folder from its song.ini. Exit status: 0 fine,
// 1 problems found, 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chartkit.h"
#include "loudness.h"
#ifdef KEST_MIDI_IMPORT
#include "midi_command.h"
#endif
#include "mix_report.h"
#include "platform/common/formats.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kestrovan-chart info FILE [--id ID | --bpm BPM]\n"
               "       kestrovan-chart check FILE [--id ID | --bpm BPM]\n"
               "       kestrovan-chart render FILE --id ID --sounds DIR --out OUT.wav\n"
               "       kestrovan-chart mix-report FILE --id ID --sounds DIR\n"
               "       kestrovan-chart import SONG.mid --out FOLDER [--soundfont FILE]\n"
               "                       [--title TITLE] [--artist ARTIST] [--level N] [--force]\n"
               "       kestrovan-chart info|render|mix-report FOLDER [--alt] [--out OUT.wav]\n"
               "       kestrovan-chart check FOLDER\n");
  return 2;
}

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct Args {
  std::string command, file, sounds, out;
  int id = -1, bpm = 0;
  bool alt = false;  // a song folder's alternative chart
};

bool ParseArgs(const std::vector<std::string>& args, Args& a) {
  if (args.size() < 2) return false;
  a.command = args[0];
  a.file = args[1];
  for (size_t i = 2; i < args.size(); ++i) {
    std::string flag = args[i];
    if (flag == "--alt") {
      a.alt = true;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    std::string value = args[++i];
    char* end = nullptr;
    if (flag == "--id") {
      a.id = static_cast<int>(std::strtol(value.c_str(), &end, 10));
      if (*end) return false;
    } else if (flag == "--bpm") {
      a.bpm = static_cast<int>(std::strtol(value.c_str(), &end, 10));
      if (*end) return false;
    } else if (flag == "--sounds") {
      a.sounds = value;
    } else if (flag == "--out") {
      a.out = value;
    } else {
      return false;
    }
  }
  return true;
}

// The table entry the arguments name, and the starting tempo.
const chart::ChartEntry* Resolve(const Args& a, int& bpm, std::string& error) {
  const chart::ChartEntry* entry = nullptr;
  if (a.id >= 0) {
    entry = chart::FindChart(a.id);
    if (!entry) return error = "no chart with id " + std::to_string(a.id), nullptr;
  }
  bpm = a.bpm;
  if (!entry && bpm == 0)
    for (const chart::ChartEntry& e : chart::ChartTable())
      if (e.chartFile == BaseName(a.file)) bpm = e.bpm;
  if (entry && bpm == 0) bpm = entry->bpm;
  if (bpm == 0) error = "the starting tempo is unknown: give --id or --bpm";
  return entry;
}

int Info(const chart::ChartData& c, int bpm) {
  std::map<int32_t, int> kinds;
  for (const auto& e : c.events) ++kinds[e.Kind];
  chart::Timeline tl = chart::MakeTimeline(c, bpm);
  std::printf("events: %zu\n", c.events.size());
  static const std::map<int32_t, const char*> kNames = {
      {0, "background"},       {1, "tempo"},           {2, "stop"},
      {11, "lane 1 (middle)"}, {12, "lane 2 (right)"}, {13, "lane 3 (wide)"}};
  for (const auto& [kind, n] : kinds) {
    auto it = kNames.find(kind);
    std::printf("  kind %2d %-16s %d\n", kind, it != kNames.end() ? it->second : "(unused)", n);
  }
  int notes = kinds[11] + kinds[12] + kinds[13];
  std::printf("notes: %d\n", notes);
  std::printf("starting tempo: %d\n", bpm);
  for (const auto& e : c.events) {
    if (e.Kind == chart::kTempo)
      std::printf("  tempo %d at tick %d (%.3f s)\n", e.Value, e.Tick, tl.At(e.Tick) / 1000);
    if (e.Kind == chart::kStop)
      std::printf("  stop of %d ticks at tick %d (%.3f s)\n", e.Value, e.Tick,
                  tl.At(e.Tick) / 1000);
  }
  std::printf("measures: %zu (last ends at tick %d)\n", c.measures.size(), c.EndTick());
  double length = tl.LengthMs(c) / 1000;
  std::printf("length: %.3f s\n", length);
  if (length > 0) std::printf("density: %.2f notes/s\n", notes / length);
  return 0;
}

// The chart's sounds by slot from the sounds folder; counts the files it cannot use.
std::vector<formats::Pcm> LoadSlots(const chart::ChartEntry& entry, const std::string& dir,
                                    int& missing) {
  std::vector<formats::Pcm> slots(256);
  for (const chart::SoundPair& p : entry.sounds) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadFile(dir + "/" + p.file, bytes) ||
        !headless::DecodeSound(bytes, slots[static_cast<size_t>(p.slot)])) {
      std::fprintf(stderr, "slot %d: cannot use %s (left silent)\n", p.slot, p.file.c_str());
      slots[static_cast<size_t>(p.slot)] = {};
      ++missing;
    }
  }
  return slots;
}

int Render(const chart::ChartData& c, int bpm, const chart::ChartEntry* entry, const Args& a) {
  if (!entry || a.sounds.empty() || a.out.empty()) return Usage();
  int missing = 0;
  std::vector<formats::Pcm> slots = LoadSlots(*entry, a.sounds, missing);
  formats::Pcm mix = chartkit::Render(c, chart::MakeTimeline(c, bpm), slots);
  if (!platform::WriteFileAtomic(a.out, formats::EncodeWav(mix))) {
    std::fprintf(stderr, "cannot write %s\n", a.out.c_str());
    return 1;
  }
  std::printf("%s: %.3f s\n", a.out.c_str(), mix.samples.size() / 44100.0);
  return missing ? 1 : 0;
}

int MixReport(const chart::ChartData& c, int bpm, const chart::ChartEntry* entry, const Args& a) {
  if (!entry || a.sounds.empty()) return Usage();
  int missing = 0;
  std::vector<formats::Pcm> slots = LoadSlots(*entry, a.sounds, missing);
  std::vector<std::string> files(256);
  for (const chart::SoundPair& p : entry->sounds) files[static_cast<size_t>(p.slot)] = p.file;
  chartkit::MixFigures f =
      chartkit::MixReport(c, chart::MakeTimeline(c, bpm), slots, files, chartkit::LoudnessMeter());
  std::fputs(chartkit::FormatFigures(f).c_str(), stdout);
  return missing ? 1 : 0;
}

// The import, where this build has it.
int Import(const std::vector<std::string>& args) {
#ifdef KEST_MIDI_IMPORT
  midiimport::Options o;
  std::string error;
  if (!midiimport::ParseOptions({args.begin() + 1, args.end()}, o, error)) {
    std::fprintf(stderr, "kestrovan-chart import: %s\n", error.c_str());
    return Usage();
  }
  return midiimport::RunImport(o);
#else
  (void)args;
  std::fprintf(stderr, "kestrovan-chart import: this build has no MIDI importer (it needs "
                       "libsmf and FluidSynth, found on Linux)\n");
  return 2;
#endif
}

// The commands on a player's song folder: its song.ini gives the chart, the tempo and the
// sounds; check runs the game's own check of the whole folder.
int SongFolder(Args a) {
  const chart::PlayerSong song = chart::ReadSongFolder(a.file);
  if (a.command == "check") {
    if (a.alt || a.id >= 0 || a.bpm != 0 || !a.sounds.empty() || !a.out.empty()) return Usage();
    for (const std::string& reason : song.reasons)
      std::printf("%s: %s\n", a.file.c_str(), reason.c_str());
    if (song.reasons.empty()) std::printf("%s: ok\n", a.file.c_str());
    return song.reasons.empty() ? 0 : 1;
  }
  if (a.id >= 0 || a.bpm != 0 || !a.sounds.empty()) return Usage();
  if (a.alt && !song.alt) {
    std::fprintf(stderr, "%s: the song has no [Alternative] chart\n", a.file.c_str());
    return 2;
  }
  const chart::PlayerChart& pc = a.alt ? *song.alt : song.normal;
  chart::ChartData c;
  std::string error;
  if (pc.file.empty() || pc.bpm < 1 || !chartkit::Load(song.dir + pc.file, c, error)) {
    for (const std::string& reason : song.reasons)
      std::fprintf(stderr, "%s: %s\n", a.file.c_str(), reason.c_str());
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", a.file.c_str(), error.c_str());
    return 1;
  }
  const chart::ChartEntry entry{0,          song.dir, pc.file, pc.bpm, chart::CountNotes(c.events),
                                song.sounds};
  a.sounds = song.dir;
  if (a.command == "info") return Info(c, pc.bpm);
  if (a.command == "render") return Render(c, pc.bpm, &entry, a);
  return MixReport(c, pc.bpm, &entry, a);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::ToolArguments(argc, argv);
  if (!args.empty() && args[0] == "import") return Import(args);
  Args a;
  if (!ParseArgs(args, a)) return Usage();
  if (a.command != "info" && a.command != "check" && a.command != "render" &&
      a.command != "mix-report")
    return Usage();
  const platform::FolderEntry::Kind kind = platform::KindOf(a.file);
  if (kind == platform::FolderEntry::kFolder ||
      (kind == platform::FolderEntry::kLink && !platform::FileExists(a.file)))
    return SongFolder(a);
  if (a.alt) return Usage();
  chart::ChartData c;
  std::string error;
  if (!chartkit::Load(a.file, c, error)) {
    std::fprintf(stderr, "%s: %s\n", a.file.c_str(), error.c_str());
    return 1;
  }
  int bpm = 0;
  const chart::ChartEntry* entry = Resolve(a, bpm, error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The timing needs a tempo the game can play; the check reports any other as a problem.
  if (a.command != "check" && (bpm < 1 || bpm > 32767)) {
    std::fprintf(stderr, "the starting tempo %d is outside 1..32767\n", bpm);
    return 2;
  }
  if (a.command == "info") return Info(c, bpm);
  if (a.command == "render") return Render(c, bpm, entry, a);
  if (a.command == "mix-report") return MixReport(c, bpm, entry, a);
  std::vector<std::string> problems = chartkit::Check(c, bpm, entry);
  for (const std::string& p : problems) std::printf("%s: %s\n", a.file.c_str(), p.c_str());
  if (problems.empty()) std::printf("%s: ok\n", a.file.c_str());
  return problems.empty() ? 0 : 1;
}
