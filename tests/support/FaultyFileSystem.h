#pragma once

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>

#include "platform/foundation/FileSystem.h"

namespace quillet::test {

// Fails (or, in crash mode, stops everything at) the system call numbered `failAt`, and names the
// step it failed. Writes are short on purpose, so that a failing write always comes after part of
// the data went out.
class FaultyFileSystem : public FileSystem {
 public:
  struct Crash {};
  int failAt = 0;
  bool crash = false;
  int failErrno = EIO;
  int exchangeErrno = 0;  // non-zero: the file system cannot swap two paths
  int calls = 0;
  bool exchanged = false;
  bool failedFolderClose = false;
  std::string failedStep;  // what the failed call was doing, e.g. "sync folder"
  std::set<int> folderFds;

  int open(const char* path, int flags, mode_t mode) override {
    const bool folder = (flags & O_DIRECTORY) != 0;
    if (!step(folder ? "open folder" : (flags & O_CREAT) ? "create temporary file" : "open file")) return -1;
    const int fd = FileSystem::open(path, flags, mode);
    if (fd >= 0 && folder) folderFds.insert(fd);
    return fd;
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    const size_t part = std::max<size_t>(1, size / 2);
    if (!step("write temporary file")) {
      FileSystem::write(fd, data, part);  // half-way through, then the disk is full
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::write(fd, data, part);
  }
  int fdatasync(int fd) override { return step("sync file") ? FileSystem::fdatasync(fd) : -1; }
  int fsync(int fd) override { return step(folderFds.count(fd) ? "sync folder" : "sync file") ? FileSystem::fsync(fd) : -1; }
  int close(int fd) override {
    const bool folder = folderFds.erase(fd) > 0;
    if (!step(folder ? "close folder" : "close file")) {
      // Closing a folder opened only to sync it loses nothing, so the write may still succeed.
      failedFolderClose = folder;
      FileSystem::close(fd);
      errno = EIO;
      return -1;
    }
    return FileSystem::close(fd);
  }
  int rename(const char* from, const char* to) override { return step("rename") ? FileSystem::rename(from, to) : -1; }
  int renameExchange(const char* a, const char* b) override {
    if (exchangeErrno) {
      errno = exchangeErrno;
      return -1;
    }
    if (!step("rename")) return -1;
    const int rc = FileSystem::renameExchange(a, b);
    exchanged = exchanged || rc == 0;
    return rc;
  }
  int mkdir(const char* path, mode_t mode) override {
    return step("create temporary folder") ? FileSystem::mkdir(path, mode) : -1;
  }

  // True once a run got past every step: nothing was left to fail.
  bool ranOut() const { return calls < failAt; }

 private:
  bool step(const char* what) {
    if (++calls != failAt) return true;
    failedStep = what;
    if (crash) throw Crash{};
    errno = failErrno;
    return false;
  }
};

}  // namespace quillet::test
