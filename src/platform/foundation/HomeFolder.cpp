/*
 * Finds the home folder from $HOME first and the password database second, accepting only absolute
 * paths. path() and exportToEnvironment() share that order, but the latter also writes a database
 * result back to $HOME.
 */
#include "platform/foundation/HomeFolder.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/log/Logger.h"

namespace quillet {

QString HomeFolder::resolve(const QByteArray& homeVariable, const std::function<QString()>& passwordDatabase) {
  const QString home = QFile::decodeName(homeVariable);
  // An unset or empty variable decodes to an empty string, which is not absolute, so it falls
  // through to the lookup. "/home/ann/" comes back as "/home/ann".
  if (QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
  const QString entry = passwordDatabase ? passwordDatabase() : QString();
  return QDir::isAbsolutePath(entry) ? QDir::cleanPath(entry) : QString();
}

QString HomeFolder::fromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  int rc = 0;
  // ERANGE means the entry did not fit. The buffer doubles until it reaches 1 MiB, six times from
  // 16384; failing there gives an empty result.
  while ((rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (rc != 0 || !found || !found->pw_dir) return QString();
  const QString dir = QFile::decodeName(found->pw_dir);
  return QDir::isAbsolutePath(dir) ? dir : QString();
}

QString HomeFolder::path() {
  return resolve(qgetenv("HOME"), &HomeFolder::fromPasswordDatabase);
}

bool HomeFolder::exportToEnvironment() {
  if (QDir::isAbsolutePath(QFile::decodeName(qgetenv("HOME")))) return true;
  const QString home = fromPasswordDatabase();
  if (home.isEmpty()) return false;
  QLOG_INFO("HOME does not name a home folder; using {} from the password database", home);
  qputenv("HOME", QFile::encodeName(home));
  return true;
}

}  // namespace quillet
