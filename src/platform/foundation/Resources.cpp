#include "platform/foundation/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quillet::Resources {
namespace {

QString& testDirectory() {
  static QString folder;
  return folder;
}

}  // namespace

QString directoryForExecutableFolder(const QString& executableFolder) {
  const QString installed = QDir::cleanPath(executableFolder + QStringLiteral("/../share/quillet"));
  if (QFileInfo(installed).isDir()) return installed;
  return QStringLiteral(QUILLET_SOURCE_RESOURCES);
}

QString directory() {
  if (!testDirectory().isEmpty()) return testDirectory();
  if (QCoreApplication::instance()) return directoryForExecutableFolder(QCoreApplication::applicationDirPath());
  return QStringLiteral(QUILLET_SOURCE_RESOURCES);
}

QString path(const QString& relative) { return directory() + QLatin1Char('/') + relative; }

std::optional<QImage> imageNamed(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  for (const char* ext : {".svg", ".png"}) {
    const QString file = path(QStringLiteral("images/") + name + QLatin1String(ext));
    if (!QFileInfo(file).isFile()) continue;
    QImage image(file);
    if (!image.isNull()) return image;
  }
  return std::nullopt;
}

void setDirectoryForTesting(const QString& folder) { testDirectory() = folder; }

}  // namespace quillet::Resources
