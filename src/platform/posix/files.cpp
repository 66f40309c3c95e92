// files.cpp: file operations of both backends on POSIX systems: whole-file reads, crash-safe
// replacement by temporary file and rename, appends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/common/saved.h"
#include "platform/platform.h"

namespace platform {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (Faults().failRead) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

namespace {
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

// A file the player made read-only: no write bit at all (root writes anything, so the bits are
// what tells), or one this user may not write.
bool ReadOnlyFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (Faults().failOpenForWrite) return false;
  // A rename would replace it all the same: the folder, not the file, decides that.
  if (ReadOnlyFile(path)) return false;
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok;
  if (Faults().failWrite) {
    // A full disk: part of the data reaches the temporary file, then the write fails.
    WriteAll(fd, bytes.data(), bytes.size() / 2);
    ok = false;
  } else {
    ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  }
  ok = (::close(fd) == 0) && ok;
  if (ok && Faults().failRename) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  if (ok) platform_saved::Notify();
  return ok;
}

bool AppendFile(const std::string& path, const std::string& text) {
  if (Faults().failOpenForWrite) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ok = (::close(fd) == 0) && ok;
  if (ok) platform_saved::Notify();
  return ok;
}

}  // namespace platform
