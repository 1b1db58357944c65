#include "store/ItemMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileSystem.h"
#include "platform/log/Logger.h"

namespace quillet {
namespace {

// Reads errno, so it must be called directly after the failing call, before anything else can
// change it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// isDir() follows links, so a link to a folder is singled out and removed as a link; otherwise the
// contents of the folder it points at would be deleted.
bool removeItem(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

// Copies one entry into a folder being built. With `skipUnreadable` an entry that cannot be read
// is left out (and listed); otherwise it fails the copy. Writing failures always fail it.
bool copyEntry(const QFileInfo& source, const QString& target, bool skipUnreadable, QStringList* skipped,
               QString* error) {
  const QString from = source.absoluteFilePath();
  const auto unreadable = [&](const QString& why) {
    if (!skipUnreadable) {
      *error = QStringLiteral("cannot read %1: %2").arg(from, why);
      return false;
    }
    QLOG_ERROR("cannot read {} ({}); it is not copied", from, why);
    if (skipped) skipped->push_back(from);
    return true;
  };
  if (source.isSymLink()) {
    // The link itself, never what it points at: a note folder may point anywhere.
    if (QFile::link(source.symLinkTarget(), target)) return true;
    *error = QStringLiteral("cannot make the link %1").arg(target);
    return false;
  }
  if (source.isDir()) {
    if (FileSystem::current().mkdir(encoded(target).constData(), 0700) != 0) {
      *error = QStringLiteral("cannot create %1: %2").arg(target, systemError());
      return false;
    }
    QDir dir(from);
    if (!dir.isReadable()) return unreadable(QStringLiteral("the folder cannot be listed"));
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
      if (!copyEntry(entry, target + QLatin1Char('/') + entry.fileName(), skipUnreadable, skipped, error)) return false;
    return true;
  }
  if (!source.isFile()) return unreadable(QStringLiteral("not a file or folder"));
  QFile file(from);
  if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return unreadable(file.errorString());
  QString why;
  if (!AtomicWrite::writeFile(target, bytes, &why)) {
    *error = QStringLiteral("cannot write %1: %2").arg(target, why);
    return false;
  }
  return true;
}

bool copyInto(const QString& from, const QString& to, bool skipUnreadable, QStringList* skipped, QString* error) {
  QString why;
  // Lets the code below write a reason without testing for null.
  QString* reason = error ? error : &why;
  if (ItemMover::exists(to)) {
    *reason = QStringLiteral("%1 already exists").arg(to);
    return false;
  }
  const QFileInfo source(from);
  if (!source.exists() && !source.isSymLink()) {
    *reason = QStringLiteral("%1 does not exist").arg(from);
    return false;
  }
  // A copy left half-made by an interrupted earlier run is ours to replace.
  const QString partial = to + QStringLiteral(".partial");
  if (ItemMover::exists(partial)) {
    if (!removeItem(partial)) {
      *reason = QStringLiteral("cannot remove the unfinished copy %1").arg(partial);
      return false;
    }
  }
  const auto discard = [&] {
    removeItem(partial);
    return false;
  };
  if (!copyEntry(source, partial, skipUnreadable, skipped, reason)) return discard();
  // Checked again because the target may have appeared during the copying, and rename() would
  // silently replace an existing file.
  if (ItemMover::exists(to)) {
    *reason = QStringLiteral("%1 already exists").arg(to);
    return discard();
  }
  if (FileSystem::current().rename(encoded(partial).constData(), encoded(to).constData()) != 0) {
    *reason = QStringLiteral("cannot rename %1 to %2: %3").arg(partial, to, systemError());
    return discard();
  }
  return true;
}

}  // namespace

bool ItemMover::exists(const QString& path) {
  const QFileInfo info(path);
  // exists() is false for a link whose target is gone, yet such a link still occupies the name.
  return info.exists() || info.isSymLink();
}

bool ItemMover::copyItem(const QString& from, const QString& to, QString* error, QStringList* skipped) {
  // True here can mean an incomplete copy: entries that could not be read are logged and listed in
  // `skipped`.
  return copyInto(from, to, true, skipped, error);
}

bool ItemMover::moveItem(const QString& from, const QString& to, QString* error) {
  QString why;
  QString* reason = error ? error : &why;
  if (exists(to)) {
    *reason = QStringLiteral("%1 already exists").arg(to);
    return false;
  }
  if (!exists(from)) {
    *reason = QStringLiteral("%1 does not exist").arg(from);
    return false;
  }
  if (FileSystem::current().rename(encoded(from).constData(), encoded(to).constData()) == 0) return true;
  // EXDEV means the paths are on different file systems, the one case where copying can help.
  if (errno != EXDEV) {
    *reason = QStringLiteral("cannot move %1 to %2: %3").arg(from, to, systemError());
    return false;
  }
  // Unreadable entries must fail this copy, because the source is removed next and whatever was
  // skipped would be lost.
  if (!copyInto(from, to, false, nullptr, reason)) return false;
  // A source that stays behind is only logged, since the target is complete by now and the move
  // counts as done.
  if (!removeItem(from)) QLOG_ERROR("{} was copied to {} but could not be removed", from, to);
  return true;
}

}  // namespace quillet
