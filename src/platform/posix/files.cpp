// files.cpp: file operations of both backends on POSIX systems: whole-file and partial reads,
// crash-safe replacement by temporary file and rename, appends, folder listings.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
  // Room for the whole file at once: growing the buffer piece by piece copied a sound several
  // times over, and in the browser grew the game's memory in steps.
  bytes.reserve(static_cast<size_t>(st.st_size));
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

bool RemoveFile(const std::string& path) {
  if (Faults().failOpenForWrite) return false;
  if (::unlink(path.c_str()) == 0) {
    platform_saved::Notify();
    return true;
  }
  return errno == ENOENT;
}

bool ReadFilePart(const std::string& path, uint64_t offset, size_t count,
                  std::vector<uint8_t>& bytes, uint64_t& size) {
  bytes.clear();
  size = 0;
  if (Faults().failRead) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    size = static_cast<uint64_t>(st.st_size);
    uint64_t want = offset >= size ? 0 : std::min<uint64_t>(count, size - offset);
    bytes.resize(static_cast<size_t>(want));
    size_t got = 0;
    while (ok && got < bytes.size()) {
      ssize_t n =
          ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
      if (n < 0) ok = false;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

namespace {
FolderEntry::Kind KindOfStat(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return FolderEntry::kLink;
  if (S_ISDIR(st.st_mode)) return FolderEntry::kFolder;
  if (S_ISREG(st.st_mode)) return FolderEntry::kFile;
  return FolderEntry::kOther;
}
int64_t ModifiedOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

FolderEntry::Kind KindOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return FolderEntry::kOther;
  return KindOfStat(st);
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  if (Faults().failRead) return false;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  bool ok = true;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      ok = errno == 0;  // the end of the folder, or a failure to read on
      break;
    }
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{name, FolderEntry::kOther};
    struct stat st;
#ifdef __EMSCRIPTEN__
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    const int got = ::lstat((prefix + name).c_str(), &st);
#else
    // Relative to the open folder: a songs folder lists thousands of names.
    const int got = ::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
#endif
    if (got == 0) {
      entry.kind = KindOfStat(st);
      entry.size = static_cast<uint64_t>(st.st_size);
      entry.modified = ModifiedOf(st);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  if (!ok) entries.clear();
  return ok;
}

}  // namespace platform
