/*
 * Creates folders with mode 0700 and strips group and other access from existing trees. make()
 * works down the path one prefix at a time. tighten() looks at the top folder's mode first, then
 * has nftw call tightenEntry on each entry, which counts its changes in a file-level variable.
 */
#include "platform/foundation/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>

#include "platform/log/Logger.h"

namespace quillet::PrivateFolder {
namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

// nftw hands its callback no user data, so the count lives here; tighten() must not run on two
// threads at once.
int changed = 0;

int tightenEntry(const char* path, const struct stat* st, int type, struct FTW*) {
  // chmod follows links, so a link is skipped to leave its target's mode alone.
  if (type == FTW_SL || type == FTW_SLN || (st->st_mode & kOthers) == 0) return 0;
  // The owner's bits stay: 0755 becomes 0700, 0640 becomes 0600.
  if (::chmod(path, st->st_mode & 07777 & ~kOthers) == 0) {
    ++changed;
  } else {
    QLOG_ERROR("cannot make {} private: {}", QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
  }
  // Zero keeps the walk going, even after a failed chmod.
  return 0;
}

}  // namespace

bool make(const QString& path) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  const QByteArray native = QFile::encodeName(clean);
  // "/a/b" is made as "/a", then "/a/b"; starting at 1 skips the root slash.
  for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
    const QByteArray prefix = slash < 0 ? native : native.left(slash);
    if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST) {
      QLOG_ERROR("cannot create the folder {}: {}", QFile::decodeName(prefix), QString::fromLocal8Bit(std::strerror(errno)));
      return false;
    }
    if (slash < 0) break;
  }
  struct stat st {};
  // EEXIST is also what a plain file at the path gives, hence this check.
  return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int tighten(const QString& folder) {
  const QByteArray native = QFile::encodeName(folder);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & kOthers) == 0) return 0;
  changed = 0;
  // The folder itself last: a walk cut short is made again at the next start.
  ::nftw(native.constData(), tightenEntry, 32, FTW_PHYS | FTW_DEPTH);
  QLOG_INFO("made {} and {} entries below it readable by this user only", folder, changed > 0 ? changed - 1 : 0);
  return changed;
}

}  // namespace quillet::PrivateFolder
