/*
 * Reads a file's stamp with one stat call and compares its modification time with the wall clock.
 */
#include "platform/foundation/FileStamp.h"

#include <QFile>
#include <sys/stat.h>
#include <time.h>

namespace quillet {

FileStamp FileStamp::of(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size), quint64(st.st_ino)};
}

bool FileStamp::isSettled() const {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // 100 ms in nanoseconds: a file modified 40 ms ago is unsettled, one modified 250 ms ago is
  // settled.
  constexpr qint64 kSettleNs = 100'000'000;
  return mtimeNs < qint64(now.tv_sec) * 1000000000 + now.tv_nsec - kSettleNs;
}

}  // namespace quillet
