#include "platform/foundation/AtomicWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <ctime>
#include <optional>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FileName.h"
#include "platform/log/Logger.h"

namespace quillet::AtomicWrite {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool fail(QString* error, const QString& what, int err) {
  if (error) *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
  return false;
}

constexpr const char* kTemporaryTag = "tmp";
constexpr const char* kAsideTag = "old";

// What names the temporaries of the item called `fileName`. Only a prefix of the name is kept: a
// name that already uses the file system's 255 bytes must still get a temporary sibling.
QString temporaryStem(const QString& fileName) {
  constexpr int kKeptUnits = 64;  // at most 192 bytes of UTF-8
  QString stem = fileName.left(kKeptUnits);
  if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
  return stem;
}

// A hidden name beside `path`: ".<stem>.<tag>-<random>".
QString siblingName(const QString& path, const char* tag) {
  const QFileInfo info(path);
  const QString random = QString::number(QRandomGenerator::global()->generate64(), 36);
  return info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + temporaryStem(info.fileName()) +
         QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-') + random;
}

// The stem and tag of a name that siblingName made; nullopt for any other name.
std::optional<std::pair<QString, QString>> parseSiblingName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^\\.(.*)\\.(%1|%2)-[0-9a-z]+\\z").arg(kTemporaryTag, kAsideTag),
                                          QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch()) return std::nullopt;
  return std::make_pair(match.captured(1), match.captured(2));
}

bool syncFolder(FileSystem& fs, const QString& folder, QString* error) {
  const int fd = fs.open(native(folder).constData(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return fail(error, QStringLiteral("cannot open folder %1").arg(folder), errno);
  const int rc = fs.fsync(fd);
  const int err = errno;
  fs.close(fd);
  if (rc != 0) return fail(error, QStringLiteral("cannot sync folder %1").arg(folder), err);
  return true;
}

// Creates `path` exclusively and writes all of `data` to it; the file is still to be synced. Returns
// its descriptor, or -1 (the file closed) on failure.
int createAndWrite(FileSystem& fs, const QString& path, const QByteArray& data, QString* error) {
  const int fd = fs.open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    fail(error, QStringLiteral("cannot create %1").arg(path), errno);
    return -1;
  }
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = fs.write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      fs.close(fd);
      fail(error, QStringLiteral("cannot write %1").arg(path), err);
      return -1;
    }
    p += n;
    left -= n;
  }
  return fd;
}

// Syncs the data of the file written as `fd` and closes it, whatever happens.
bool syncAndClose(FileSystem& fs, int fd, const QString& path, QString* error) {
  if (fs.fdatasync(fd) != 0) {
    const int err = errno;
    fs.close(fd);
    return fail(error, QStringLiteral("cannot sync %1").arg(path), err);
  }
  if (fs.close(fd) != 0) return fail(error, QStringLiteral("cannot close %1").arg(path), errno);
  return true;
}

// Creates `path` exclusively and writes all of `data` to it, synced to disk.
bool writeNewFile(FileSystem& fs, const QString& path, const QByteArray& data, QString* error) {
  const int fd = createAndWrite(fs, path, data, error);
  return fd >= 0 && syncAndClose(fs, fd, path, error);
}

// Writes every member of a new package into `folder`, synced to disk. All of them are written before
// any is synced, and each one's write-out is started as soon as its bytes are in: the first sync then
// finds the others' data on its way and commits their blocks with its own, where syncing one file
// after the other costs the file system one commit each.
bool writeMembers(FileSystem& fs, const QString& folder, const std::map<QString, QByteArray>& files, QString* error) {
  constexpr std::size_t kBatch = 32;  // open files at a time: packages may hold many attachments
  std::vector<std::pair<int, QString>> open;
  auto syncOpen = [&] {
    bool ok = true;
    for (const auto& [fd, path] : open) {
      if (!ok) {
        fs.close(fd);
      } else {
        ok = syncAndClose(fs, fd, path, error);
      }
    }
    open.clear();
    return ok;
  };
  for (const auto& [name, bytes] : files) {
    const QString path = folder + QLatin1Char('/') + name;
    const int fd = createAndWrite(fs, path, bytes, error);
    if (fd < 0) {
      for (const auto& written : open) fs.close(written.first);
      return false;
    }
    fs.startWriteback(fd);
    open.emplace_back(fd, path);
    if (open.size() == kBatch && !syncOpen()) return false;
  }
  return syncOpen();
}

// Removes the folder open as `fd` (which this takes) and everything in it, without following links.
void removeContents(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::unlinkat(fd, name, 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) continue;
    const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    removeContents(inner);
    ::unlinkat(fd, name, AT_REMOVEDIR);
  }
  ::closedir(dir);
}

// What is left of an old or unfinished item. Works on the folder's descriptor, name by name, instead
// of stating every entry by its full path: this runs on every save that replaces a package.
void removeItem(const QString& path) {
  const QByteArray name = native(path);
  if (::unlink(name.constData()) == 0 || (errno != EISDIR && errno != EPERM)) return;
  const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  removeContents(fd);
  ::rmdir(name.constData());
}

// Puts the finished item `fresh` at `dest`, whatever kind of item (or none) is there now.
bool replaceItem(FileSystem& fs, const QString& fresh, const QString& dest, QString* error) {
  const QFileInfo destInfo(dest);
  const bool destExists = destInfo.exists() || destInfo.isSymLink();
  const bool sameKind = !destExists || (destInfo.isDir() && !destInfo.isSymLink()) == QFileInfo(fresh).isDir();
  if (sameKind && !(destExists && destInfo.isDir())) {
    // A file over a file (or over nothing): rename replaces it atomically.
    if (fs.rename(native(fresh).constData(), native(dest).constData()) != 0) {
      return fail(error, QStringLiteral("cannot rename into %1").arg(dest), errno);
    }
    return true;
  }
  // A folder is involved: swap the two in one step where the file system can.
  if (fs.renameExchange(native(fresh).constData(), native(dest).constData()) == 0) {
    removeItem(fresh);  // now the old content
    return true;
  }
  // Only a file system that cannot swap gets the two-step fallback: a crash between its steps
  // leaves the old item under its aside name, so it is not worth risking for any other error.
  const int exchangeError = errno;
  if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP) {
    return fail(error, QStringLiteral("cannot swap %1 into place").arg(dest), exchangeError);
  }
  // Move the old item aside, put the new one in place, then drop the old one.
  const QString aside = siblingName(dest, kAsideTag);
  if (fs.rename(native(dest).constData(), native(aside).constData()) != 0) {
    return fail(error, QStringLiteral("cannot move %1 aside").arg(dest), errno);
  }
  if (fs.rename(native(fresh).constData(), native(dest).constData()) != 0) {
    const int err = errno;
    if (fs.rename(native(aside).constData(), native(dest).constData()) != 0) {
      return fail(error, QStringLiteral("cannot rename into %1; its old content is kept at %2").arg(dest, aside), err);
    }
    return fail(error, QStringLiteral("cannot rename into %1").arg(dest), err);
  }
  removeItem(aside);
  return true;
}

bool sameContents(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// The member of the package at `path` that stands between it and `files`, when that is all: the
// package is a real folder holding exactly the members named in `files`, plain files all, and every
// member but at most one already holds its new bytes. Empty when the package must be replaced whole.
QString soleChangedMember(const QString& path, const std::map<QString, QByteArray>& files) {
  struct stat st;
  if (files.empty() || ::lstat(native(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  DIR* dir = ::opendir(native(path).constData());
  if (!dir) return {};
  std::size_t entries = 0;
  bool plain = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    ++entries;
    if (!files.count(QFile::decodeName(entry->d_name))) plain = false;
  }
  ::closedir(dir);
  if (!plain || entries != files.size()) return {};
  QString changed;
  for (const auto& [name, bytes] : files) {
    const QString member = path + QLatin1Char('/') + name;
    if (::lstat(native(member).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (qint64(st.st_size) == bytes.size() && sameContents(member, bytes)) continue;
    if (!changed.isEmpty()) return {};
    changed = name;
  }
  // Nothing changed: the text is written again all the same, so that the call still leaves it durable.
  return changed.isEmpty() ? files.begin()->first : changed;
}

// Replaces the one member of a package that changed, as writeFile replaces a file: the member is
// written beside the package, synced, renamed over the old member, and the package folder is synced.
// The result is the same package a whole replacement would give, and a crash at any step leaves the
// old member or the new one, never a mix; but it takes two syncs where a whole replacement takes
// three and the removal of the old folder. This is the save of a note whose attachments stay as they
// were, which is nearly every save. The temporary file stays outside the package so that a crash
// cannot leave it inside. The parent folder is not synced: the package's own entry there stays as it was.
bool replaceMember(FileSystem& fs, const QString& path, const QString& name, const QByteArray& bytes, QString* error) {
  const QString temp = siblingName(path, kTemporaryTag);
  const QString member = path + QLatin1Char('/') + name;
  if (!writeNewFile(fs, temp, bytes, error)) {
    removeItem(temp);
    return false;
  }
  if (fs.rename(native(temp).constData(), native(member).constData()) != 0) {
    const int err = errno;
    removeItem(temp);
    return fail(error, QStringLiteral("cannot rename into %1").arg(member), err);
  }
  return syncFolder(fs, path, error);
}

// Removes the temporaries in the folder open as `fd` (which this takes) that are older than `cutoff`
// or, whatever their age, named after `ownerStem`; with `below`, in every folder under it too.
int sweepFolder(int fd, const QString& path, const QString& ownerStem, std::time_t cutoff, bool below) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  struct Found {
    QString name;
    QString stem;
  };
  std::vector<Found> temporaries;
  QSet<QString> setAside;  // stems whose old item is aside: with the temporary, it is all there is
  std::vector<QByteArray> folders;
  while (const dirent* entry = ::readdir(dir)) {
    const char* raw = entry->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    const QString name = QFile::decodeName(raw);
    if (const auto sibling = parseSiblingName(name)) {
      if (sibling->second == QLatin1String(kAsideTag)) {
        setAside.insert(sibling->first);
      } else {
        temporaries.push_back({name, sibling->first});
      }
      continue;
    }
    if (!below) continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      isFolder = ::fstatat(::dirfd(dir), raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    if (isFolder) folders.emplace_back(raw);
  }
  int removed = 0;
  for (const Found& found : temporaries) {
    const QString full = path + QLatin1Char('/') + found.name;
    if (setAside.contains(found.stem)) {
      QLOG_INFO("{} is kept: an interrupted save left the old item aside beside it", full);
      continue;
    }
    if (ownerStem.isEmpty() || found.stem != ownerStem) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), QFile::encodeName(found.name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          st.st_mtime > cutoff) {
        continue;
      }
    }
    removeItem(full);
    QLOG_INFO("removed {}, left by an interrupted save", full);
    ++removed;
  }
  for (const QByteArray& folder : folders) {
    const int inner = ::openat(::dirfd(dir), folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) removed += sweepFolder(inner, path + QLatin1Char('/') + QFile::decodeName(folder), {}, cutoff, true);
  }
  ::closedir(dir);
  return removed;
}

int sweep(const QString& folder, const QString& ownerStem, bool below) {
  const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;  // no folder, no leftovers
  return sweepFolder(fd, folder, ownerStem, std::time(nullptr) - kStaleTemporarySeconds, below);
}

}  // namespace

bool writeFile(const QString& path, const QByteArray& data, QString* error) {
  FileSystem& fs = FileSystem::current();
  const QString folder = QFileInfo(path).absolutePath();
  const QString temp = siblingName(path, kTemporaryTag);
  if (!writeNewFile(fs, temp, data, error) || !replaceItem(fs, temp, path, error)) {
    removeItem(temp);
    return false;
  }
  return syncFolder(fs, folder, error);
}

bool writePackage(const QString& path, const std::map<QString, QByteArray>& files, QString* error) {
  FileSystem& fs = FileSystem::current();
  const QString folder = QFileInfo(path).absolutePath();
  const QString temp = siblingName(path, kTemporaryTag);
  for (const auto& [name, bytes] : files) {
    Q_UNUSED(bytes);
    if (!isPlainFileName(name)) {
      if (error) *error = QStringLiteral("refusing package member name \"%1\"").arg(name);
      return false;
    }
  }
  if (const QString member = soleChangedMember(path, files); !member.isEmpty()) {
    return replaceMember(fs, path, member, files.at(member), error);
  }
  if (fs.mkdir(native(temp).constData(), 0700) != 0) {
    return fail(error, QStringLiteral("cannot create %1").arg(temp), errno);
  }
  const bool ok = writeMembers(fs, temp, files, error) && syncFolder(fs, temp, error) && replaceItem(fs, temp, path, error);
  if (!ok) {
    removeItem(temp);
    return false;
  }
  return syncFolder(fs, folder, error);
}

int removeStaleTemporaries(const QString& root) { return sweep(root, {}, true); }

int removeTemporariesOf(const QString& path) {
  const QFileInfo info(path);
  return sweep(info.absolutePath(), temporaryStem(info.fileName()), false);
}

}  // namespace quillet::AtomicWrite
