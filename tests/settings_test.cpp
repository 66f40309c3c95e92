// settings_test.cpp: "kest.ini" and "score.ini": reading, defaults, the bounded retry, saving.
#include "fixture.h"
#include "platform/platform.h"
#include "records/store.h"

namespace {

using testing_support::GameTest;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::WriteBytes;
using testing_support::WriteText;

// Text as the game writes it: with the system's line ends (CR LF on Windows).
std::string Written(const std::string& text) {
  // Only line feeds are replaced, so a text that already holds CR LF would come out with CR CR LF
  // on Windows; pass texts with plain line feeds.
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += platform::TextLineEnd();
    else
      out += c;
  }
  return out;
}

// The whole kest.ini that a save of the default bindings must give, byte for byte. Some tests also
// write it as a good starting file, so it must stay a text that LoadSettings accepts.
const std::string kSavedDefaults =
    Written("[Main]\nKey=\"KESTROVAN\"\n[KeyConfig]\n0=44\n1=45\n2=42\n3=57\n4=1\n5=2\n");

class Settings : public GameTest {
 protected:
  // Pointers do not convert to int32_t, so the braces pick the vector's range constructor and copy
  // entries 0 to 5; they do not make a list of two elements.
  std::vector<int32_t> Bindings() { return {app::store.KeyConfig, app::store.KeyConfig + 6}; }
};

TEST_F(Settings, BindingsFromTheFile) {
  // A rejected file falls back to all six defaults, while a key that is merely absent takes its
  // own: with 1=Z even the good 0=30 is dropped and key 0 is 44, but without a line for key 3 only
  // that one becomes 57.
  const std::vector<int32_t> defaults = {44, 45, 42, 57, 1, 2};
  struct Case {
    const char* name;
    std::string ini;
    std::vector<int32_t> bindings;
    bool rewritten;  // the defaults were written over the file
  } cases[] = {
      {"quoted marker",
       "[Main]\nKey=\"KESTROVAN\"\n[KeyConfig]\n0=30\n1=31\n2=32\n3=33\n4=3\n5=4\n",
       {30, 31, 32, 33, 3, 4},
       false},
      {"plain marker",
       "[Main]\nKey=KESTROVAN\n[KeyConfig]\n0=30\n1=31\n2=32\n3=33\n4=3\n5=4\n",
       {30, 31, 32, 33, 3, 4},
       false},
      {"names in any case",
       "[main]\nKEY=KESTROVAN\n[keyconfig]\n0=30\n",
       {30, 45, 42, 57, 1, 2},
       false},
      {"marker in small letters", "[Main]\nKey=kestrovan\n[KeyConfig]\n0=30\n", defaults, true},
      {"CR LF line ends",
       "[Main]\r\nKey=\"KESTROVAN\"\r\n[KeyConfig]\r\n0=30\r\n5=4\r\n",
       {30, 45, 42, 57, 1, 4},
       false},
      {"blanks around a value",
       "[Main]\nKey=KESTROVAN\n[KeyConfig]\n3=  57  \n0= 16\t\n",
       {16, 45, 42, 57, 1, 2},
       false},
      {"not a number", "[Main]\nKey=KESTROVAN\n[KeyConfig]\n0=30\n1=Z\n", defaults, true},
      {"missing key 3",
       "[Main]\nKey=KESTROVAN\n[KeyConfig]\n0=1\n1=2\n2=3\n4=5\n5=6\n",
       {1, 2, 3, 57, 5, 6},
       false},
      {"fractions round half to even",
       "[Main]\nKey=KESTROVAN\n[KeyConfig]\n0=44.5\n1=45.5\n",
       {44, 46, 42, 57, 1, 2},
       false},
      {"key code out of range", "[Main]\nKey=KESTROVAN\n[KeyConfig]\n0=256\n", defaults, true},
      {"button out of range", "[Main]\nKey=KESTROVAN\n[KeyConfig]\n5=32\n", defaults, true},
      {"key 4 takes button 31",
       "[Main]\nKey=KESTROVAN\n[KeyConfig]\n4=31\n",
       {44, 45, 42, 57, 31, 2},
       false},
      {"key 4 button out of range", "[Main]\nKey=KESTROVAN\n[KeyConfig]\n4=32\n", defaults, true},
      {"key 4 negative button", "[Main]\nKey=KESTROVAN\n[KeyConfig]\n4=-1\n", defaults, true},
      {"negative binding", "[Main]\nKey=KESTROVAN\n[KeyConfig]\n2=-1\n", defaults, true},
      {"no file", "", defaults, true},
  };
  // Each round calls SetUp and TearDown by hand although the framework also runs them around the
  // whole test, so both must bear being called twice in a row.
  for (const Case& c : cases) {
    SetUp();
    dir.Clear();
    if (*c.ini.c_str()) WriteText(dir.File("kest.ini"), c.ini);
    app::LoadSettings();
    EXPECT_TRUE(app::store.SettingsLoaded) << c.name;
    EXPECT_EQ(Bindings(), c.bindings) << c.name;
    std::string after = ReadText(dir.File("kest.ini"));
    if (c.rewritten) {
      // The defaults written by a load carry the plain marker; SaveSettings is what puts it in
      // quotes.
      EXPECT_NE(after.find(Written("Key=KESTROVAN\n")), std::string::npos) << c.name;
      // None of the rejected texts contains this line, so finding it shows that the defaults
      // reached the file. The marker alone would not, since several of those texts already hold
      // it.
      EXPECT_NE(after.find(Written("5=2\n")), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(after, c.ini) << c.name << ": a good file is only read";
    }
    TearDown();
  }
}

TEST_F(Settings, SaveWritesTheMarkerQuotedAndTheBindings) {
  app::LoadSettings();
  app::SaveSettings();
  EXPECT_EQ(ReadText(dir.File("kest.ini")), kSavedDefaults);
  // The table is 32 records of 30 bytes, 960 in all, and is saved in full even when nothing has
  // been scored.
  EXPECT_EQ(ReadBytes(dir.File("score.ini")), std::vector<uint8_t>(960, 0));
}

TEST_F(Settings, WritingKeepsEveryOtherLine) {
  WriteText(dir.File("kest.ini"),
            "; my bindings\n[Main]\nKey=KESTROVAN\n\n[KeyConfig]\n0=30\n2=32\n\n[Other]\nx=1\n");
  app::LoadSettings();
  app::SaveSettings();
  // Keys already in the section are rewritten where they stand, and absent ones are added after
  // its last entry but before the blank line, which gives the order 0, 2, 1, 3, 4, 5.
  EXPECT_EQ(
      ReadText(dir.File("kest.ini")),
      Written("; my bindings\n[Main]\nKey=\"KESTROVAN\"\n\n[KeyConfig]\n0=30\n2=32\n1=45\n3=57\n"
              "4=1\n5=2\n\n[Other]\nx=1\n"));
}

TEST_F(Settings, ReadIniReturnsAtMost127Characters) {
  WriteText(dir.File("kest.ini"), "[A]\nlong=" + std::string(300, 'x') + "\nq=\"  spaced  \"\n");
  EXPECT_EQ(app::ReadIni("A", "long", "").size(), 127u);
  EXPECT_EQ(app::ReadIni("A", "q", ""), "  spaced  ");
  EXPECT_EQ(app::ReadIni("A", "missing", "dflt"), "dflt");
  EXPECT_EQ(app::ReadIni("B", "long", "dflt"), "dflt");
}

TEST_F(Settings, ScoreFilesOfEverySize) {
  struct Case {
    size_t size;
    // A save brings a short file up to 960 bytes but does not cut a longer one: 45 bytes, a record
    // and a half, grow to 960, while 1000 bytes keep their 40 extra ones.
    size_t sizeAfterSave;
  } cases[] = {{0, 960}, {45, 960}, {960, 960}, {1000, 1000}};
  for (const Case& c : cases) {
    SetUp();
    dir.Clear();
    WriteText(dir.File("kest.ini"), kSavedDefaults);
    std::vector<uint8_t> bytes(c.size);
    // Neighbouring bytes differ by 7 modulo 256, so a table read a few bytes off does not match.
    for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    WriteBytes(dir.File("score.ini"), bytes);
    app::LoadSettings();
    // What was read: the bytes of the file, zeros past its end.
    std::string table = app::ScoreTableBytes();
    for (size_t i = 0; i < 960; ++i)
      ASSERT_EQ(static_cast<uint8_t>(table[i]), i < c.size ? bytes[i] : 0) << c.size << " @" << i;
    app::store.ScoreTable[31].BestScore = 12345;
    app::SaveSettings();
    std::vector<uint8_t> after = ReadBytes(dir.File("score.ini"));
    ASSERT_EQ(after.size(), c.sizeAfterSave) << c.size;
    // Record 31, the last, starts at 31 * 30 = 930; 12345 is 0x3039, so the byte there is 0x39.
    EXPECT_EQ(after[930], 12345 & 0xFF);
    for (size_t i = 960; i < after.size(); ++i) EXPECT_EQ(after[i], bytes[i]) << "extra byte " << i;
    TearDown();
  }
}

TEST_F(Settings, RecordFieldsAreLittleEndianAt30BytesEach) {
  std::vector<uint8_t> bytes(960, 0);
  bytes[30 * 2 + 0] = 0xA0;  // record 2 BestScore = 100000 (0x186A0)
  bytes[30 * 2 + 1] = 0x86;
  bytes[30 * 2 + 2] = 0x01;
  bytes[30 * 2 + 28] = 4;    // ClearLamp
  bytes[30 * 2 + 24] = 'Q';  // SpareText survives untouched
  app::ParseScoreTable(bytes.data(), bytes.size());
  EXPECT_EQ(app::store.ScoreTable[2].BestScore, 100000);
  EXPECT_EQ(app::store.ScoreTable[2].ClearLamp, 4);
  EXPECT_EQ(app::store.ScoreTable[2].SpareText[0], 'Q');
  std::string out = app::ScoreTableBytes();
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), bytes);
}

TEST_F(Settings, AnUnwritableFolderRetriesOnceThenRunsOnDefaults) {
  // With no kest.ini the load tries to write the defaults and read them again; while opening for
  // writing fails, that could go round without end.
  platform::Faults().failOpenForWrite = true;
  app::LoadSettings();  // must return: the retry is bounded
  EXPECT_TRUE(app::store.SettingsLoaded);
  EXPECT_EQ(Bindings(), (std::vector<int32_t>{44, 45, 42, 57, 1, 2}));
  EXPECT_FALSE(platform::FileExists(dir.File("kest.ini")));
  // The exit tries again once the folder can be written.
  platform::Faults().failOpenForWrite = false;
  app::SaveSettings();
  EXPECT_EQ(ReadText(dir.File("kest.ini")), kSavedDefaults);
}

TEST_F(Settings, AFailedSaveLeavesTheOldFilesWhole) {
  struct Case {
    const char* name;
    bool failRename, failWrite;
  } cases[] = {{"failed rename", true, false}, {"full disk", false, true}};
  for (const Case& c : cases) {
    SetUp();
    dir.Clear();
    WriteText(dir.File("kest.ini"), kSavedDefaults);
    std::vector<uint8_t> scores(960, 3);
    WriteBytes(dir.File("score.ini"), scores);
    app::LoadSettings();
    // Both new values differ from what is on disk (key 0 was 44, the scores are bytes of 3), so a
    // save that got through would show.
    app::store.KeyConfig[0] = 30;
    app::store.ScoreTable[0].BestScore = 999;
    platform::Faults().failRename = c.failRename;
    platform::Faults().failWrite = c.failWrite;
    app::SaveSettings();
    EXPECT_EQ(ReadText(dir.File("kest.ini")), kSavedDefaults) << c.name;
    EXPECT_EQ(ReadBytes(dir.File("score.ini")), scores) << c.name;
    EXPECT_FALSE(platform::FileExists(dir.File("score.ini.tmp"))) << c.name;
    EXPECT_FALSE(platform::FileExists(dir.File("kest.ini.tmp"))) << c.name;
    TearDown();
  }
}

TEST_F(Settings, AnUnreadableScoreFileIsNeverOverwritten) {
  WriteText(dir.File("kest.ini"), kSavedDefaults);
  std::vector<uint8_t> scores(960, 9);
  WriteBytes(dir.File("score.ini"), scores);
  platform::Faults().failRead = true;
  app::LoadSettings();
  EXPECT_TRUE(app::store.SettingsLoaded);
  EXPECT_FALSE(app::store.ScoreFileUsable);
  EXPECT_EQ(app::store.ScoreTable[0].BestScore, 0);
  platform::Faults().failRead = false;
  // Reading works again by now, yet the file must stay as it is: the failed load left zeros in the
  // table, and saving that table would wipe the scores.
  app::store.ScoreTable[0].BestScore = 5;
  app::SaveSettings();
  EXPECT_EQ(ReadBytes(dir.File("score.ini")), scores);
}

}  // namespace
