#include "platform/desktop/WorkspaceIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace quillet::WorkspaceIcons {
namespace {

// Asked for on every context change: one icon object per name, so that its drawings are made
// once and then come from Qt's pixmap cache (a new object every time adds new drawings). Main
// thread only, as the widgets that show them.
QIcon genericFileIcon() {
  static const QIcon icon = QFileIconProvider().icon(QFileIconProvider::File);
  return icon;
}

QIcon themed(const QString& name, const QIcon& fallback) {
  static QHash<QString, QIcon> icons;
  const QString key = QIcon::themeName() + QLatin1Char('/') + name;
  auto found = icons.constFind(key);
  if (found == icons.constEnd()) found = icons.insert(key, QIcon::fromTheme(name));
  return found->isNull() ? fallback : *found;
}

QIcon iconForMimeType(const QMimeType& type) {
  if (!type.isValid()) return genericFileIcon();
  return themed(type.iconName(), themed(type.genericIconName(), genericFileIcon()));
}

}  // namespace

QIcon iconForFile(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return folderIcon();
  if (!info.exists()) return genericFileIcon();
  return iconForMimeType(QMimeDatabase().mimeTypeForFile(info));
}

QIcon iconForFileType(const QString& extension) {
  if (extension.isEmpty()) return genericFileIcon();
  return iconForMimeType(
      QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension));
}

QIcon folderIcon() {
  static const QIcon plainFolder = QFileIconProvider().icon(QFileIconProvider::Folder);
  return themed(QStringLiteral("folder"), plainFolder);
}

QIcon genericApplicationIcon() { return themed(QStringLiteral("application-x-executable"), genericFileIcon()); }

QIcon internetLocationIcon(InternetLocation kind) {
  switch (kind) {
    case InternetLocation::Web:
      return themed(QStringLiteral("text-html"), genericFileIcon());
    case InternetLocation::Ftp:
      return themed(QStringLiteral("folder-remote"), folderIcon());
    case InternetLocation::Generic:
      break;
  }
  return themed(QStringLiteral("network-server"), genericFileIcon());
}

}  // namespace quillet::WorkspaceIcons
