// win.h: the Windows API for the platform's Windows files, and the UTF-8 <-> UTF-16 conversions
// at the seam. The game's paths and texts are UTF-8; the API's wide functions take UTF-16.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// windows.h names some API functions by macro; platform.h uses those names for its own.
#undef CreateWindow
#undef LoadBitmap
#undef MessageBox
#undef Yield

#include <string>

namespace win {

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD rather than failing.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// A UTF-8 path as the wide API takes it ('/' becomes '\', which every API accepts).
std::wstring WidePath(const std::string& path);

}  // namespace win
