// fixture.cpp: the shared test helpers.
#include "fixture.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "platform/platform.h"

namespace testing_support {

namespace {

// The files the game writes, as they stand in the working folder and the build folder: a test
// must write them only in folders of its own, since the build folder is the program folder of
// the replay tools and of tests running beside this one.
std::map<std::string, std::string> GameFilesInSharedFolders() {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> found;
  std::error_code ec;
  for (const fs::path& folder : {fs::current_path(ec), fs::path(KEST_BUILD_DIR)}) {
    for (const char* name : {"kest.ini", "score.ini", "error.txt", "bad-songs.txt"}) {
      fs::path file = folder / name;
      if (!fs::exists(file, ec)) continue;
      // Its size and time stamp: a test that rewrites a file left by an older run changes them.
      std::ostringstream what;
      what << fs::file_size(file, ec) << " bytes";
      found[file.generic_string()] =
          what.str() + " @" +
          std::to_string(fs::last_write_time(file, ec).time_since_epoch().count());
    }
  }
  return found;
}

class NoGameFilesInSharedFolders : public ::testing::Environment {
 public:
  void SetUp() override { before_ = GameFilesInSharedFolders(); }
  void TearDown() override {
    for (const auto& [file, what] : GameFilesInSharedFolders()) {
      auto it = before_.find(file);
      if (it == before_.end() || it->second != what)
        ADD_FAILURE() << "a test wrote " << file << " (" << what.substr(0, what.find(" @"))
                      << "): the game's files belong in a test's own folder";
    }
  }

 private:
  std::map<std::string, std::string> before_;
};

[[maybe_unused]] ::testing::Environment* const kNoGameFilesInSharedFolders =
    ::testing::AddGlobalTestEnvironment(new NoGameFilesInSharedFolders);

}  // namespace

TempDir::TempDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
    fs::path candidate = base / ("kest-test-" + std::to_string(random() % 100000000));
    // create_directory is false for a folder that exists already: another test owns it.
    if (fs::create_directory(candidate, ec)) path = candidate.generic_string();
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void TempDir::Clear() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  platform::ReadFile(path, bytes);
  return bytes;
}

std::string ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string BuildDir() { return KEST_BUILD_DIR; }

int RunUntilExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const headless::ProcessEnded& e) {
    return e.status;
  }
  return -1;
}

void GameTest::SetUp() { ResetState(); }

void GameTest::ResetState() {
  app::ResetAllState();
  headless::Reset();
  platform::Faults() = platform::FileFaults{};
  headless::S().programDir = dir.path;
  platform::folders.AppDir = dir.path + "/";
  platform::folders.DataDir = dir.path + "/";
}

void GameTest::TearDown() {
  app::ResetAllState();
  headless::Reset();
  platform::Faults() = platform::FileFaults{};
}

void LinkContent(const std::string& folder) {
  namespace fs = std::filesystem;
  for (const char* part : {"image", "sound"}) {
    fs::path from = fs::path(BuildDir()) / part, to = fs::path(folder) / part;
    std::error_code ec;
    fs::create_directory_symlink(from, to, ec);
    if (!ec) continue;
    // Where folder links are not available (Windows), a tree of hard links to the same files.
    for (const auto& entry : fs::recursive_directory_iterator(from, ec)) {
      fs::path target = to / fs::relative(entry.path(), from);
      if (entry.is_directory()) {
        fs::create_directories(target, ec);
      } else {
        fs::create_directories(target.parent_path(), ec);
        fs::create_hard_link(entry.path(), target, ec);
        if (ec) fs::copy_file(entry.path(), target, ec);
      }
    }
  }
}

int RunCommand(const std::string& command, std::string& out, bool withErrors) {
  out.clear();
#ifdef _WIN32
  // cmd takes the program's path with backslashes only.
  std::string line = command;
  for (size_t i = 0; i < line.size() && line[i] != ' '; ++i)
    if (line[i] == '/') line[i] = '\\';
  FILE* pipe = _popen((line + (withErrors ? " 2>&1" : " 2>NUL")).c_str(), "rb");
#else
  FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
#endif
  if (!pipe) return -1;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
#ifdef _WIN32
  return _pclose(pipe);
#else
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace testing_support
