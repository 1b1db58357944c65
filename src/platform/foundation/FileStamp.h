#pragma once

#include <QString>
#include <QtGlobal>

namespace quillet {

// What tells a file's contents changed without reading them: its modification time (to the
// nanosecond), size and inode (a replace by rename gives a new one). Equal stamps of a path mean
// what was read from it still holds.
struct FileStamp {
  qint64 mtimeNs = -1;
  qint64 size = -1;
  quint64 inode = 0;

  // The stamp of what is at `path` now (following a symbolic link); `exists()` false when nothing is.
  static FileStamp of(const QString& path);
  bool exists() const { return mtimeNs >= 0; }
  // File times tick coarsely: a file changed just before it was read may change again within the
  // same tick unseen. A stamp settled when it was taken may be trusted; another may not.
  bool isSettled() const;
  bool operator==(const FileStamp&) const = default;
};

}  // namespace quillet
