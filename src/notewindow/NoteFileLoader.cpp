#include "notewindow/NoteFileLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Adds the bytes of the regular file at `path` to `hash`; false for anything else (a link, which
// is never followed, a pipe, which would block, a device) or when it cannot be read whole.
bool addFileBytes(const QString& path, QCryptographicHash& hash) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buffer[64 * 1024];
  while (whole) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    hash.addData(QByteArrayView(buffer, n));
  }
  ::close(fd);
  return whole;
}

// The digest of one member's bytes, or of a mark that differs from every content when it cannot be
// read; taken from `previous` when the member is as it was then.
QByteArray memberDigest(const QString& path, const struct stat& st, const NoteFileLoader::Version* previous,
                        const QString& name, NoteFileLoader::Version& into) {
  NoteFileLoader::Version::Member member{qint64(st.st_ino), qint64(st.st_size),
                                         qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, {}};
  if (previous) {
    const auto known = previous->members.constFind(name);
    if (known != previous->members.cend() && known->inode == member.inode && known->size == member.size &&
        known->mtimeNs == member.mtimeNs) {
      member.digest = known->digest;
    }
  }
  if (member.digest.isEmpty()) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!addFileBytes(path, hash)) hash.addData(QByteArrayView("\0unreadable", 11));
    member.digest = hash.result();
  }
  into.members.insert(name, member);
  return member.digest;
}

// The digest of the note file's bytes: a plain file's, or every member's of a package, each under
// its name. Empty when nothing is at the path.
void digestInto(const QString& path, const NoteFileLoader::Version* previous, NoteFileLoader::Version& into) {
  into.members.clear();
  into.digest.clear();
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!S_ISDIR(st.st_mode)) {
    hash.addData(memberDigest(path, st, previous, QString(), into));
    into.digest = hash.result();
    return;
  }
  const QStringList members =
      QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& member : members) {
    const QByteArray name = member.toUtf8();
    hash.addData(QByteArrayView(name.constData(), name.size() + 1));  // with its NUL, so names and bytes stay apart
    const QString memberPath = path + QLatin1Char('/') + member;
    struct stat memberStat {};
    if (::lstat(QFile::encodeName(memberPath).constData(), &memberStat) != 0) memberStat = {};
    hash.addData(memberDigest(memberPath, memberStat, previous, member, into));
  }
  into.digest = hash.result();
}

}  // namespace

NoteFileLoader::Version NoteFileLoader::versionOf(const QString& path, const Version* previous) {
  Version version;
  version.stamp = stampOf(path);
  digestInto(path, previous, version);
  return version;
}

bool NoteFileLoader::changedSince(const QString& path, Version& version) {
  const Stamp now = stampOf(path);
  if (now == version.stamp) return false;
  Version current;
  current.stamp = now;
  digestInto(path, &version, current);
  if (now.exists != version.stamp.exists || current.digest != version.digest) return true;
  version = std::move(current);
  return false;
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
