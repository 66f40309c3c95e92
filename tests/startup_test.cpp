// startup_test.cpp: start-up in order, the single instance, and its failures.
#include <filesystem>

#include "chart/chart.h"
#include "fixture.h"
#include "input/input.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "render/render.h"

namespace {

using testing_support::GameTest;
using testing_support::RunUntilExit;

class StartUp : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    platform::folders.AppDir.clear();  // StartUp finds it itself
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(StartUp, PreparesEverythingTheFirstFrameNeeds) {
  testing_support::LinkContent(dir.path);
  // Here -1 stands for a start-up that returned to its caller; the tests below get 0 or 1 when it
  // ends the program instead.
  EXPECT_EQ(RunUntilExit([] { app::StartUp(); }), -1);
  EXPECT_EQ(platform::folders.AppDir, dir.path + "/");
  EXPECT_EQ(headless::S().caption, "Kestrovan VANTREL");
  EXPECT_TRUE(headless::S().windowShown);
  EXPECT_EQ(headless::S().clientWidth, 120);
  EXPECT_EQ(headless::S().clientHeight, 160);
  EXPECT_EQ(menus::state.TitleCursorTargetY, 121);
  // The cursor starts at its target, so it has no distance to slide in the first frame.
  EXPECT_EQ(menus::state.TitleCursorY, 121.0f);
  EXPECT_EQ(render::state.BackBuffer.width, 120);
  EXPECT_EQ(render::state.SkinSurface.width, 189);
  EXPECT_TRUE(headless::S().audioOpen);
  EXPECT_EQ(chart::state.SongList.size(), 14u);
  EXPECT_EQ(input::state.JoystickCount, 0);
  EXPECT_TRUE(platform::FileExists(dir.File("kest.ini")));
  EXPECT_TRUE(platform::FileExists(dir.File("score.ini")));
}

TEST_F(StartUp, ReadsTheContentFromTheProgramFolderAndWritesInTheDataFolder) {
  headless::S().programDir = testing_support::BuildDir();
  headless::S().dataDir = dir.path;
  EXPECT_EQ(RunUntilExit([] { app::StartUp(); }), -1);
  EXPECT_EQ(platform::folders.AppDir, testing_support::BuildDir() + "/");
  EXPECT_EQ(platform::folders.DataDir, dir.path + "/");
  EXPECT_EQ(chart::state.SongList.size(), 14u);
  // The whole listing is compared, so a start-up that succeeds must leave both settings files and
  // nothing else, such as an error.txt, in the data folder.
  EXPECT_EQ(Files(), (std::vector<std::string>{"kest.ini", "score.ini"}));
  EXPECT_FALSE(platform::FileExists(testing_support::BuildDir() + "/kest.ini"));
}

TEST_F(StartUp, TheFirstJoystickIsUsedWhenOneIsAttached) {
  testing_support::LinkContent(dir.path);
  headless::S().joystickAttached = true;
  app::StartUp();
  EXPECT_EQ(input::state.JoystickCount, 1);
  EXPECT_EQ(headless::S().joystickAcquires, 1);
}

TEST_F(StartUp, ASecondCopyEndsSilentlyTouchingNothing) {
  headless::S().instanceLockTaken = true;
  // Ending with 0 and without a message box sets this apart from a failure, which the next test
  // sees as 1 with one box.
  EXPECT_EQ(RunUntilExit([] { app::StartUp(); }), 0);
  EXPECT_FALSE(headless::S().windowCreated);
  EXPECT_TRUE(headless::S().messageBoxes.empty());
  EXPECT_TRUE(Files().empty());
}

TEST_F(StartUp, AMissingSheetEndsStartUpAfterTheWindowWasShown) {
  std::filesystem::create_directories(dir.File("image"));
  for (const char* name : {"title.bmp", "font.bmp", "select.bmp"})
    std::filesystem::copy_file(testing_support::BuildDir() + "/image/" + name,
                               dir.File(std::string("image/") + name));
  // With three sheets in place, the load of a further one fails. The quoted marker looked for
  // below proves the save at the exit: the defaults that a load writes by itself have it without
  // quotes.
  EXPECT_EQ(RunUntilExit([] { app::StartUp(); }), 1);
  EXPECT_EQ(app::state.LastExit.number, 53);
  EXPECT_EQ(app::state.LastExit.procedure, "StartUp");
  EXPECT_TRUE(headless::S().windowShown);
  EXPECT_EQ(headless::S().messageBoxes.size(), 1u);
  // The settings were loaded, so they are saved on the way out.
  EXPECT_NE(testing_support::ReadText(dir.File("kest.ini")).find("Key=\"KESTROVAN\""),
            std::string::npos);
  // The line in error.txt is expected with CR LF on every system, whereas kest.ini takes the
  // platform's line end.
  EXPECT_NE(testing_support::ReadText(dir.File("error.txt")).find(" @StartUp\r\n"),
            std::string::npos);
}

TEST_F(StartUp, FailuresBeforeTheSettingsLeaveTheFilesAlone) {
  struct Case {
    const char* name;
    bool noDisplay, noSound;
    // Shows the order of start-up: the window is created before the settings are loaded, so its
    // failure leaves no file; the sound device is opened after them, so both files exist by then.
    // The exit code is 1 either way.
    bool filesWritten;
  } cases[] = {
      {"no display", true, false, false},
      {"no sound device", false, true, true},
  };
  for (const Case& c : cases) {
    SetUp();
    dir.Clear();
    testing_support::LinkContent(dir.path);
    // Both flags are assigned in each round, so the fault of one case does not carry over into the
    // next.
    headless::S().failCreateWindow = c.noDisplay;
    headless::S().failOpenAudio = c.noSound;
    EXPECT_EQ(RunUntilExit([] { app::StartUp(); }), 1) << c.name;
    EXPECT_EQ(app::state.LastExit.procedure, "StartUp") << c.name;
    EXPECT_EQ(platform::FileExists(dir.File("kest.ini")), c.filesWritten) << c.name;
    EXPECT_EQ(platform::FileExists(dir.File("score.ini")), c.filesWritten) << c.name;
  }
}

}  // namespace
