// fixture.cpp: the shared test helpers.
#include "fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"

namespace testing_support {

TempDir::TempDir() {
  char pattern[] = "/tmp/kest-test-XXXXXX";
  char* made = ::mkdtemp(pattern);
  path = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path != "/tmp") std::filesystem::remove_all(path, ec);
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

void GameTest::SetUp() {
  app::ResetAllState();
  headless::Reset();
  platform::Faults() = platform::FileFaults{};
  headless::S().programDir = dir.path;
  app::AppDir = dir.path + "/";
}

void GameTest::TearDown() {
  app::ResetAllState();
  headless::Reset();
  platform::Faults() = platform::FileFaults{};
}

void LinkContent(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directory_symlink(BuildDir() + "/image", folder + "/image", ec);
  std::filesystem::create_directory_symlink(BuildDir() + "/sound", folder + "/sound", ec);
}

}  // namespace testing_support
