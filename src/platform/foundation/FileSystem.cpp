/*
 * Forwards the virtual calls to the kernel, leaving results and errno for the caller to interpret,
 * and picks the instance that callers of current() get.
 */
#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace quillet {
namespace {
// Not owned: an installed object must outlive its time here.
FileSystem* g_override = nullptr;
}

// O_CLOEXEC is added whatever the caller passes, so a program started by exec does not inherit the
// descriptor.
int FileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }

ssize_t FileSystem::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileSystem::fdatasync(int fd) { return ::fdatasync(fd); }

int FileSystem::fsync(int fd) { return ::fsync(fd); }

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }

int FileSystem::renameExchange(const char* a, const char* b) {
#ifdef SYS_renameat2
  return int(::syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE));
#else
  errno = ENOSYS;
  return -1;
#endif
}

int FileSystem::mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }

// Offset 0 with length 0 covers the file through to its end. The result is dropped because nothing
// depends on it.
void FileSystem::startWriteback(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

FileSystem& FileSystem::current() {
  static FileSystem real;
  return g_override ? *g_override : real;
}

void FileSystem::setCurrentForTesting(FileSystem* fs) { g_override = fs; }

}  // namespace quillet
