#pragma once

#include <QIcon>
#include <QString>

namespace quillet {

// The icons a desktop shows for files, file types and places. Every result is a usable icon:
// when the icon theme has nothing, the widget style's generic file icon stands in.
namespace WorkspaceIcons {

enum class InternetLocation { Web, Ftp, Generic };

QIcon iconForFile(const QString& path);
// The icon of the type that files with this extension have (not of any particular file).
QIcon iconForFileType(const QString& extension);
QIcon folderIcon();
QIcon genericApplicationIcon();
QIcon internetLocationIcon(InternetLocation kind);

}  // namespace WorkspaceIcons
}  // namespace quillet
