// texts.cpp: date and time texts, line ends and tool arguments on POSIX systems (the browser
// and node included), the same for both backends.
#include <ctime>

#include "platform/platform.h"

namespace platform {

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

std::vector<std::string> ToolArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const char* TextLineEnd() { return "\n"; }

}  // namespace platform
