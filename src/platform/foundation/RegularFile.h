#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <optional>

namespace quillet::RegularFile {

// Why a file gave no bytes.
enum class Problem {
  None,
  Missing,     // nothing there
  Unreadable,  // there, but the system refuses to open or read it (permissions, I/O)
  Refused,     // a link, pipe, device, folder or socket, or larger than the cap: never read
};

struct Read {
  std::optional<QByteArray> bytes;
  Problem problem = Problem::None;
  QString description;  // what went wrong, naming the path, for the log
};

// The bytes of the regular file `name` in the folder open as `folder` (AT_FDCWD for a path). Anything
// else is refused before a byte is read: a link (which may lead anywhere), a pipe (which would block),
// a device (which may never end). The file's own size is checked against `cap`, and so is what reading
// gives, for a file that grows meanwhile. `path` names the file in descriptions.
Read read(int folder, const QString& path, const QByteArray& name, qint64 cap);
inline Read read(const QString& path, qint64 cap) { return read(AT_FDCWD, path, QFile::encodeName(path), cap); }

}  // namespace quillet::RegularFile
