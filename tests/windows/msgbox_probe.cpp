// msgbox_probe.cpp: finds the game's error message box on the Windows desktop, prints its text
// as UTF-8 bytes in hex (so a test reads exactly what the box shows) and presses its OK button.
//   kest_msgbox_probe TITLE SECONDS: exit 0 when found and dismissed, 1 when not found in time.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

std::wstring Wide(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
  out.resize(out.size() - 1);
  return out;
}

struct Search {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (search->title == title && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The longest text of the box's static controls: the message (the icon's control has none).
BOOL CALLBACK CollectText(HWND child, LPARAM param) {
  auto* text = reinterpret_cast<std::wstring*>(param);
  wchar_t kind[64] = {};
  GetClassNameW(child, kind, 64);
  if (lstrcmpiW(kind, L"Static") != 0) return TRUE;
  int length = GetWindowTextLengthW(child);
  std::wstring value(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(child, value.data(), length + 1);
  value.resize(static_cast<size_t>(length));
  if (value.size() > text->size()) *text = value;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kest_msgbox_probe TITLE SECONDS\n");
    return 2;
  }
  Search search{Wide(argv[1])};
  DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[2])) * 1000;
  while (search.found == nullptr && GetTickCount() < deadline) {
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(100);
  }
  if (search.found == nullptr) return 1;
  std::wstring text;
  EnumChildWindows(search.found, CollectText, reinterpret_cast<LPARAM>(&text));
  for (unsigned char c : Utf8(text)) std::printf("%02x", c);
  std::printf("\n");
  std::fflush(stdout);
  PostMessageW(search.found, WM_COMMAND, IDOK, 0);
  return 0;
}
