// process.cpp: program folder, single-instance lock and data folder on POSIX systems, the same
// for both backends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

std::string ExecutableDir() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool LockFileIn(const std::string& dir) {
  // Held for the life of the process; the kernel releases it when the process ends.
  std::string path = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + ".kestrovan.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return true;  // a folder we cannot lock in cannot hold a second copy's lock
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;
}

std::string UserDataDirFrom(const std::string& primary, const std::string& home) {
  // Relative values are invalid and ignored, as the XDG base directory rules say.
  if (!primary.empty() && primary[0] == '/') return primary + "/kestrovan";
  if (!home.empty() && home[0] == '/') return home + "/.local/share/kestrovan";
  return "";
}

std::string UserDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  return UserDataDirFrom(xdg ? xdg : "", home ? home : "");
}

bool PrepareDataDir(const std::string& dir) {
  if (dir.empty()) return false;
  // Folders made here are the player's own (0700), as the XDG rules ask of the data folder.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::string lock = dir + (dir.back() == '/' ? "" : "/") + ".kestrovan.lock";
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace platform
