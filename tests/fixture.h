// fixture.h: shared test helpers: a fresh temporary program folder, process-start state in
// every room, and catching the end of the process.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/headless/headless.h"

namespace testing_support {

// A fresh empty folder in the temporary folder of the system, removed when the object goes away.
struct TempDir {
  std::string path;  // without trailing slash
  TempDir();
  ~TempDir();
  std::string File(const std::string& name) const { return path + "/" + name; }
  // Removes everything inside the folder (for table tests that reuse it case after case).
  void Clear() const;
};

// Writes bytes (or text) to a file; returns false on failure.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// The build folder with the generated content (image/, sound/).
std::string BuildDir();

// Runs body and returns the exit status if it ended the process, or -1 if it returned.
int RunUntilExit(const std::function<void()>& body);

// Base fixture: process-start state in every room and in the headless backend, AppDir set to
// a fresh temporary folder.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Process-start state again, with the folders still this test's own: for table tests whose
  // cases each start afresh. (A bare app::ResetAllState() empties AppDir, and whatever the game
  // writes next would land in the working folder, which is the build folder other tests and
  // tools read.)
  void ResetState();
  TempDir dir;
};

// Links the built content (image/ and sound/) into a folder.
void LinkContent(const std::string& folder);

// Runs a command line through the system's shell; returns its exit status (-1 when it could not
// run or did not exit) and its standard output, followed by its standard error when withErrors
// (otherwise that is discarded).
int RunCommand(const std::string& command, std::string& out, bool withErrors = false);

}  // namespace testing_support
