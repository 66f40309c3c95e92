// process.cpp: program folder, single-instance lock, date/time texts and line ends on Windows,
// the same for both backends.
// windows.h first, through win.h, which takes back the macros that rename platform.h's names.
#include "platform/windows/win.h"
// clang-format off
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform {

std::string ExecutableDir() {
  std::wstring module(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (n == 0) return ".";
    if (n < module.size()) {
      module.resize(n);
      break;
    }
    module.resize(module.size() * 2);  // a long path: the name was cut short
  }
  // A long path may come with the "\\?\" prefix, which only takes backslashes: drop it.
  if (module.rfind(L"\\\\?\\UNC\\", 0) == 0)
    module = L"\\\\" + module.substr(8);
  else if (module.rfind(L"\\\\?\\", 0) == 0)
    module = module.substr(4);
  std::string path = win::Narrow(module);
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // The root of a drive keeps its slash ("C:/"), as "/" does on Linux.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

bool LockFileIn(const std::string& dir) {
  // Held open without sharing for the life of the process; the system closes it when the
  // process ends, so a crash leaves no stale lock.
  std::string path = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + ".kestrovan.lock";
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file != INVALID_HANDLE_VALUE) return true;
  // Only another holder is a second copy; a folder we cannot lock in cannot hold its lock.
  return GetLastError() != ERROR_SHARING_VIOLATION;
}

void DateTimeTexts(std::string& date, std::string& time) {
  SYSTEMTIME local;
  GetLocalTime(&local);
  char d[32], t[32];
  std::snprintf(d, sizeof d, "%04u-%02u-%02u", local.wYear, local.wMonth, local.wDay);
  std::snprintf(t, sizeof t, "%02u:%02u:%02u", local.wHour, local.wMinute, local.wSecond);
  date = d;
  time = t;
}

std::string UserDataDirFrom(const std::string& primary, const std::string&) {
  std::string dir = primary;
  for (char& c : dir)
    if (c == '\\') c = '/';
  bool absolute = (dir.size() >= 3 && dir[1] == ':' && dir[2] == '/') || dir.rfind("//", 0) == 0;
  if (!absolute) return "";
  if (dir.back() != '/') dir += '/';
  return dir + "Kestrovan";
}

std::string UserDataDir() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  return UserDataDirFrom(appData ? win::Narrow(appData) : "", "");
}

bool PrepareDataDir(const std::string& dir) {
  if (dir.empty()) return false;
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    // Drives, shares and folders that exist refuse; creating the lock below decides.
    CreateDirectoryW(win::WidePath(part).c_str(), nullptr);
  }
  std::string lock = dir + (dir.back() == '/' ? "" : "/") + ".kestrovan.lock";
  HANDLE file = CreateFileW(win::WidePath(lock).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  // A running copy holds the lock open: the folder takes files all the same.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::vector<std::string> ToolArguments(int, char**) {
  // The narrow argv is in the system's code page; the wide command line has every letter.
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(win::Narrow(wide[i]));
    LocalFree(wide);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return args;
}

const char* TextLineEnd() { return "\r\n"; }

}  // namespace platform
