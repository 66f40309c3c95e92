// process.cpp: program folder, single-instance lock, date/time texts and line ends on POSIX
// systems, the same for both backends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <ctime>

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

void DateTimeTexts(std::string& date, std::string& time) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char d[32], t[32];
  std::strftime(d, sizeof d, "%Y-%m-%d", &local);
  std::strftime(t, sizeof t, "%H:%M:%S", &local);
  date = d;
  time = t;
}

const char* TextLineEnd() { return "\n"; }

}  // namespace platform
