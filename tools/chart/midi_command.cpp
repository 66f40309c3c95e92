// midi_command.cpp: the import, step by step: read the MIDI file, plan the charts, render the
// keysounds, build the charts, write the folder beside its destination under a hidden name,
// check it, then rename it into place; finally the report.
#include "midi_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "chart/timeline.h"
#include "chartkit.h"
#include "loudness.h"
#include "midi_file.h"
#include "midi_import.h"
#include "midi_synth.h"
#include "mix_report.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace midiimport {
namespace {

constexpr size_t kBannerLine = 15;
constexpr size_t kTempoText = 11;
const char* const kChartFile = "chart.kvn";
const char* const kAltChartFile = "chart_ex.kvn";

// Everything the import makes, step by step.
struct Import {
  // Filled by ReadMidi. ChooseTexts takes a title from it, PlanSong plans from it, and the report
  // prints its repairs.
  midi::Song song;
  Plan plan;
  std::string soundfont;
  // Runs parallel to plan.sounds, as do soundFiles and built.slotsOfSound: one index means the
  // same sound in all of them.
  std::vector<formats::Pcm> sounds;
  std::vector<std::string> soundFiles;
  Built built;
  std::string title, artist;
  // altLevel stays 0 when no alternative chart was built, and is then neither written nor
  // reported.
  int level = 0, altLevel = 0;
  // Time spent rendering only; opening the SoundFont is not counted.
  double renderSeconds = 0;
};

// Returns false so that a step can print and give up in one return statement.
bool Fail(const std::string& message) {
  std::fprintf(stderr, "kestrovan-chart import: %s\n", message.c_str());
  return false;
}

bool ReadMidi(const Options& o, Import& im) {
  std::error_code ec;
  auto size = fs::file_size(o.midi, ec);
  if (ec) return Fail("cannot read " + o.midi);
  // The size is checked before the read, so an oversized file is turned away without being loaded
  // into memory.
  if (size > midi::Limits{}.maxBytes)
    return Fail(o.midi + " is " + std::to_string(size) +
                " bytes; a MIDI file for a song is at "
                "most " +
                std::to_string(midi::Limits{}.maxBytes));
  std::vector<uint8_t> bytes;
  std::string error;
  if (!platform::ReadFile(o.midi, bytes)) return Fail("cannot read " + o.midi);
  if (!midi::ReadSong(bytes, im.song, error)) return Fail(o.midi + ": " + error);
  return true;
}

// The song folder to write, absolute, without a trailing separator.
fs::path Destination(const Options& o) {
  // With a slash left at its end, the path would have an empty file name. A lone "/" is kept and
  // is refused by CheckDestination for that same reason.
  std::string out = o.out;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // Being absolute gives even a bare name such as "waltz" a parent folder, which the staging and
  // renaming need. Normalising turns "/songs/a/.." into "/songs/", whose empty file name is
  // refused.
  return fs::absolute(fs::path(out)).lexically_normal();
}

bool CheckDestination(const Options& o) {
  std::error_code ec;
  fs::path out = Destination(o);
  if (out.filename().empty() || out.filename() == "." || out.filename() == "..")
    return Fail("--out must name the song folder to write");
  // symlink_status does not follow links, so a link whose target is gone also counts as existing.
  // Asking here spares the user a full render before the refusal.
  if (fs::exists(fs::symlink_status(out, ec)) && !o.force)
    return Fail(o.out + " exists: give --force to replace it");
  return true;
}

// Characters as the banner counts them: one per UTF-8 character (the font shows '?' for those it
// lacks).
size_t BannerLength(const std::string& text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter adds
  // one.
  for (unsigned char c : text) n += (c & 0xc0) != 0x80;
  return n;
}

// The banner's title: --title, else the file's sequence name, else the file's name.
bool ChooseTexts(const Options& o, Import& im) {
  std::string title = o.title;
  // The first track's name serves as the title only if LaneOfTrack does not take it for a lane,
  // with its flag either way. A name too long for the banner is passed over in silence, whereas a
  // --title that is too long is an error.
  if (title.empty() && !im.song.tracks.empty() && !LaneOfTrack(im.song.tracks[0].name, false) &&
      !LaneOfTrack(im.song.tracks[0].name, true) &&
      BannerLength(im.song.tracks[0].name) <= kBannerLine)
    title = im.song.tracks[0].name;
  // The stem drops the folder and the extension: "midi/waltz.mid" gives "waltz". This name must
  // pass the length check below too.
  if (title.empty()) title = fs::path(o.midi).stem().string();
  if (BannerLength(title) > kBannerLine)
    return Fail("the title \"" + title + "\" is " + std::to_string(BannerLength(title)) +
                " characters; a banner line holds " + std::to_string(kBannerLine) +
                " (give a shorter --title)");
  // The artist has no fallback: without --artist the line stays empty.
  if (BannerLength(o.artist) > kBannerLine)
    return Fail("the artist \"" + o.artist + "\" is " + std::to_string(BannerLength(o.artist)) +
                " characters; a banner line holds " + std::to_string(kBannerLine));
  im.title = title;
  im.artist = o.artist;
  return true;
}

bool PlanCharts(Import& im) {
  std::string error;
  if (!PlanSong(im.song, im.plan, error)) return Fail(error);
  return true;
}

// A file name that says what the sound is: its number, then the instrument and pitch.
std::string SoundFileName(const Sound& s, size_t index) {
  static const char* kNames[] = {"c", "cs", "d", "ds", "e", "f", "fs", "g", "gs", "a", "as", "b"};
  char name[64];
  // A sound must have at least one part. The leading number keeps names distinct when two sounds
  // share instrument and pitch. Index 4 with program 0 and pitch 61 gives "005_p000_cs4.wav", as
  // 61 % 12 is 1 and 61 / 12 - 1 is 4.
  const Part& p = s.parts.front();
  if (s.parts.size() > 1)
    std::snprintf(name, sizeof name, "%03zu_chord%zu.wav", index + 1, s.parts.size());
  else if (p.channel == midi::kPercussionChannel)
    std::snprintf(name, sizeof name, "%03zu_drum%d.wav", index + 1, p.pitch);
  else
    std::snprintf(name, sizeof name, "%03zu_p%03d_%s%d.wav", index + 1, p.patch.program,
                  kNames[p.pitch % 12], p.pitch / 12 - 1);
  return name;
}

bool RenderSounds(const Options& o, Import& im) {
  // The system's SoundFonts are searched only when --soundfont is not given.
  im.soundfont = o.soundfont.empty() ? midisynth::FindSoundFont() : o.soundfont;
  if (im.soundfont.empty()) {
    std::string list;
    for (const std::string& p : midisynth::DefaultSoundFonts()) list += "\n  " + p;
    return Fail(
        "no General MIDI SoundFont found (install fluid-soundfont-gm or "
        "timgm6mb-soundfont, or give --soundfont FILE); looked for:" +
        list);
  }
  midisynth::Synth synth;
  std::string error;
  if (!synth.Open(im.soundfont, error)) return Fail(error);
  auto start = std::chrono::steady_clock::now();
  // Sounds and file names are appended in plan order, which keeps their indexes equal to those of
  // plan.sounds.
  for (size_t i = 0; i < im.plan.sounds.size(); ++i) {
    im.sounds.push_back(synth.Render(im.plan.sounds[i]));
    im.soundFiles.push_back(SoundFileName(im.plan.sounds[i], i));
  }
  im.renderSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

bool Build(const Options& o, Import& im) {
  std::vector<double> ms;
  // BuildCharts needs the real length of each sound, so rendering has to come first. One sample
  // counts as one frame, which fits mono sounds.
  for (const formats::Pcm& p : im.sounds) ms.push_back(p.samples.size() * 1000.0 / p.rate);
  std::string error;
  if (!BuildCharts(im.plan, ms, im.built, error)) return Fail(error);
  // The length counts as at least one second, so an empty or very short chart gives no division by
  // zero or inflated density. 300 notes in 120 s give 2.5.
  auto density = [](const BuiltChart& c) { return c.notes / std::max(1.0, c.lengthMs / 1000); };
  // Level 0 stands for no --level, since ParseLevel accepts only 1 to 7.
  im.level = o.level ? o.level : LevelForDensity(density(im.built.normal));
  // The alternative chart is rated at least one level above the normal one, up to 7, and higher if
  // its density says so. With a normal level of 4 and a density level of 3 it gets 5.
  if (im.built.alt)
    im.altLevel = std::max(std::min(im.level + 1, 7), LevelForDensity(density(*im.built.alt)));
  return true;
}

// What the song list shows after "BPM:" when the tempo changes: its range, if it fits.
std::string TempoText(const Plan& plan) {
  if (plan.tempos.empty()) return "";
  // The starting tempo belongs to the range even if no later change returns to it.
  int32_t lo = plan.startBpm, hi = plan.startBpm;
  for (const chart::ChartEvent& e : plan.tempos) {
    lo = std::min(lo, e.Value);
    hi = std::max(hi, e.Value);
  }
  std::string text = std::to_string(lo) + "-" + std::to_string(hi);
  return text.size() <= kTempoText ? text : "???";
}

std::string SongIni(const Import& im) {
  std::string ini = "; song.ini written by kestrovan-chart import\n[Song]\n";
  ini += "Title=" + im.title + "\nArtist=" + im.artist + "\n";
  ini += "Level=" + std::to_string(im.level) + "\nBpm=" + std::to_string(im.plan.startBpm) + "\n";
  ini += "TempoText=" + TempoText(im.plan) + "\nChart=" + kChartFile + "\n";
  if (im.built.alt) {
    ini += "\n[Alternative]\nTitle2=-EX-\nLevel=" + std::to_string(im.altLevel) +
           "\nChart=" + kAltChartFile + "\n";
  }
  ini += "\n[Sounds]\n";
  // A sound gets one line for each of its slots, all naming the same file, and none if it has no
  // slot. The one [Sounds] section covers both charts.
  for (size_t s = 0; s < im.built.slotsOfSound.size(); ++s)
    for (int slot : im.built.slotsOfSound[s]) {
      // Wide enough for the longest line: three digits and "=", a name of at most 63 characters,
      // and the line break.
      char line[96];
      std::snprintf(line, sizeof line, "%03d=%s\n", slot, im.soundFiles[s].c_str());
      ini += line;
    }
  return ini;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // If the file cannot be opened, the stream is already in a failed state, the write does nothing
  // and the result is false.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return f.good();
}

std::vector<uint8_t> ChartBytes(const chart::ChartData& c) {
  return chart::ChartFileBytes(c.events, c.measures, c.bars);
}

bool WriteFolder(const Import& im, const fs::path& dir) {
  std::error_code ec;
  // create_directory also returns false for a folder that already exists, so WriteAndPublish
  // clears the staging name first.
  if (!fs::create_directory(dir, ec)) return Fail("cannot create " + dir.string());
  std::string ini = SongIni(im);
  bool ok = WriteBytes(dir / "song.ini", std::vector<uint8_t>(ini.begin(), ini.end())) &&
            WriteBytes(dir / kChartFile, ChartBytes(im.built.normal.data));
  if (im.built.alt) ok = ok && WriteBytes(dir / kAltChartFile, ChartBytes(im.built.alt->data));
  // Stops at the first file that fails; the caller removes what was written so far.
  for (size_t s = 0; s < im.sounds.size() && ok; ++s)
    ok = WriteBytes(dir / im.soundFiles[s], formats::EncodeWav(im.sounds[s]));
  return ok || Fail("cannot write the song folder in " + dir.string());
}

// The staged folder passes the game's own check of a song folder (what `kestrovan-chart check
// FOLDER` and the game's start run).
bool CheckFolder(const fs::path& dir) {
  chart::PlayerSong song = chart::ReadSongFolder(dir.string());
  // Fail's result is ignored here so that every reason is printed, not just the first.
  for (const std::string& reason : song.reasons) Fail("the song folder fails its check: " + reason);
  return song.reasons.empty();
}

// The finished folder takes the destination's name; a folder it replaces goes only then.
bool Publish(const fs::path& staged, const fs::path& out) {
  std::error_code ec;
  // Stays empty when there is nothing to replace; the steps below use that to tell whether an old
  // folder must be restored or deleted.
  fs::path old;
  if (fs::exists(fs::symlink_status(out, ec))) {
    // The old folder is moved to a hidden name beside the destination, which keeps the rename
    // within one parent folder. It has to move first, because a folder cannot be renamed onto one
    // that has files in it.
    old = out.parent_path() /
          ("." + out.filename().string() + ".replaced-" + std::to_string(getpid()));
    fs::rename(out, old, ec);
    if (ec) return Fail("cannot move the old " + out.string() + " aside: " + ec.message());
  }
  fs::rename(staged, out, ec);
  if (ec) {
    // Puts the old folder back under its name if the new one could not take its place.
    if (!old.empty()) fs::rename(old, out, ec);
    return Fail("cannot rename the new folder to " + out.string());
  }
  // The new folder is in place by now, so a failure to delete the old one does not fail the
  // import.
  if (!old.empty()) fs::remove_all(old, ec);
  return true;
}

bool WriteAndPublish(const Options& o, const Import& im) {
  fs::path out = Destination(o);
  // Staged in the destination's own parent, so that publishing is a rename and not a copy. For
  // "waltz" and process 4711 the name is ".waltz.import-4711".
  fs::path staged =
      out.parent_path() / ("." + out.filename().string() + ".import-" + std::to_string(getpid()));
  std::error_code ec;
  // A songs folder that is not there yet is made, so a fresh build takes its first song.
  fs::create_directories(out.parent_path(), ec);
  // This test decides, not the error code of the call above, so a parent that already existed
  // passes as well.
  if (!fs::is_directory(out.parent_path(), ec))
    return Fail("cannot make the folder " + out.parent_path().string());
  // Clears what an earlier run with the same process number may have left.
  fs::remove_all(staged, ec);
  // Each step runs only if the one before succeeded, so the destination is untouched until the
  // staged folder has passed its check.
  bool ok = WriteFolder(im, staged) && CheckFolder(staged) && Publish(staged, out);
  if (!ok) fs::remove_all(staged, ec);
  return ok;
}

double NoteShare(const Import& im, const BuiltChart& c) {
  // Rebuilds the slot tables the mix report expects, as the chart tool does from a chart's sound
  // list. Slot numbers must lie in 0..255, and a sound with several slots is copied into each.
  std::vector<formats::Pcm> slots(256);
  std::vector<std::string> files(256);
  for (size_t s = 0; s < im.built.slotsOfSound.size(); ++s)
    for (int slot : im.built.slotsOfSound[s]) {
      slots[static_cast<size_t>(slot)] = im.sounds[s];
      files[static_cast<size_t>(slot)] = im.soundFiles[s];
    }
  chart::Timeline tl = chart::MakeTimeline(c.data, im.plan.startBpm);
  // The whole report is computed for this one figure, once for each chart.
  return chartkit::MixReport(c.data, tl, slots, files, chartkit::LoudnessMeter()).noteShare;
}

void ReportChart(const Import& im, const char* name, const BuiltChart& c, int level) {
  // The minutes and seconds below are cut, not rounded: 125.7 s prints as 2:05 (125.7 s).
  double seconds = c.lengthMs / 1000;
  std::printf("%s chart: %d notes (wide %d, middle %d, right %d), level %d\n", name, c.notes,
              c.laneNotes[0], c.laneNotes[1], c.laneNotes[2], level);
  std::printf("  length %d:%02d (%.1f s), %.2f notes/s, the notes carry %.1f %% of the sound\n",
              static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60, seconds,
              c.notes / std::max(seconds, 1e-3), NoteShare(im, c) * 100);
}

void ReportSettled(const Import& im) {
  const Report& r = im.plan.report;
  const midi::Repairs& f = im.song.repairs;
  // Printed even when nothing moved; the lines after it appear only when there is something to
  // tell.
  std::printf("time: %d notes moved to the nearest chart tick (largest shift %.1f ms)\n",
              r.movedNotes, r.largestShiftMs);
  // 48 chart ticks make one beat, so a lead-in of 96 ticks is reported as 2 beats.
  if (r.leadInTicks)
    std::printf("lead-in: %d beats added before the first note\n", r.leadInTicks / 48);
  for (const std::string& t : r.tempoRoundings) std::printf("tempo: %s\n", t.c_str());
  if (r.tooCloseNotes)
    std::printf(
        "lanes: %d notes too close to the one before in their lane play in the "
        "background\n",
        r.tooCloseNotes);
  if (r.mergedGroups)
    std::printf("sounds: %d groups of background notes that start together merged\n",
                r.mergedGroups);
  if (f.unmatchedOns)
    std::printf("file: %d notes never switched off end with their track\n", f.unmatchedOns);
  if (f.unmatchedOffs)
    std::printf("file: %d note-offs of notes not sounding ignored\n", f.unmatchedOffs);
  if (f.overlaps)
    std::printf("file: %d notes struck again while sounding are released there\n", f.overlaps);
  if (f.missingTrackEnds)
    std::printf("file: %d tracks without an end-of-track event\n", f.missingTrackEnds);
}

void ReportImport(const Options& o, const Import& im) {
  // Slots are counted apart from sounds because one sound can occupy several.
  size_t slots = 0;
  for (const auto& s : im.built.slotsOfSound) slots += s.size();
  std::printf("%s: \"%s\", %d BPM at the start\n", o.out.c_str(), im.title.c_str(),
              im.plan.startBpm);
  std::printf("sounds: %zu rendered with %s in %.2f s, in %zu slots\n", im.sounds.size(),
              im.soundfont.c_str(), im.renderSeconds, slots);
  ReportChart(im, "normal", im.built.normal, im.level);
  if (im.built.alt) ReportChart(im, "alternative", *im.built.alt, im.altLevel);
  ReportSettled(im);
}

bool ParseLevel(const std::string& v, int& level) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  // strtol accepts an empty text as 0 and stops at the first character that is no digit, hence the
  // tests for both: "4x" is refused. On failure level keeps its value.
  if (v.empty() || *end || n < 1 || n > 7) return false;
  level = static_cast<int>(n);
  return true;
}

}  // namespace

// Expects the arguments after the word "import". Options may come in any order, and a repeated one
// takes its last value.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--force") {
      o.force = true;
      continue;
    }
    bool valued =
        a == "--out" || a == "--soundfont" || a == "--title" || a == "--artist" || a == "--level";
    if (!valued) {
      // Only one argument without a dash is taken, as the MIDI file; a second one is reported as
      // unknown.
      if (!a.empty() && a[0] != '-' && o.midi.empty()) {
        o.midi = a;
        continue;
      }
      return error = "unknown argument " + a, false;
    }
    if (i + 1 >= args.size()) return error = a + " needs a value", false;
    // The next argument is the value whatever it begins with, so a title may start with a dash.
    const std::string& v = args[++i];
    if (a == "--out") o.out = v;
    if (a == "--soundfont") o.soundfont = v;
    if (a == "--title") o.title = v;
    if (a == "--artist") o.artist = v;
    if (a == "--level" && !ParseLevel(v, o.level)) return error = "--level takes 1 to 7", false;
  }
  if (o.midi.empty() || o.out.empty())
    return error = "import needs SONG.mid and --out FOLDER", false;
  return true;
}

int RunImport(const Options& o) {
  Import im;
  // The order matters: the title may come from the file's tracks, rendering needs the plan, and
  // building needs the rendered lengths. Checks that cost little come before the rendering, and
  // the first failure, already printed by its step, skips the rest.
  bool ok = CheckDestination(o) && ReadMidi(o, im) && ChooseTexts(o, im) && PlanCharts(im) &&
            RenderSounds(o, im) && Build(o, im) && WriteAndPublish(o, im);
  if (!ok) return 1;
  // The folder is already published here; the report only measures and prints what was made.
  ReportImport(o, im);
  return 0;
}

}  // namespace midiimport
