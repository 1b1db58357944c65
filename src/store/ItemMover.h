#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

// Copies and moves note files and folders (a note may be a single file or an RTFD package)
// for the one-time migrations. Every write goes through the FileSystem seam, and a copy is built
// under a temporary name beside its destination and renamed into place last, so the
// destination appears complete or not at all; an interrupted run leaves nothing that looks done.
class ItemMover {
 public:
  // Copies `from` with everything in it to `to`, which must not exist. Entries that cannot be
  // read are logged, left out and listed in `skipped`. False, with the reason in `error` and
  // nothing at `to`, when the copy cannot be made.
  static bool copyItem(const QString& from, const QString& to, QString* error, QStringList* skipped = nullptr);
  // Moves `from` to `to`, which must not exist: a rename, or across file systems a complete copy
  // followed by the removal of `from`. Nothing is removed unless all of it was copied.
  static bool moveItem(const QString& from, const QString& to, QString* error);

  static bool exists(const QString& path);
};

}  // namespace quillet
