// process.cpp: program folder, data folder and single-copy lock in the browser, and the tool
// folder under node. The page preloads the pictures and sounds into a read-only package folder
// and mounts the browser's storage as the data folder before the game starts.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace {

// Both made by the page (page.js) before the game's main runs; the data folder's place is one
// setting of the build (web.cmake), which the page reads from index.html.
constexpr char kPackageDir[] = "/kestrovan";
constexpr char kDataDir[] = KEST_WEB_DATA_DIR;

// The folder of the running script under node (the tools), "" in a page. (JavaScript inside:
// clang-format would break its operators.)
// clang-format off
EM_JS(int, kest_script_dir, (char* out, int size), {
  if (typeof process === 'undefined' || !process.argv || process.argv.length < 2) return 0;
  var path = require('path');
  var dir = path.dirname(path.resolve(process.argv[1]));
  stringToUTF8(dir, out, size);
  return 1;
});
// clang-format on

bool InPackage(const std::string& dir) {
  std::string package = kPackageDir;
  return dir == package || dir.rfind(package + "/", 0) == 0;
}

}  // namespace

namespace platform {

std::string ExecutableDir() {
  char dir[4096];
  if (kest_script_dir(dir, sizeof dir)) return dir;
  return kPackageDir;
}

// The page holds the browser's lock for this site (or, without one, its own heartbeat lock)
// before it starts the game, and does not start a second copy while another tab holds it.
bool LockFileIn(const std::string&) { return true; }

// One storage per site in a browser: there is no environment to choose another.
std::string UserDataDirFrom(const std::string&, const std::string&) { return kDataDir; }
std::string UserDataDir() { return kDataDir; }

bool PrepareDataDir(const std::string& dir) {
  // The package is the game's own content, read-only like an installed program folder.
  if (dir.empty() || InPackage(dir)) return false;
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
