#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

// The name an application is shown under, which also names the folder of its note files.
class AppNameProvider {
 public:
  AppNameProvider() = delete;

  // The installed application's unlocalised name, else the last dot-separated component of the
  // bundle id. The result is always usable as one folder name below the notes folder: "/" and
  // NUL become "-", and "", "." or ".." give way to the fallback.
  static QString displayNameForBundleID(const QString& bundleID);

  // The installed applications whose notes live in the folder `folderName`: those whose display
  // name it is. Several applications may share a name, and so a folder.
  static QStringList bundleIDsForFolderName(const QString& folderName);

  // `name` made safe as one folder name, falling back in turn to `fallback`, `bundleID` and "-".
  static QString folderSafeName(const QString& name, const QString& fallback, const QString& bundleID);
};

}  // namespace quillet
