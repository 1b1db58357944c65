#include "context/ScriptFolder.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace quillet::ScriptFolder {

std::optional<QList<QUrl>> list(const QString& folder, const QString& extension, QString* error) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) {
    if (error) *error = QStringLiteral("cannot list %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
  }
  QList<QUrl> scripts;
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  while (dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name.startsWith(QLatin1Char('.'))) continue;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0 || QStringView(name).mid(dot + 1) != extension) continue;
    const QString path = base + name;
    if (entry->d_type != DT_REG && !QFileInfo(path).isFile()) continue;
    scripts << QUrl::fromLocalFile(path);
  }
  ::closedir(dir);
  return scripts;
}

}  // namespace quillet::ScriptFolder
