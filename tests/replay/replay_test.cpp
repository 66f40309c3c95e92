// replay_test.cpp: kestrovan-replay: its input scripts and options, the virtual clock, both
// trace formats, the end and error lines, and the autoplayer, on a small chart of our own.
#include "replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "chart/chart.h"
#include "fixture.h"
#include "platform/common/formats.h"

namespace {

using testing_support::TempDir;

struct Outcome {
  int status;
  std::vector<std::string> lines;
  std::string err;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Outcome Replay(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = replay::Run(args, out, err);
  return {status, Lines(out.str()), err.str()};
}

// The value of "key=value" in a trace line, or "" when the line has no such field.
std::string Field(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "";
}

// The trace lines of the frames (those starting with "F=").
std::vector<std::string> FrameLines(const Outcome& o) {
  std::vector<std::string> frames;
  for (const std::string& line : o.lines)
    if (line.rfind("F=", 0) == 0) frames.push_back(line);
  return frames;
}

// A line with the clock readings taken out, to compare runs that started at other clock values.
std::string WithoutClock(const std::string& line) {
  static const std::regex clock(R"((now|jt|t0)=\d+)");
  return std::regex_replace(line, clock, "$1=*");
}

// A program folder with the built content and a small chart: 150 beats per minute, a background
// sound on tick 0, notes in all three lanes (two wide-lane notes one frame apart), a tempo change
// to 100 and a stop of a beat; two measures, so the chart ends at tick 384.
class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::LinkContent(dir.path);
    using chart::ChartEvent;
    std::vector<ChartEvent> events = {
        {chart::kBackground, 0, 5, 0, 0}, {chart::kLane1, 96, 11, 96, 1},
        {chart::kLane2, 144, 12, 144, 1}, {chart::kLane3, 192, 13, 192, 1},
        {chart::kLane3, 194, 14, 194, 1}, {chart::kTempo, 240, 100, 240, 0},
        {chart::kLane1, 288, 11, 288, 1}, {chart::kStop, 300, 48, 300, 0},
        {chart::kLane2, 336, 12, 336, 1}, {chart::kLane3, 360, 13, 360, 1},
    };
    std::vector<chart::MeasureSpan> measures = {{0, 192}, {192, 192}};
    std::vector<chart::BarLine> bars = {{0, 0, 0, 0, 1}, {0, 192, 0, 0, 1}};
    ASSERT_TRUE(
        testing_support::WriteBytes(chartFile(), chart::ChartFileBytes(events, measures, bars)));
  }

  std::string chartFile() const { return dir.File("fixture.kvn"); }
  std::string script(const std::string& name, const std::string& text) const {
    EXPECT_TRUE(testing_support::WriteText(dir.File(name), text));
    return dir.File(name);
  }
  // Play-mode words for the fixture chart, followed by extra words.
  std::vector<std::string> playArgs(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"--chart", chartFile(), "--bpm",    "150",
                                     "--notes", "7",         "--appdir", dir.path};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  TempDir dir;
};

TEST(ReplayScript, ReadsCommentsBlankLinesAndAllThreeKindsInFrameOrder) {
  const std::string text =
      "# a whole-line comment\n"
      "\n"
      "  3 key 44 down   # a trailing comment\n"
      "1 axis y -1000\r\n"
      "2 button 31 up\n"
      "1 key 0 down\n"
      "1 axis x 1000\n";
  std::vector<replay::InputChange> changes;
  std::string error;
  ASSERT_TRUE(replay::ParseScript(text, "s.txt", changes, error)) << error;
  // Sorted by frame; within a frame the file's order stays, so the last change wins.
  EXPECT_EQ(replay::FormatScript(changes),
            "1 axis y -1000\n1 key 0 down\n1 axis x 1000\n2 button 31 up\n3 key 44 down\n");
  std::vector<replay::InputChange> again;
  ASSERT_TRUE(replay::ParseScript(replay::FormatScript(changes), "s.txt", again, error));
  EXPECT_EQ(replay::FormatScript(again), replay::FormatScript(changes));
}

TEST(ReplayScript, BadLinesAreNamedWithTheirLineNumber) {
  const char* bad[] = {
      "0 key 1 down",
      "x key 1 down",
      "1 key 256 down",
      "1 key -1 down",
      "1 button 32 down",
      "1 axis z 5",
      "1 axis x 1001",
      "1 axis y -1001",
      "1 key 1 press",
      "1 key 1",
      "1 mouse 1 down",
      "1 key 1 down extra",
      "1",
      "2147483648 key 1 down",
  };
  for (const char* line : bad) {
    std::vector<replay::InputChange> changes;
    std::string error;
    EXPECT_FALSE(
        replay::ParseScript(std::string("1 key 1 down\n") + line + "\n", "in.txt", changes, error))
        << line;
    EXPECT_EQ(error.rfind("in.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(line), std::string::npos) << error;
  }
}

TEST_F(ReplayTest, MisuseExitsWithStatus2AndSaysWhy) {
  const std::string bogus = script("bad.txt", "1 key 44 down\n2 key 44 sideways\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "choose one of"},
      {{"--from-title", "--builtin", "0"}, "choose one of"},
      {{"--chart", chartFile(), "--notes", "7"}, "--bpm"},
      {{"--chart", chartFile(), "--bpm", "0", "--notes", "7"}, "--bpm"},
      {{"--chart", chartFile(), "--bpm", "150"}, "--notes"},
      {{"--builtin", "1"}, "no built-in chart 1"},
      {{"--builtin", "0", "--bpm", "150"}, "belong to --chart"},
      {{"--from-title", "--autoplay"}, "--autoplay"},
      {{"--builtin", "0", "--autoplay", "--input", bogus}, "instead of --input"},
      {{"--builtin", "0", "--print-input", "x"}, "--print-input needs --autoplay"},
      {{"--from-title", "--shot", "0:x.bmp"}, "--shot"},
      {{"--from-title", "--shot", "3"}, "--shot"},
      {{"--from-title", "--stall", "3:-1"}, "--stall"},
      {{"--from-title", "--clock-start", "4294967296"}, "--clock-start"},
      {{"--from-title", "--max-frames"}, "needs a value"},
      {{"--from-title", "--max-frames", "ten"}, "--max-frames"},
      {{"--from-title", "--fast"}, "unknown option"},
      {{"--from-title", "--appdir", dir.File("missing")}, "not a folder"},
      {{"--from-title", "--input", dir.File("missing.txt")}, "cannot read"},
      {{"--from-title", "--input", bogus}, "bad.txt:2: the last word must be 'down' or 'up'"},
  };
  for (const Case& c : cases) {
    Outcome o = Replay(c.args);
    EXPECT_EQ(o.status, 2) << c.says;
    EXPECT_TRUE(o.lines.empty()) << c.says;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
}

TEST_F(ReplayTest, ClockMovesByTheBudgetOrTheLongerStall) {
  // Budgets 17, 17, 16 by FrameCounter; frame 4 stalls 40 ms, frame 5's 3 ms stall fits.
  Outcome o = Replay(playArgs({"--max-frames", "7", "--stall", "4:40", "--stall", "5:3"}));
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<std::string> frames = FrameLines(o);
  ASSERT_EQ(frames.size(), 7u);
  std::vector<std::string> now;
  for (const std::string& f : frames) now.push_back(Field(f, "now"));
  EXPECT_EQ(now, (std::vector<std::string>{"0", "17", "34", "50", "90", "107", "123"}));
  EXPECT_EQ(o.lines.back(), frames.back()) << "no END before the chart is over";
}

TEST_F(ReplayTest, ClockStartNearTheWrapPlaysLikeAStartAtZero) {
  Outcome zero = Replay(playArgs({"--autoplay"}));
  Outcome wrap = Replay(playArgs({"--autoplay", "--clock-start", "4294967290"}));
  Outcome negative = Replay(playArgs({"--autoplay", "--clock-start", "-6"}));
  ASSERT_EQ(wrap.status, 0) << wrap.err;
  EXPECT_EQ(wrap.lines.front(), "START t0=4294967290");
  EXPECT_EQ(Field(wrap.lines[2], "now"), "11");
  EXPECT_EQ(negative.lines, wrap.lines);
  ASSERT_EQ(zero.lines.size(), wrap.lines.size());
  for (size_t i = 0; i < zero.lines.size(); ++i)
    EXPECT_EQ(WithoutClock(zero.lines[i]), WithoutClock(wrap.lines[i])) << i;
}

TEST_F(ReplayTest, PlayTraceStartsEndsByChartAndReportsEverySoundPlayed) {
  Outcome o = Replay(playArgs());
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_GE(o.lines.size(), 4u);
  EXPECT_EQ(o.lines[0], "START t0=0");
  const std::regex frameLine(
      R"(F=\d+ now=\d+ tick=-?\d+ next=\S+ bpm=-?\d+ mspt=\S+ scan=-?\d+ bar=-?\d+ great=\d+ )"
      R"(good=\d+ bad=\d+ poor=\d+ combo=\d+ score=\S+ gauge=\S+ judge=\d+ jt=\d+ flash=\d{3} )"
      R"(held=[01]{4} snd=(-|-?\d+(,-?\d+)*))");
  std::vector<std::string> frames = FrameLines(o);
  for (const std::string& f : frames) EXPECT_TRUE(std::regex_match(f, frameLine)) << f;
  // The background sound of tick 0 is reported although its slot is empty.
  EXPECT_EQ(Field(frames[0], "snd"), "5");
  EXPECT_EQ(Field(frames[0], "mspt"), "8.3333333333333339");
  // Every note went by unhit: POOR six times, the gauge emptied, the lamp says played. The
  // last note is still pending when the chart ends, too soon after it to count as missed.
  EXPECT_EQ(Field(frames.back(), "poor"), "6");
  EXPECT_EQ(Field(frames.back(), "gauge"), "0");
  EXPECT_EQ(Field(frames.back(), "bpm"), "100");
  EXPECT_EQ(o.lines[o.lines.size() - 2],
            "END F=" + Field(frames.back(), "F") + " by=chart lamp=1 best=0 counts=0,0,0,0");
  EXPECT_EQ(o.lines.back(), "PENDING 0,0,0,0,0,0,0,0,0,1");
  EXPECT_TRUE(std::filesystem::exists(dir.File("kest.ini")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("score.ini")));
}

TEST_F(ReplayTest, EscapeEndsThePlayWithoutTouchingTheRecord) {
  Outcome o = Replay(playArgs({"--input", script("esc.txt", "10 key 1 down\n")}));
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(o.lines.size(), 13u);  // START, frames 1 to 10, END, PENDING
  EXPECT_EQ(Field(o.lines[10], "F"), "10");
  EXPECT_EQ(o.lines[11], "END F=10 by=escape lamp=0 best=0 counts=0,0,0,0");
  EXPECT_EQ(o.lines[12], "PENDING 0,1,1,1,1,0,1,0,1,1");
}

TEST_F(ReplayTest, AutoplayStrikesEveryNoteGreatAndItsInputReplaysToTheSameTrace) {
  const std::string printed = dir.File("auto.txt");
  Outcome autoplay = Replay(playArgs({"--autoplay", "--print-input", printed, "--chart-id", "3"}));
  ASSERT_EQ(autoplay.status, 0) << autoplay.err;
  ASSERT_GE(autoplay.lines.size(), 2u);
  EXPECT_TRUE(
      std::regex_match(autoplay.lines[autoplay.lines.size() - 2],
                       std::regex(R"(END F=\d+ by=chart lamp=4 best=100000 counts=7,0,0,0)")))
      << autoplay.lines[autoplay.lines.size() - 2];
  EXPECT_EQ(autoplay.lines.back(), "PENDING 0,0,0,0,0,0,0,0,0,0");

  // Key sounds in the order struck, after the background sound of tick 0.
  std::vector<std::string> sounds;
  for (const std::string& f : FrameLines(autoplay))
    if (Field(f, "snd") != "-") sounds.push_back(Field(f, "snd"));
  EXPECT_EQ(sounds, (std::vector<std::string>{"5", "11", "12", "13", "14", "11", "12", "13"}));

  // The two wide-lane notes one frame apart need both of the lane's keys.
  const std::string input = testing_support::ReadText(printed);
  EXPECT_NE(input.find(" key 42 down"), std::string::npos) << input;
  EXPECT_NE(input.find(" key 57 down"), std::string::npos) << input;

  Outcome replayed = Replay(playArgs({"--input", printed, "--chart-id", "3"}));
  EXPECT_EQ(replayed.lines, autoplay.lines);

  // The same presses made with the stick and the buttons give the same trace: lane 1 and 2 by
  // their buttons, the wide lane by pushing the stick down (its first key) or up (its second).
  std::string stick;
  std::vector<replay::InputChange> changes;
  std::string error;
  ASSERT_TRUE(replay::ParseScript(input, "auto.txt", changes, error)) << error;
  for (replay::InputChange& c : changes) {
    if (c.index == 44 || c.index == 45) {
      c.kind = replay::InputChange::kButton;
      c.index = c.index == 44 ? 1 : 2;
    } else {
      const bool first = c.index == 42;
      c.kind = replay::InputChange::kAxisY;
      c.value = c.value == 0 ? 0 : (first ? 1000 : -1000);
    }
  }
  Outcome joystick = Replay(
      playArgs({"--input", script("stick.txt", replay::FormatScript(changes)), "--chart-id", "3"}));
  EXPECT_EQ(joystick.lines, autoplay.lines);
}

TEST_F(ReplayTest, GameErrorsPrintTheErrorLineLastAndExitWith1) {
  struct Case {
    std::vector<std::string> args;
    std::string last;
  } cases[] = {
      {{"--chart", dir.File("none.kvn"), "--bpm", "150", "--notes", "7", "--appdir", dir.path},
       "ERROR 53 LoadBMS"},
      // No note total: the first strike divides by zero.
      {{"--chart", chartFile(), "--bpm", "150", "--notes", "0", "--appdir", dir.path, "--autoplay"},
       "ERROR 11 KeyJudge"},
      // A record outside the table fails the evaluation at the end of the chart.
      {playArgs({"--chart-id", "40"}), "ERROR 9 HiScoreCheck"},
  };
  for (const Case& c : cases) {
    Outcome o = Replay(c.args);
    EXPECT_EQ(o.status, 1) << c.last;
    ASSERT_FALSE(o.lines.empty()) << c.last;
    EXPECT_EQ(o.lines.back(), c.last);
    for (const std::string& line : o.lines) EXPECT_EQ(line.find("END"), std::string::npos);
  }

  // A program folder without the pictures fails at start-up, before any frame.
  TempDir empty;
  Outcome o = Replay({"--from-title", "--appdir", empty.path});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.lines, (std::vector<std::string>{"ERROR 53 StartUp"}));
}

TEST_F(ReplayTest, WholeGameFollowsTheMenusAndQuitsFromTheTitle) {
  // Escape moves to the exit entry, a second press leaves: the quitting frame prints nothing.
  Outcome quit = Replay({"--from-title", "--appdir", dir.path, "--input",
                         script("quit.txt", "1 key 1 down\n2 key 1 up\n3 key 1 down\n")});
  EXPECT_EQ(quit.status, 0) << quit.err;
  EXPECT_EQ(quit.lines,
            (std::vector<std::string>{
                "F=1 fc=1 scene=0 cursor=2 alt=0 chart=0 tcy=147 tcty=147 scroll=0 target=0 "
                "esc=-1 confirm=0 up=0 down=0 zoom=0",
                "F=2 fc=2 scene=0 cursor=2 alt=0 chart=0 tcy=147 tcty=147 scroll=0 target=0 "
                "esc=0 confirm=0 up=0 down=0 zoom=0"}));
  EXPECT_TRUE(std::filesystem::exists(dir.File("kest.ini")));

  // Confirm on the title: 20 frames of the old screen, then the select screen, which takes
  // input from frame 41 with its counter reset; the cursor glides with fractional positions.
  Outcome select = Replay({"--from-title", "--appdir", dir.path, "--max-frames", "45", "--input",
                           script("select.txt", "1 key 57 down\n2 key 57 up\n42 key 208 down\n")});
  EXPECT_EQ(select.status, 0) << select.err;
  ASSERT_EQ(select.lines.size(), 45u);
  EXPECT_EQ(Field(select.lines[19], "scene"), "1");
  EXPECT_EQ(Field(select.lines[20], "scene"), "2");
  EXPECT_EQ(Field(select.lines[39], "scene"), "10");
  EXPECT_EQ(Field(select.lines[39], "fc"), "0");
  EXPECT_EQ(Field(select.lines[41], "cursor"), "1");
  EXPECT_EQ(Field(select.lines[41], "target"), "120");
  const std::string scroll = Field(select.lines[44], "scroll");
  EXPECT_TRUE(std::regex_match(scroll, std::regex(R"(\d+\.\d+)"))) << scroll;
}

TEST_F(ReplayTest, ShotsWriteTheFramePresentedInTheirFrame) {
  Outcome o = Replay({"--from-title", "--appdir", dir.path, "--max-frames", "3", "--shot",
                      "1:" + dir.File("one.bmp"), "--shot", "3:" + dir.File("three.bmp"), "--shot",
                      "4:" + dir.File("four.bmp")});
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* name : {"one.bmp", "three.bmp"}) {
    platform::Image image;
    ASSERT_TRUE(formats::DecodeBmp(testing_support::ReadBytes(dir.File(name)), image)) << name;
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 160);
    const uint32_t first = image.pixels.front();
    EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(),
                            [first](uint32_t p) { return p != first; }))
        << name << " shows the title, not a blank frame";
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("four.bmp"))) << "frame 4 never ran";
}

TEST_F(ReplayTest, BuiltInChartLoadsItsSoundsAndAutoplaysToAFullScore) {
  const chart::ChartEntry* entry = chart::FindChart(0);
  ASSERT_NE(entry, nullptr);
  Outcome o = Replay({"--builtin", "0", "--autoplay", "--appdir", dir.path});
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_GE(o.lines.size(), 3u);
  EXPECT_EQ(Field(o.lines[1], "bpm"), std::to_string(entry->bpm));
  const std::string counts = std::to_string(entry->noteTotal) + ",0,0,0";
  EXPECT_NE(o.lines[o.lines.size() - 2].find("by=chart lamp=4 best=100000 counts=" + counts),
            std::string::npos)
      << o.lines[o.lines.size() - 2];
}

// Runs the built tool as a process; returns its exit status and its standard output.
int RunTool(const std::string& words, std::string& out) {
  return testing_support::RunCommand(std::string(KEST_REPLAY_TOOL) + " " + words, out);
}

TEST_F(ReplayTest, ToolProcessExitStatusesAndDefaultProgramFolder) {
  const std::string quit = script("quit.txt", "1 key 1 down\n2 key 1 up\n3 key 1 down\n");
  std::string out;
  // No --appdir: the content beside the tool, the files in a temporary folder.
  EXPECT_EQ(RunTool("--from-title --input " + quit, out), 0);
  EXPECT_EQ(Lines(out).size(), 2u) << out;
  EXPECT_EQ(RunTool("--from-title --input " + script("bad.txt", "1 key 1 dwn\n"), out), 2);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(RunTool("--chart " + chartFile() + " --bpm 150 --notes 0 --autoplay", out), 1);
  ASSERT_FALSE(Lines(out).empty());
  EXPECT_EQ(Lines(out).back(), "ERROR 11 KeyJudge");
}

}  // namespace
