// files.cpp: file operations of both backends on Windows: whole-file and partial reads,
// crash-safe replacement by temporary file and move, appends, folder listings. Paths arrive as
// UTF-8.
#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/win.h"

namespace platform {

// A folder of that name gives false, and so does a path whose attributes cannot be read, whatever
// the reason.
bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(win::WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Reads until a successful call returns no bytes, so the length is never asked for in advance. An
// empty file gives true with empty bytes; an error part-way drops what was already read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (Faults().failRead) return false;
  // Sharing everything lets other handles write, rename or delete the file while it is being read.
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Turns away devices, consoles and pipes, which can open like files but might block or never
  // end.
  bool ok = GetFileType(file) == FILE_TYPE_DISK;
  uint8_t buffer[65536];
  DWORD n = 0;
  while (ok) {
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  }
  CloseHandle(file);
  if (!ok) bytes.clear();
  return ok;
}

namespace {
// Loops because WriteFile takes a 32-bit count and may write less than asked: 2.5 GiB goes out as
// 1, 1 and 0.5 GiB when each call completes. A call that writes nothing counts as failure, or the
// loop would never end. Size 0 succeeds without a call.
bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}
}  // namespace

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (Faults().failOpenForWrite) return false;
  std::wstring target = win::WidePath(path);
  // A file the player made read-only is kept (the move would fail on it too).
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return false;
  // The temporary file sits beside the target, so the move stays on one volume and is a rename
  // rather than a copy.
  std::wstring temp = target + L".tmp";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok;
  if (Faults().failWrite) {
    // A full disk: part of the data reaches the temporary file, then the write fails.
    WriteAll(file, bytes.data(), bytes.size() / 2);
    ok = false;
  } else {
    // Flushed before the move, so the new name does not come to stand for data still in the
    // system's cache.
    ok = WriteAll(file, bytes.data(), bytes.size()) && FlushFileBuffers(file);
  }
  // CloseHandle stands first so that it runs even after a failed write; the file was opened
  // without sharing, so neither the move nor the delete below would work with it open.
  ok = CloseHandle(file) && ok;
  if (ok && Faults().failRename) ok = false;
  // Replaces the old file in one step and returns only once the move is on the disk.
  if (ok && !MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ok = false;
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool AppendFile(const std::string& path, const std::string& text) {
  if (Faults().failOpenForWrite) return false;
  // FILE_APPEND_DATA without general write access puts each write at the current end of the file,
  // so no seek is needed.
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return CloseHandle(file) && ok;
}

bool RemoveFile(const std::string& path) {
  if (Faults().failOpenForWrite) return false;
  if (DeleteFileW(win::WidePath(path).c_str())) return true;
  DWORD error = GetLastError();
  // A file that is already gone counts as removed.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool ReadFilePart(const std::string& path, uint64_t offset, size_t count,
                  std::vector<uint8_t>& bytes, uint64_t& size) {
  bytes.clear();
  size = 0;
  if (Faults().failRead) return false;
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER total;
  bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &total);
  if (ok) {
    size = static_cast<uint64_t>(total.QuadPart);
    // Clamps the request to what the file holds: with size 100, offset 90 and count 20, want is
    // 10. An offset at or past the end gives 0, which succeeds with empty bytes while size still
    // reports the full length.
    uint64_t want = offset >= size ? 0 : std::min<uint64_t>(count, size - offset);
    bytes.resize(static_cast<size_t>(want));
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    ok = want == 0 || SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    size_t got = 0;
    while (ok && got < bytes.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - got, 1u << 30));
      DWORD n = 0;
      if (!::ReadFile(file, bytes.data() + got, chunk, &n, nullptr)) ok = false;
      // The file may have shrunk since its size was taken; the resize below then keeps only the
      // bytes that arrived.
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
  }
  CloseHandle(file);
  if (!ok) bytes.clear();
  return ok;
}

namespace {
FolderEntry::Kind KindOfAttributes(DWORD attributes) {
  // Tested before the folder bit because a junction or folder symlink carries both and must come
  // out as a link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FolderEntry::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FolderEntry::kFolder;
  return FolderEntry::kFile;
}
}  // namespace

FolderEntry::Kind KindOf(const std::string& path) {
  DWORD attributes = GetFileAttributesW(win::WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FolderEntry::kOther;
  return KindOfAttributes(attributes);
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  if (Faults().failRead) return false;
  std::wstring pattern = win::WidePath(path);
  // Without the separator the pattern would match names beginning with the folder's own name, not
  // its contents.
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  // An empty drive root has no "." entry, so finding nothing there is an empty listing, not an
  // error.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    const int64_t modified = static_cast<int64_t>(
        (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
        found.ftLastWriteTime.dwLowDateTime);
    entries.push_back(
        {win::Narrow(name), KindOfAttributes(found.dwFileAttributes), size, modified});
  } while (FindNextFileW(search, &found));
  // Read before FindClose, which could overwrite the error code; any other code means the listing
  // was cut short, and it is dropped whole.
  bool ok = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!ok) entries.clear();
  return ok;
}

}  // namespace platform
