// icacls_probe.cpp: stands in for the system's icacls.exe in the installer test (Wine's own
// icacls only prints "stub"). Appends its whole command line, as UTF-8, as one line to the file
// named by KEST_ICACLS_LOG and exits with KEST_ICACLS_EXIT (default 0), so a test reads exactly
// what the installer ran and can make it fail.
#include <windows.h>

#include <cstdlib>
#include <string>

int main() {
  const wchar_t* line = GetCommandLineW();
  int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  text += '\n';
  wchar_t log[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KEST_ICACLS_LOG", log, MAX_PATH) > 0) {
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 90;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  wchar_t code[16] = {};
  if (GetEnvironmentVariableW(L"KEST_ICACLS_EXIT", code, 16) > 0) return _wtoi(code);
  return 0;
}
