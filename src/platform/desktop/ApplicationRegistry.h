#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/foundation/FileStamp.h"

namespace quillet {

// One installed application, as its desktop file describes it.
struct DesktopEntry {
  QString id;              // the desktop-file id, e.g. "org.gnome.gedit"
  QString path;            // absolute path of the .desktop file
  QString name;            // Name= without localisation, so that folders named after it stay put
  QString icon;            // Icon=: a theme icon name or an absolute path
  QString startupWMClass;  // StartupWMClass=
  QString executable;      // basename of the program Exec= runs
  QString exec;            // Exec= as written
  QString tryExec;         // TryExec=: a program that must be there for the entry to start
  QString workingDirectory;  // Path=
  bool terminal = false;   // Terminal=true: the program runs in a terminal
};

// The installed applications, from the .desktop files in the XDG application folders
// ($XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications). An application's
// identity here is its desktop-file id. Reverse lookups read every desktop file once and keep the
// result until one of the folders changes (installing or removing an application changes them).
// Used on the main thread only.
class ApplicationRegistry {
 public:
  // `folders` empty: the XDG application folders, looked up again at every call.
  explicit ApplicationRegistry(QStringList folders = {});

  static ApplicationRegistry& shared();

  bool isInstalled(const QString& id) const { return entry(id).has_value(); }
  std::optional<DesktopEntry> entry(const QString& id) const;
  std::optional<QString> desktopFilePath(const QString& id) const;

  // Every installed application, each id once (the first folder that has it decides).
  const std::vector<DesktopEntry>& applications() const { return allEntries(); }
  // The first application whose StartupWMClass equals `wmClass`.
  std::optional<DesktopEntry> entryForStartupWMClass(const QString& wmClass) const;
  // The first application whose Exec= program has this basename.
  std::optional<DesktopEntry> entryForExecutable(const QString& basename) const;

  // The application's icon, or a null icon when it has none that can be found.
  QIcon icon(const QString& id) const;
  // The icon an entry's Icon= names, or a null icon; also for a desktop file outside the folders.
  static QIcon iconOf(const DesktopEntry& entry);

  // Moves on whenever the folders or their sub-folders have changed since the last look (an
  // application installed, removed or replaced): what was made from the desktop files may be kept
  // for as long as it stays the same.
  std::uint64_t foldersVersion() const;

  // The folders read, in order of precedence.
  QStringList folders() const;
  // The id of the desktop file at `path`: below one of the folders its relative path with "/" as
  // "-", elsewhere its file name; either without the extension.
  QString desktopFileID(const QString& path) const;

  // Whether `id` can name a desktop file at all (no "/", not "." or "..", not empty, no NUL).
  static bool isPlainID(const QString& id);
  // Parses one desktop file; no value when it is not an application entry or is hidden.
  static std::optional<DesktopEntry> parseDesktopFile(const QString& path, const QString& id);

 private:
  struct FolderStamp {
    QString path;
    FileStamp stamp;
    bool operator==(const FolderStamp&) const = default;
  };
  // An id's desktop file as last read, and its icon once asked for.
  struct Known {
    QString path;
    FileStamp stamp;
    bool settled = false;  // read long enough after its last change to be kept
    std::optional<DesktopEntry> entry;
    std::optional<QIcon> icon;
  };
  Known* knownEntry(const QString& id) const;
  struct Scan {
    QStringList roots;
    std::vector<FolderStamp> stamps;  // every folder read, sub-folders included
    std::vector<DesktopEntry> entries;
    bool settled = false;  // no folder changed just before it was taken, so it may be kept
  };
  static FolderStamp stampOf(const QString& path);
  const Scan& currentScan() const;
  const std::vector<DesktopEntry>& allEntries() const { return currentScan().entries; }

  QStringList folders_;
  mutable std::optional<Scan> scan_;
  mutable std::uint64_t scanVersion_ = 0;  // counts the scans taken
  mutable QHash<QString, Known> known_;
};

}  // namespace quillet
