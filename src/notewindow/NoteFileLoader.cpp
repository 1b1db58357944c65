/*
 * Turns a note's path into a stamp of its state on disk, or into a loaded text with flags that
 * tell the editor whether it may write back. Nothing is remembered between calls, so the caller
 * has to hold an earlier stamp and compare it with a new one. A failed load is reported in the
 * result, as missing or as read-only but not as both.
 */
#include "notewindow/NoteFileLoader.h"

#include <sys/stat.h>

#include "platform/log/Logger.h"
#include "platform/text/RTFD.h"

namespace quillet {

NoteFileLoader::Stamp NoteFileLoader::stampOf(const QString& path) {
  Stamp stamp;
  struct stat outer {};
  // Any failing stat, not just an absent file, gives the default stamp, and two such stamps
  // compare equal.
  if (::stat(path.toLocal8Bit().constData(), &outer) != 0) return stamp;
  stamp.exists = true;
  stamp.inode = qint64(outer.st_ino);
  stamp.size = qint64(outer.st_size);
  stamp.mtimeNs = qint64(outer.st_mtim.tv_sec) * 1000000000 + outer.st_mtim.tv_nsec;
  if (S_ISDIR(outer.st_mode)) {
    // A program that rewrites the text inside the package leaves the folder as it was.
    struct stat inner {};
    if (::stat((path + QStringLiteral("/TXT.rtf")).toLocal8Bit().constData(), &inner) == 0) {
      // `inode` stays the folder's, so the stamp covers the package as well as the text in it.
      stamp.textInode = qint64(inner.st_ino);
      stamp.size = qint64(inner.st_size);
      stamp.mtimeNs = qint64(inner.st_mtim.tv_sec) * 1000000000 + inner.st_mtim.tv_nsec;
    }
  }
  return stamp;
}

NoteFileLoader::Loaded NoteFileLoader::load(const std::optional<QString>& path) {
  Loaded loaded;
  RTFD::ReadError error = RTFD::ReadError::None;
  QString why;
  QString damage;
  std::optional<AttributedString> text;
  if (path) text = RTFD::read(*path, &error, &why, &damage);
  if (text) {
    loaded.text = *text;
    if (!damage.isEmpty()) {
      QLOG_ERROR("{} is damaged ({}); it is shown read-only so that saving cannot lose what was not read", *path,
                 damage);
      loaded.readOnly = true;
      loaded.reason = QString::fromUtf8(StatusTexts::Damaged);
      loaded.detail = *path + QStringLiteral(": ") + damage;
    }
  } else if (path && error == RTFD::ReadError::Missing) {
    // readOnly stays false, unlike after other failed reads: there is nothing on disk that a save
    // could replace.
    loaded.missing = true;
  } else {
    QLOG_INFO("Didn't read {}", path.value_or(QStringLiteral("(no file for this note)")));
    if (path) QLOG_ERROR("{}; the note is shown read-only and will not be overwritten", why);
    loaded.readOnly = true;
    loaded.reason = QString::fromUtf8(path ? StatusTexts::Unreadable : StatusTexts::NoFile);
    loaded.detail = path ? why : QString();
  }
  return loaded;
}

}  // namespace quillet
