#include "store/RTFFileManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFD.h"
#include "store/AppNameProvider.h"
#include "store/URLProvider.h"
#include "store/URLtoPathConverter.h"

namespace quillet {
namespace {

constexpr const char* kExtension = ".rtfd";

// These failures go to standard output, next to the older edition's messages.
void printLine(const QString& text) {
  std::fputs(text.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Callers append names as plain text, so the result must end in a slash.
QString folderPath(const QUrl& directoryURL) {
  QString path = directoryURL.toLocalFile();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

// `folder` + `relative` + ".rtfd", joined as text; "//" adds no level. No value when the
// relative name is empty, holds NUL or has a "." or ".." segment: the file system would resolve
// such a name onto another note's file ("a/../b" is "b", "x/./y" is "x/y"), or fail on a missing
// folder. Resolving them here instead would hand a stored "a/../b" note the text of "b", and let
// deleting the one remove the other.
// Whether the folders from `base` (the notes folder itself) down to the one holding `path` are real
// folders: a link among them would have the note read and written wherever it leads. Folders that
// are not there yet are no links; the note's own place is the reader's and writer's to judge.
bool reachedWithoutLinks(const QString& base, const QString& path) {
  QString at = base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
  const QStringList below = path.mid(base.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = -1; i < below.size() - 1; ++i) {
    if (i >= 0) at += QLatin1Char('/') + below.at(i);
    struct stat st {};
    if (::lstat(QFile::encodeName(at).constData(), &st) != 0) return true;
    if (S_ISLNK(st.st_mode)) {
      QLOG_ERROR("{} is a symbolic link; notes are not read or written through it", at);
      return false;
    }
  }
  return true;
}

// `folder` lies in the notes folder `base`.
std::optional<QUrl> locationIn(const QString& base, const QString& folder, const QString& relative) {
  if (relative.isEmpty()) {
    QLOG_ERROR("a note needs a non-empty name");
    return std::nullopt;
  }
  if (relative.contains(QChar(0))) {
    QLOG_ERROR("a note name holds NUL; it gets no file");
    return std::nullopt;
  }
  QStringList components = (relative + QLatin1String(kExtension)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (QString& component : components) {
    if (component == QLatin1String("..") || component == QLatin1String(".")) {
      QLOG_ERROR("the note name {} has a \".\" or \"..\" segment; it gets no file", relative);
      return std::nullopt;
    }
    component = RTFFileManager::fittingComponent(component);
  }
  const QString path = folder + components.join(QLatin1Char('/'));
  if (!reachedWithoutLinks(base, path)) return std::nullopt;
  return QUrl::fromLocalFile(path);
}

// The flat layout's relative name: no slash, so the file lies in the application folder.
QString flatName(const QString& docID) { return QString(docID).replace(QLatin1Char('/'), QLatin1Char(' ')); }

}  // namespace

// A note package holds its text and attachments only.
bool RTFFileManager::holdsOtherNotes(const QString& path) {
  // Hidden and system entries are listed too, so a hidden note counts. A path that is missing or
  // is a plain file lists nothing and gives false.
  const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() || entry.fileName().endsWith(QLatin1String(kExtension))) return true;
  }
  return false;
}

RTFFileManager::RTFFileManager(RTFWriter writer) : writer_(std::move(writer)) {}

RTFFileManager& RTFFileManager::shared() {
  // A writer reports failure by returning no value; this one always returns a value.
  return Shared<RTFFileManager>::get(
      [] { return new RTFFileManager([](const AttributedString& text) { return std::optional<QByteArray>(RTFD::singleFileRTF(text)); }); });
}

// Keeps a path segment within the byte limit. A name that fits is returned unchanged; a longer one
// becomes a prefix, "~", 16 hex digits and its extension, and the same input always gives the same
// name, so the note is found again later.
QString RTFFileManager::fittingComponent(const QString& component) {
  const QByteArray utf8 = component.toUtf8();
  if (utf8.size() <= kMaxComponentBytes) return component;
  // The hash covers the whole name, so long names that share a prefix still get different files.
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(16));
  const QString extension = component.endsWith(QLatin1String(kExtension)) ? QLatin1String(kExtension) : QString();
  const QString stem = component.left(component.size() - extension.size());
  // With the extension, 1 + 16 + 5 = 22 bytes are set aside and the prefix gets the rest.
  const qsizetype budget = kMaxComponentBytes - 1 - hash.size() - extension.size();
  QString prefix;
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < stem.size();) {
    // Whole code points only, so no surrogate pair is split.
    const qsizetype width = stem.at(i).isHighSurrogate() && i + 1 < stem.size() ? 2 : 1;
    const QString unit = stem.mid(i, width);
    const qsizetype unitBytes = unit.toUtf8().size();
    // The limit is in UTF-8 bytes, not characters: "é" is one unit of the string but takes two
    // bytes of the budget.
    if (bytes + unitBytes > budget) break;
    prefix += unit;
    bytes += unitBytes;
    i += width;
  }
  return prefix + QLatin1Char('~') + hash + extension;
}

// The folder is named after the application's display name, not its bundle id, so a changed
// display name leads to a different folder.
QString RTFFileManager::appFolderPath(const QString& bundleID, const QUrl& notesFolder) {
  return folderPath(notesFolder) + fittingComponent(AppNameProvider::displayNameForBundleID(bundleID)) +
         QLatin1Char('/');
}

// Ids that are URLs go flat, since their slashes would otherwise turn into folders: "a/b" in the
// flat layout is the single file "a b.rtfd" in the application folder.
std::optional<QUrl> RTFFileManager::fileURLFor(const QString& bundleID, const QString& docID) const {
  return URLtoPathConverter::isURLWithDocID(docID) ? flatFileURLFor(bundleID, docID)
                                                   : hierarchalFileURLFor(bundleID, docID);
}

std::optional<QUrl> RTFFileManager::flatFileURLFor(const QString& bundleID, const QString& docID) const {
  return locationIn(folderPath(URLProvider::quilletStorageURL()), appFolderPath(bundleID), flatName(docID));
}

std::optional<QUrl> RTFFileManager::hierarchalFileURLFor(const QString& bundleID, const QString& docID) const {
  const QString d = URLtoPathConverter::isFinderBundleID(bundleID) ? URLtoPathConverter::posixPathFromHfsPath(docID)
                                                                   : docID;
  return locationIn(folderPath(URLProvider::quilletStorageURL()), appFolderPath(bundleID),
                    URLtoPathConverter::hierarchalStringFor(bundleID, d));
}

void RTFFileManager::createAppContainerFolderFor(const QString& bundleID) const {
  const QString folder = appFolderPath(bundleID);
  if (QFileInfo::exists(folder)) return;
  if (!PrivateFolder::make(folder)) QLOG_ERROR("cannot create the folder {}: {}", folder, QString::fromLocal8Bit(std::strerror(errno)));
}

bool RTFFileManager::createFileFor(const QString& bundleID, const QString& docID, const AttributedString& content) const {
  createAppContainerFolderFor(bundleID);
  const auto location = fileURLFor(bundleID, docID);
  if (!location) return false;
  const QString path = location->toLocalFile();
  if (QFileInfo(path).isDir() && holdsOtherNotes(path)) {
    QLOG_ERROR("{} holds other notes; not writing over it", path);
    return false;
  }
  // Only the folders above the note: a folder at the note's own place would look like an
  // existing note if the write below failed.
  if (PrivateFolder::make(QFileInfo(path).absolutePath())) {
    QLOG_INFO("created file at {}", location->toString());
  } else {
    QLOG_ERROR("cannot create the folders of {}: {}", path, QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (!writer_) {
    QLOG_ERROR("no rich-text writer; cannot write {}", path);
    return false;
  }
  const auto rtf = writer_(content);
  if (!rtf) {
    QLOG_ERROR("cannot make an RTF document for {}", path);
    return false;
  }
  QString error;
  if (!AtomicWrite::writeFile(path, *rtf, &error)) {
    QLOG_ERROR("cannot write {}: {}", path, error);
    return false;
  }
  QLOG_INFO("wrote RTFD wrapper at {}", location->toString());
  return true;
}

// False means that nothing was removed at the note's path, whether it was missing, refused or
// failed; the printed line tells which.
bool RTFFileManager::removeFileForNote(const QString& bundleID, const QString& docID) const {
  const auto location = fileURLFor(bundleID, docID);
  if (!location) {
    printLine(QStringLiteral("The note of %1 in %2 has no file to remove.").arg(docID, bundleID));
    return false;
  }
  const QString path = location->toLocalFile();
  // What interrupted saves left of the note would hold its old text and keep its folder in place.
  AtomicWrite::removeTemporariesOf(path);
  const QFileInfo info(path);
  // exists() follows links and is false for a link whose target is gone, so isSymLink() is needed
  // to let such a link be removed.
  if (!info.exists() && !info.isSymLink()) {
    printLine(QStringLiteral("“%1” couldn’t be removed because it doesn’t exist.").arg(path));
    return false;
  }
  bool removed = false;
  // A link to a folder takes the other branch, which removes the link itself and leaves the
  // target's content alone.
  if (info.isDir() && !info.isSymLink()) {
    if (holdsOtherNotes(path)) {
      printLine(QStringLiteral("“%1” couldn’t be removed because it holds other notes.").arg(path));
      return false;
    }
    removed = QDir(path).removeRecursively();
  } else {
    removed = QFile::remove(path);
  }
  if (!removed) printLine(QStringLiteral("“%1” couldn’t be removed: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  return removed;
}

// Call this after the note's file is gone, or the first rmdir fails and nothing is removed. The
// application folder itself is left to ifEmptyRemoveDirectoryFor().
void RTFFileManager::removeEmptyFoldersAbove(const QString& bundleID, const QString& docID) const {
  const auto location = fileURLFor(bundleID, docID);
  if (!location) return;
  const QString appFolder = appFolderPath(bundleID);
  // For "a/b/c.rtfd" this starts at "a/b/", goes on to "a/" and stops at the application folder,
  // where the sizes are equal. A flat note starts at that folder, so the loop doesn't run.
  QString folder = QFileInfo(QDir::cleanPath(location->toLocalFile())).absolutePath() + QLatin1Char('/');
  // rmdir only ever removes an empty folder, so nothing with content can go.
  while (folder.startsWith(appFolder) && folder.size() > appFolder.size()) {
    if (::rmdir(QFile::encodeName(folder).constData()) != 0) return;
    // The trailing slash is cut first; with it, absolutePath() would return the same folder again
    // instead of its parent.
    folder = QFileInfo(folder.chopped(1)).absolutePath() + QLatin1Char('/');
  }
}

bool RTFFileManager::canRemove(const QUrl& folder) const {
  const QString path = folder.toLocalFile();
  DIR* dir = ::opendir(QFile::encodeName(path).constData());
  // A folder that can't be listed counts as not removable, so an error is never taken for an empty
  // folder.
  if (!dir) {
    QLOG_ERROR("cannot list {}: {}", path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  bool removable = true;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    // Hidden files (folder-view settings and the like) may go with the folder; hidden folders
    // and hidden note files may hold notes, so they keep it.
    if (!name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(kExtension)) ||
        QFileInfo(path + QLatin1Char('/') + name).isDir()) {
      removable = false;
      break;
    }
  }
  ::closedir(dir);
  return removable;
}

// Returns true only when the folder itself is gone. If a hidden file can't be removed, the folder
// stays, though hidden files before it may already be deleted.
bool RTFFileManager::ifEmptyRemoveDirectoryFor(const QString& bundleID) const {
  const QString folder = appFolderPath(bundleID);
  if (!canRemove(QUrl::fromLocalFile(folder))) return false;
  // After canRemove() only hidden plain files are expected here, and they must go because rmdir
  // refuses a folder with anything in it.
  const QStringList hidden = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : hidden) {
    if (!QFile::remove(folder + name)) {
      QLOG_ERROR("cannot remove {}{}", folder, name);
      return false;
    }
  }
  // Something added since the check makes rmdir fail, so a new note is not lost with the folder.
  if (!QDir().rmdir(folder)) {
    QLOG_ERROR("cannot remove the folder {}: {}", folder, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

void RTFFileManager::removeStaleTemporaries() {
  for (const QUrl& folder : {URLProvider::quilletStorageURL(), URLProvider::noteStorageURL()}) {
    const int removed = AtomicWrite::removeStaleTemporaries(folder.toLocalFile());
    if (removed > 0) QLOG_INFO("removed {} leftovers of interrupted saves under {}", removed, folder.toLocalFile());
  }
}

std::optional<QUrl> RTFFileManager::oldFileURLForBundleID(const QString& bundleID, const QString& docID) const {
  const auto location = locationIn(folderPath(URLProvider::oldQuilletStorageURL()),
                                   appFolderPath(bundleID, URLProvider::oldQuilletStorageURL()), flatName(docID));
  printLine(QStringLiteral("fileURL = ") + (location ? location->toString() : QStringLiteral("(none)")));
  return location;
}

std::optional<QUrl> RTFFileManager::rtfFileURLForNoteWithNamed(const QString& name) const {
  if (name.contains(QLatin1Char('/'))) return std::nullopt;
  return locationIn(folderPath(URLProvider::noteStorageURL()), folderPath(URLProvider::noteStorageURL()), name);
}

std::optional<QUrl> RTFFileManager::oldRTFFileURLForNoteWithNamed(const QString& name) const {
  if (name.contains(QLatin1Char('/'))) return std::nullopt;
  return locationIn(folderPath(URLProvider::oldNoteStorageURL()), folderPath(URLProvider::oldNoteStorageURL()), name);
}

}  // namespace quillet
