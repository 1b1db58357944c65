#include "platform/desktop/WorkspaceIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace quillet::WorkspaceIcons {
namespace {

QIcon genericFileIcon() { return QFileIconProvider().icon(QFileIconProvider::File); }

QIcon themed(const QString& name, const QIcon& fallback) {
  const QIcon icon = QIcon::fromTheme(name);
  return icon.isNull() ? fallback : icon;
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

QIcon folderIcon() { return themed(QStringLiteral("folder"), QFileIconProvider().icon(QFileIconProvider::Folder)); }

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
