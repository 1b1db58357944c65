/*
 * Brings the older note folder into the storage folder in one copy, reporting each outcome on
 * standard output. The presence of the destination folder is what marks the work as done:
 * ItemMover puts it in place only once the copy is complete, so a failed run is tried again at the
 * next call. The stored flag plays no part in that decision.
 */
#include "store/NoteFileMover.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "store/ItemMover.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

// The older edition reported this copy on standard output; its messages stay there.
void printLine(const QString& text) {
  std::fputs(text.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Drops one trailing slash, so "/a/Quillets/" becomes "/a/Quillets" and its last part can be read
// as a name; "/" alone stays whole.
QString withoutSlash(const QString& path) {
  return path.endsWith(QLatin1Char('/')) && path.size() > 1 ? path.chopped(1) : path;
}

}  // namespace

NoteFileMover& NoteFileMover::shared() { return Shared<NoteFileMover>::get([] { return new NoteFileMover; }); }

bool NoteFileMover::moveNoteFiles() const {
  const QString source = withoutSlash(URLProvider::oldQuilletStorageURL().toLocalFile());
  const QString destination = withoutSlash(URLProvider::quilletStorageURL().toLocalFile());
  // Checked before the source is looked at: an existing destination is never merged with or
  // overwritten.
  if (ItemMover::exists(destination)) {
    printLine(QStringLiteral("Quillets exists."));
    return true;
  }
  const QFileInfo older(source);
  if (!older.isDir()) {
    printLine(older.exists() ? QStringLiteral("“%1” is not a folder; no note files are copied.").arg(source)
                             : QStringLiteral("The folder “%1” doesn’t exist; no note files are copied.").arg(source));
    return true;
  }
  // The copy is built beside its destination, so the folder holding it has to exist first.
  const QString storage = URLProvider::appStorageURL().toLocalFile();
  if (!PrivateFolder::make(storage)) {
    printLine(QStringLiteral("The storage folder “%1” couldn’t be created.").arg(storage));
    return false;
  }
  QString error;
  QStringList skipped;
  if (!ItemMover::copyItem(source, destination, &error, &skipped)) {
    printLine(error);
    return false;
  }
  // Skipped items don't make the copy fail; the destination now exists, so later calls return
  // early and don't try them again.
  if (!skipped.isEmpty())
    printLine(QStringLiteral("%1 unreadable item(s) of “%2” were not copied.").arg(skipped.size()).arg(source));
  return true;
}

bool NoteFileMover::hasMovedNotes() const {
  return UserDefaults::standard().boolForKey(QLatin1String(DefaultsKeys::MovedNoteFiles));
}

}  // namespace quillet
