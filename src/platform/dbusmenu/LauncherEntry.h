#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <memory>

class QMenu;

namespace quillet {

class DBusMenuExporter;

// The application's entry in the desktop's dock, over the launcher-entry interface
// "com.canonical.Unity.LauncherEntry" that Ubuntu's dock, Dash to Dock, Plank and Latte listen to:
// the signal Update(app_uri, properties) names the desktop file and, in "quicklist", the object
// path of a dbusmenu menu that the dock shows on a right click. Docks keep no memory of earlier
// signals, so the entry is told again whenever a dock takes the well-known name.
class LauncherEntry : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
  static constexpr const char* kMember = "Update";
  static constexpr const char* kDockService = "com.canonical.Unity";

  // `desktopFileName` as installed ("org.example.App.desktop"); the signals come from
  // `objectPath`, and the menu is exported below it.
  LauncherEntry(const QString& desktopFileName, QString objectPath,
                QDBusConnection connection = QDBusConnection::sessionBus());
  ~LauncherEntry() override;

  // "application://" followed by the desktop file's name.
  const QString& appURI() const { return appURI_; }
  const QString& objectPath() const { return objectPath_; }
  QString quicklistPath() const;

  // Exports `menu` and tells the docks; false (logged) without a session bus. The menu must
  // outlive the entry.
  bool setQuicklist(QMenu& menu);
  DBusMenuExporter* quicklist() const { return quicklist_.get(); }

  // Sends Update with the current quicklist.
  bool announce();

 private:
  QString appURI_;
  QString objectPath_;
  QDBusConnection connection_;
  std::unique_ptr<DBusMenuExporter> quicklist_;
  QDBusServiceWatcher dockWatcher_;
};

}  // namespace quillet
