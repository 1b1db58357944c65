/*
 * Reads a whole regular file into memory, up to a cap, or says why it did not. The file is opened
 * first and then examined through its descriptor, so the checks and the reading concern the same
 * file even if the name is replaced meanwhile. Each failure after the open closes the descriptor
 * before returning.
 */
#include "platform/foundation/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::RegularFile {
namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("not a regular file");
}

}  // namespace

Read read(int folder, const QString& path, const QByteArray& name, qint64 cap) {
  auto fail = [](Problem problem, const QString& text) { return Read{std::nullopt, problem, text}; };
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting for a
  // pipe's writer.
  const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) return fail(Problem::Refused, QStringLiteral("%1 is a symbolic link; it is not followed").arg(path));
    if (err == ENOENT) return fail(Problem::Missing, QStringLiteral("no file at %1").arg(path));
    return fail(Problem::Unreadable, QStringLiteral("cannot open %1: %2").arg(path, systemError(err)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close() may overwrite errno.
    const int err = errno;
    ::close(fd);
    return fail(Problem::Unreadable, QStringLiteral("cannot look at %1: %2").arg(path, systemError(err)));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(Problem::Refused, QStringLiteral("%1 is %2, not a file; it is not read").arg(path, kindOf(st.st_mode)));
  }
  if (st.st_size > cap) {
    ::close(fd);
    return fail(Problem::Refused,
                QStringLiteral("%1 is too large (%2 bytes, at most %3 are read)").arg(path).arg(st.st_size).arg(cap));
  }
  QByteArray bytes;
  // A 100-byte file gets 101 bytes of room: the first read normally fills 100, and the next
  // returns 0 for the end. An empty file still has one byte to read into, and yields empty bytes,
  // not a missing value.
  bytes.resize(qsizetype(st.st_size) + 1);  // one more, to see a file that grew
  qsizetype used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > cap) break;
      // Growth stops at one byte past the cap, enough to prove the file too large: with a cap of
      // 150, a full 101 grows to 151, not 202.
      bytes.resize(std::min<qsizetype>(used * 2, cap + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + used, std::size_t(bytes.size() - used));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(Problem::Unreadable, QStringLiteral("cannot read %1: %2").arg(path, systemError(err)));
    }
    if (n == 0) break;
    used += n;
  }
  ::close(fd);
  if (used > cap) return fail(Problem::Refused, QStringLiteral("%1 is too large (more than %2 bytes)").arg(path).arg(cap));
  // Drops the spare room, so the size is what was really read, also when the file shrank.
  bytes.resize(used);
  return {bytes, Problem::None, {}};
}

}  // namespace quillet::RegularFile
