/*
 * Finds a folder's scripts by reading the directory entries directly, in whatever order the system
 * returns them. One scan applies the name and file-type tests and hands each match to a callback.
 * Collecting URLs and looking for a single name both go through that scan, so they accept the same
 * files.
 */
#include "context/ScriptFolder.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>

#include "platform/log/Logger.h"

namespace quillet::ScriptFolder {

namespace {

// Calls `found` with the name and a path maker of each script of `folder`; false when it
// cannot be listed.
template <class Found>
bool scan(const QString& folder, const QString& extension, QString* error, Found found) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) {
    if (error) *error = QStringLiteral("cannot list %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  while (dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    // This also drops the "." and ".." entries.
    if (name.startsWith(QLatin1Char('.'))) continue;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // With the extension "sh", "a.b.sh" passes, while "a.SH", "a.sh.bak" and a name without a dot
    // do not.
    if (dot < 0 || QStringView(name).mid(dot + 1) != extension) continue;
    // A regular file is accepted without a further lookup; links, and file systems that report no
    // type, need isFile(), which follows links.
    if (entry->d_type != DT_REG && !QFileInfo(base + name).isFile()) continue;
    if (!found(name, [&] { return base + name; })) break;
  }
  ::closedir(dir);
  return true;
}

}  // namespace

std::optional<QList<QUrl>> list(const QString& folder, const QString& extension, QString* error) {
  QList<QUrl> scripts;
  const bool listed = scan(folder, extension, error, [&](const QString&, const auto& path) {
    scripts << QUrl::fromLocalFile(path());
    return true;
  });
  if (!listed) return std::nullopt;
  return scripts;
}

QList<QUrl> listOrLog(const QString& folder, const QString& extension, spdlog::level::level_enum level) {
  QString error;
  auto scripts = list(folder, extension, &error);
  if (!scripts) {
    QLOG_AT(level, "{}", error);
    return {};
  }
  return *scripts;
}

bool contains(const QString& folder, const QString& fileName, const QString& extension, QString* error) {
  bool found = false;
  scan(folder, extension, error, [&](const QString& name, const auto&) {
    // Stopping at the match keeps a later name from overwriting the result. False also comes back
    // when the folder cannot be listed; only the error text tells the two apart.
    found = name == fileName;
    return !found;
  });
  return found;
}

}  // namespace quillet::ScriptFolder
