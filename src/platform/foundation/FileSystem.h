#pragma once

#include <QString>
#include <sys/types.h>

namespace quillet {

// The few system calls behind our durable writes, so that tests can fail one of them half-way
// (a short write, a failed sync, a failed rename) and check that nothing torn is left behind.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fdatasync(int fd);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  // Swaps two existing paths atomically; fails with EINVAL/ENOSYS where the file system cannot.
  virtual int renameExchange(const char* a, const char* b);
  virtual int mkdir(const char* path, mode_t mode);
  // Starts writing `fd`'s data out without waiting for it: only a hint, which durability never rests on.
  virtual void startWriteback(int fd);

  // The instance in use; the real system calls unless a test installed another.
  static FileSystem& current();
  static void setCurrentForTesting(FileSystem* fs);  // nullptr restores the real one
};

// Test helper: installs `fs` for its lifetime.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs) { FileSystem::setCurrentForTesting(&fs); }
  ~ScopedFileSystem() { FileSystem::setCurrentForTesting(nullptr); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
};

}  // namespace quillet
