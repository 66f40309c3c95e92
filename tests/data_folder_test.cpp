// data_folder_test.cpp: where the files the game writes go (the program folder, else the
// player's data folder, else nowhere), and files the player made read-only.
#include <algorithm>
#include <filesystem>

#include "fixture.h"
#include "platform/platform.h"
#include "records/store.h"

namespace {

using testing_support::TempDir;

// The folders a fake test of "can a file be created here" accepts.
std::vector<std::string> gUsable;
// Matches whole path strings, so a listed folder says nothing about its parent or subfolders. It
// reads gUsable at call time, which means a test has to fill the list before handing this function
// to PickDataFolder.
bool Usable(const std::string& dir) {
  return std::find(gUsable.begin(), gUsable.end(), dir) != gUsable.end();
}

// The order of preference shows in the rows: the first has both folders usable and expects the
// program folder. When neither is usable, the result still names the program folder but with
// writable false, so dir alone does not tell whether saving works. In the last row only
// "/games/k/other" is listed, so both candidates are refused.
TEST(DataFolder, TheProgramFolderWhenItTakesFilesElseThePlayersElseNone) {
  struct Case {
    const char* name;
    std::vector<std::string> usable;
    std::string userDir;
    platform::DataFolder expected;
  } cases[] = {
      {"portable folder", {"/games/k", "/home/p/k"}, "/home/p/k", {"/games/k", true}},
      {"read-only program folder", {"/home/p/k"}, "/home/p/k", {"/home/p/k", true}},
      {"neither takes files", {}, "/home/p/k", {"/games/k", false}},
      {"no data folder named", {}, "", {"/games/k", false}},
      {"the data folder cannot be created", {"/games/k/other"}, "/home/p/k", {"/games/k", false}},
  };
  for (const Case& c : cases) {
    // Replaces the whole list, so no folder accepted in an earlier row carries over.
    gUsable = c.usable;
    platform::DataFolder got = platform::PickDataFolder("/games/k", c.userDir, Usable);
    EXPECT_EQ(got.dir, c.expected.dir) << c.name;
    EXPECT_EQ(got.writable, c.expected.writable) << c.name;
  }
}

// Both values go in as arguments, so the rows do not depend on the environment of the machine
// running them. A first value that is not absolute counts as unset: "data" with home "/home/p"
// gives "/home/p/.local/share/kestrovan", and with home "home" nothing is left and the result is
// empty.
TEST(DataFolder, ThePlayersFolderComesFromTheEnvironment) {
  struct Case {
    const char* name;
    std::string primary, home, expected;
  } cases[] = {
#ifdef _WIN32
      {"APPDATA", "C:\\Users\\Jürgen\\AppData\\Roaming", "",
       "C:/Users/Jürgen/AppData/Roaming/Kestrovan"},
      {"APPDATA with a trailing backslash", "D:\\Profile\\", "", "D:/Profile/Kestrovan"},
      {"APPDATA on a share", "\\\\server\\users\\p", "", "//server/users/p/Kestrovan"},
      {"APPDATA not absolute", "Roaming", "", ""},
      {"APPDATA unset", "", "", ""},
#else
      {"XDG_DATA_HOME set", "/data/p", "/home/p", "/data/p/kestrovan"},
      {"XDG_DATA_HOME unset", "", "/home/p", "/home/p/.local/share/kestrovan"},
      {"XDG_DATA_HOME not absolute", "data", "/home/p", "/home/p/.local/share/kestrovan"},
      {"HOME unset", "", "", ""},
      {"HOME not absolute either", "data", "home", ""},
      {"only XDG_DATA_HOME", "/data/p", "", "/data/p/kestrovan"},
#endif
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::UserDataDirFrom(c.primary, c.home), c.expected) << c.name;
}

TEST(DataFolder, PreparingMakesTheMissingFoldersAndTheLockFile) {
  TempDir dir;
  // None of the three levels below the temporary folder exists yet, so one call has to create them
  // all.
  std::string deep = dir.File("share/deeper/kestrovan");
  EXPECT_TRUE(platform::PrepareDataDir(deep));
  EXPECT_TRUE(platform::FileExists(deep + "/.kestrovan.lock"));
  EXPECT_TRUE(platform::PrepareDataDir(deep)) << "a second time, with everything in place";
  // A folder that cannot be made: a file stands where a parent folder should be.
  ASSERT_TRUE(testing_support::WriteText(dir.File("plain"), "x"));
  // "plain" is a regular file, so no folder can be created below it, whatever the permissions.
  EXPECT_FALSE(platform::PrepareDataDir(dir.File("plain/kestrovan")));
  EXPECT_FALSE(platform::PrepareDataDir(""));
}

TEST(DataFolder, AFileThePlayerMadeReadOnlyIsReadButNeverReplaced) {
  namespace fs = std::filesystem;
  TempDir dir;
  for (const char* name : {"kest.ini", "score.ini"}) {
    std::string path = dir.File(name);
    ASSERT_TRUE(testing_support::WriteText(path, "kept"));
    // Without a perm_options argument the call replaces all permission bits, which is what takes
    // the write bit away.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(platform::WriteFileAtomic(path, {'n', 'e', 'w'})) << name;
    EXPECT_EQ(testing_support::ReadText(path), "kept") << name;
    // A refused write must not leave its temporary file beside the kept one.
    EXPECT_FALSE(fs::exists(path + ".tmp")) << name;
    // Adds the write bit and keeps the read bits. The same write then succeeds, which shows that
    // the permission alone had stopped it.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(platform::WriteFileAtomic(path, {'n', 'e', 'w'})) << name << " writable again";
  }
}

class DataFolderStartUp : public testing_support::GameTest {};

TEST_F(DataFolderStartUp, ARecordSetInAReadOnlySettingsFileRunIsKeptOnlyInMemory) {
  namespace fs = std::filesystem;
  // kest.ini and score.ini made read-only by the player: read as usual, never replaced.
  ASSERT_TRUE(testing_support::WriteText(dir.File("kest.ini"),
                                         "[Main]\r\nKey=\"KESTROVAN\"\r\n[KeyConfig]\r\n0=30\r\n"));
  // Only the first byte is set, and it reads back below as a BestScore of 7 in the first table
  // entry.
  std::vector<uint8_t> scores(960, 0);
  scores[0] = 7;
  ASSERT_TRUE(testing_support::WriteBytes(dir.File("score.ini"), scores));
  for (const char* name : {"kest.ini", "score.ini"})
    fs::permissions(dir.File(name), fs::perms::owner_read);
  headless::S().programDir = testing_support::BuildDir();
  headless::S().dataDir = dir.path;
  app::StartUp();
  EXPECT_EQ(app::store.KeyConfig[0], 30);
  EXPECT_EQ(app::store.ScoreTable[0].BestScore, 7);
  // Both values now differ from the files, so a save that got through would show up in the checks
  // below.
  app::store.ScoreTable[0].BestScore = 99999;
  app::store.KeyConfig[0] = 44;
  app::SaveSettings();
  // Compares all 960 bytes, so a partly written file fails as well as a replaced one.
  EXPECT_EQ(testing_support::ReadBytes(dir.File("score.ini")), scores);
  EXPECT_NE(testing_support::ReadText(dir.File("kest.ini")).find("0=30"), std::string::npos);
  for (const char* name : {"kest.ini", "score.ini"})
    fs::permissions(dir.File(name), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(DataFolderStartUp, WithNoFolderToWriteTheGameRunsAndSavesNothing) {
  headless::S().programDir = testing_support::BuildDir();
  headless::S().dataDir = dir.path;
  headless::S().dataWritable = false;
  headless::S().instanceLockTaken = true;      // there is no lock to take: the game starts anyway
  platform::Faults().failOpenForWrite = true;  // the folder takes no file
  EXPECT_EQ(testing_support::RunUntilExit([] { app::StartUp(); }), -1);
  EXPECT_TRUE(app::store.SettingsLoaded);
  // The folder holds no settings file, so this value comes from the game's defaults.
  EXPECT_EQ(app::store.KeyConfig[0], 44);
  // An empty folder also rules out a leftover lock file or temporary file, not just saved
  // settings.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
