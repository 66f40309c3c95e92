// midi_import_test.cpp: the test song imported with the chart tool: the folder it writes, how
// faithful the perfect play is to the whole file played by the same synthesizer, and what the
// import refuses without leaving anything behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "chart/timeline.h"
#include "chartkit.h"
#include "fixture.h"
#include "loudness.h"
#include "midi_synth.h"
#include "platform/common/formats.h"
#include "smf_writer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Used for the import and for the reference rendering alike, so the faithfulness test compares two
// arrangements of the same instrument sounds. The tests need this file on the machine.
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Returns the tool's exit code and leaves its output in out. The arguments go into the command
// line as they are, so a value with spaces needs its own quotes, as the long title below has.
int Import(const std::string& args, std::string& out) {
  return RunCommand(std::string(KEST_CHART_TOOL) + " import " + args, out, true);
}

// The imported folder's perfect play, mixed by the chart tool (`render FOLDER`).
formats::Pcm PerfectPlay(const std::string& folder, const std::string& wav) {
  std::string out;
  // ASSERT macros cannot be used in a function that returns a value, so after a failure this
  // carries on and the caller still gets a Pcm to work with.
  EXPECT_EQ(
      RunCommand(std::string(KEST_CHART_TOOL) + " render '" + folder + "' --out " + wav, out, true),
      0)
      << out;
  formats::Pcm pcm;
  EXPECT_TRUE(formats::DecodeWav(ReadBytes(wav), pcm));
  return pcm;
}

// Scales 16-bit samples to the range -1 to just under 1 (16384 becomes 0.5) and pads with silence
// or cuts to length, so two recordings can be compared window by window.
std::vector<float> Floats(const formats::Pcm& p, size_t length) {
  std::vector<float> out(length, 0.0f);
  for (size_t i = 0; i < p.samples.size() && i < length; ++i) out[i] = p.samples[i] / 32768.0f;
  return out;
}

// Loudness in 50 ms windows (K-weighted, in LUFS, floored at -70), as an ear follows it.
std::vector<double> Envelope(const std::vector<float>& x, const chartkit::Meter& meter) {
  // 2205 samples, which is 50 ms at 44100 samples a second.
  const size_t window = 44100 / 20;
  std::vector<double> out;
  // The meter gets a pointer one window behind at, and the loop condition keeps at + window inside
  // x, so two windows from that pointer are always in range; three windows of samples give two
  // values. For a power of 0 the added 1e-12 keeps the logarithm finite: the result is -120.691,
  // which the floor lifts to -70.
  for (size_t at = window; at + window <= x.size(); at += window)
    out.push_back(std::max(
        -70.0, -0.691 + 10 * std::log10(meter.power(&x[at - window], window, window) + 1e-12)));
  return out;
}

// Pearson correlation over the common length: 1 means the curves rise and fall together. A
// constant difference in level does not change it, so loudness has to be checked separately. Two
// curves that are flat at the floor give 0 / 0, a NaN, which fails the caller's lower limit.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  size_t n = std::min(a.size(), b.size());
  double ma = std::accumulate(a.begin(), a.begin() + static_cast<long>(n), 0.0) / n;
  double mb = std::accumulate(b.begin(), b.begin() + static_cast<long>(n), 0.0) / n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// The import runs once for the whole suite, and the tests share its folder and printed report.
// They may add files beside the Lantern folder, as the renders do, but must leave its contents
// alone, since the order of the tests should not matter.
class MidiImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    ASSERT_TRUE(WriteBytes(dir_->File("song.mid"), smftest::FixtureSong()));
    std::string out;
    ASSERT_EQ(Import(dir_->File("song.mid") + " --out " + dir_->File("Lantern") + " --soundfont " +
                         kSoundFont,
                     out),
              0)
        << out;
    // Set last, so it is still null if an assertion above ended the set-up early; deleting null at
    // teardown does nothing.
    report_ = new std::string(out);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete report_;
  }
  static std::string Folder() { return dir_->File("Lantern"); }
  static TempDir* dir_;
  static std::string* report_;
};
TempDir* MidiImport::dir_ = nullptr;
std::string* MidiImport::report_ = nullptr;

TEST_F(MidiImport, WritesTheSongFolderAndReportsTheCharts) {
  // The expected values follow from FixtureSong: no title is given on the command line, so it
  // matches the conductor track's name, and the tempo goes from 110 to 132 where the 3/4 bars
  // begin.
  std::string ini = ReadText(Folder() + "/song.ini");
  for (const char* line : {"Title=Lantern Steps", "Bpm=110", "TempoText=110-132", "Chart=chart.kvn",
                           "[Alternative]", "Chart=chart_ex.kvn"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
  for (const char* line : {"normal chart: ", "alternative chart: ", "notes/s", "the notes carry",
                           "moved to the nearest chart tick"})
    EXPECT_NE(report_->find(line), std::string::npos) << line << " in\n" << *report_;
  // Looks beside the song folder, not in it, for names that begin with a dot.
  for (const auto& entry : fs::directory_iterator(dir_->path))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a staging folder was left behind";
}

TEST_F(MidiImport, TheFolderPassesItsCheckAndTheChartToolsRunOnIt) {
  const std::string tool = std::string(KEST_CHART_TOOL) + " ";
  std::string out;
  EXPECT_EQ(RunCommand(tool + "check '" + Folder() + "'", out, true), 0) << out;
  EXPECT_NE(out.find(": ok"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(tool + "mix-report '" + Folder() + "'", out, true), 0) << out;
  EXPECT_NE(out.find("note energy share"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(tool + "mix-report '" + Folder() + "' --alt", out, true), 0) << out;
  // Only the alternative is rendered here; the faithfulness test renders the normal chart.
  EXPECT_EQ(RunCommand(tool + "render '" + Folder() + "' --alt --out " + dir_->File("alt.wav"), out,
                       true),
            0)
      << out;
}

// Played to its end by the replay tool's autoplay: every note GREAT, the best score and the top
// lamp, in both charts.
TEST_F(MidiImport, AutoplayScoresEverythingInBothCharts) {
  for (const char* alt : {"", " --alt"}) {
    std::string out;
    ASSERT_EQ(RunCommand(std::string(KEST_REPLAY_TOOL) + " --song '" + Folder() + "'" + alt +
                             " --autoplay",
                         out),
              0)
        << alt;
    // The leading newline ties the match to the start of a line and is skipped by end + 1 below.
    // In "a\nEND b\n" end is 1 and the next newline is at 7, so 7 - 1 - 1 = 5 characters are
    // taken: "END b".
    size_t end = out.find("\nEND ");
    ASSERT_NE(end, std::string::npos) << alt;
    std::string line = out.substr(end + 1, out.find('\n', end + 1) - end - 1);
    EXPECT_NE(line.find("by=chart lamp=4 best=100000 counts="), std::string::npos)
        << alt << ": " << line;
    // The first count varies with the chart and is left open; the zeros show that nothing fell
    // into the other judgements.
    EXPECT_NE(line.find(",0,0,0"), std::string::npos) << alt << ": " << line;
  }
}

TEST_F(MidiImport, ThePerfectPlaySoundsLikeTheWholeFile) {
  midisynth::Synth synth;
  std::string error;
  ASSERT_TRUE(synth.Open(kSoundFont, error)) << error;
  formats::Pcm whole = synth.RenderFile(smftest::FixtureSong());
  formats::Pcm play = PerfectPlay(Folder(), dir_->File("play.wav"));
  // The shorter recording is padded to the longer one, so a missing or overlong ending counts as a
  // difference instead of being cut off.
  size_t length = std::max(whole.samples.size(), play.samples.size());
  std::vector<float> a = Floats(whole, length), b = Floats(play, length);
  chartkit::Meter meter = chartkit::LoudnessMeter();
  // Two separate questions: r asks whether loudness moves the same way over time, lu how far apart
  // the overall levels are. A positive lu means the perfect play is louder than the whole file,
  // and the limit of 1 applies in both directions.
  double r = Correlation(Envelope(a, meter), Envelope(b, meter));
  double lu = meter.integrated(b) - meter.integrated(a);
  std::printf(
      "faithfulness: envelope correlation %.4f, loudness %.2f LU apart (%.2f / %.2f LUFS)\n", r, lu,
      meter.integrated(b), meter.integrated(a));
  EXPECT_GE(r, 0.95);
  EXPECT_LE(std::fabs(lu), 1.0);
}

TEST(MidiImportRefusals, EachBadInputIsAMessageAndLeavesNoFolder) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("song.mid"), smftest::FixtureSong()));
  ASSERT_TRUE(testing_support::WriteText(dir.File("notes.txt"), "not a SoundFont"));
  smftest::TrackWriter piano;
  piano.Name("piano").Note(0, 48, 0, 60, 90);
  ASSERT_TRUE(WriteBytes(dir.File("nolanes.mid"), smftest::File(0, 96, {piano.Bytes()})));
  ASSERT_TRUE(testing_support::WriteText(dir.File("text.mid"), "hello"));
  fs::create_directory(dir.File("Taken"));
  const std::string sf = std::string(" --soundfont ") + kSoundFont;
  // The message is a fragment to look for in the output, not the whole text. Each case spoils one
  // thing and keeps the rest valid, so the refusal can be put down to that one input.
  struct Case {
    const char* name;
    std::string args;
    const char* message;
  } cases[] = {
      {"not MIDI", dir.File("text.mid") + " --out " + dir.File("A") + sf, "not a MIDI file"},
      {"no lane tracks", dir.File("nolanes.mid") + " --out " + dir.File("A") + sf,
       "no lane tracks: name the tracks"},
      {"the folder exists", dir.File("song.mid") + " --out " + dir.File("Taken") + sf,
       "exists: give --force"},
      {"a title longer than the banner",
       dir.File("song.mid") + " --out " + dir.File("A") + sf + " --title 'A Very Long Song Title'",
       "a banner line holds 15"},
      {"a missing SoundFont",
       dir.File("song.mid") + " --out " + dir.File("A") + " --soundfont " + dir.File("none.sf2"),
       "cannot read the SoundFont"},
      {"a file that is not a SoundFont",
       dir.File("song.mid") + " --out " + dir.File("A") + " --soundfont " + dir.File("notes.txt"),
       "is not a SoundFont"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Import(c.args, out), 1) << c.name << ": " << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
    // All cases but the existing-folder one aim at A, so it must still be absent after each; a
    // folder left by one case would make the next fail for existing already.
    EXPECT_FALSE(fs::exists(dir.File("A"))) << c.name;
    for (const auto& entry : fs::directory_iterator(dir.path))
      EXPECT_NE(entry.path().filename().string()[0], '.') << c.name << ": staging folder left";
  }
  // Has to come before the --force import below, which fills this folder.
  EXPECT_TRUE(fs::is_empty(dir.File("Taken"))) << "a refused import must not touch it";

  // --force replaces the folder whole: nothing of the old one stays.
  ASSERT_TRUE(testing_support::WriteText(dir.File("Taken/old.txt"), "old"));
  std::string out;
  // The same arguments as the refused case plus --force, so the flag alone turns the refusal into
  // a success.
  ASSERT_EQ(Import(dir.File("song.mid") + " --out " + dir.File("Taken") + sf + " --force", out), 0)
      << out;
  EXPECT_TRUE(fs::exists(dir.File("Taken/song.ini")));
  EXPECT_FALSE(fs::exists(dir.File("Taken/old.txt")));
}

}  // namespace
