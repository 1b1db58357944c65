#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "context/ScriptInstaller.h"

namespace quillet {

class ApplicationRegistry;
class NotificationCenter;

// The retrieval scripts: one POSIX shell script per application, "<desktop id>.sh", in the
// retrieval-scripts folder. Nothing is cached; every answer is read from the folder.
class ScriptManager {
 public:
  struct Notifications {
    static constexpr const char* ScriptAdded = "ScriptAdded";
    static constexpr const char* ScriptRemoved = "ScriptRemoved";
    static constexpr const char* InstallIncludedScripts = "QLSettingsMeneuManagerInstallIncludedScriptsNotification";
  };
  static constexpr const char* kScriptExtension = "sh";

  ScriptManager(NotificationCenter& center, const ApplicationRegistry& registry, QString scriptsFolder = QString(),
                QString bundledFolder = QString());
  ~ScriptManager();
  ScriptManager(const ScriptManager&) = delete;
  ScriptManager& operator=(const ScriptManager&) = delete;

  static ScriptManager& shared();

  ScriptInstaller& installer() { return installer_; }
  // The installed applications that decide which scripts are usable.
  const ApplicationRegistry& registry() const { return registry_; }

  // A folder's scripts (see ScriptInstaller); a listing error is logged at info level.
  QList<QUrl> scriptSourceURLsAtURL(const QUrl& folder) const;
  QList<QUrl> installedScriptsURLs() const;
  // The installed scripts whose application is installed.
  QList<QUrl> useableScriptsURLs() const;
  // Where the script of `bundleID` lives, whether or not it exists.
  QUrl scriptURLFor(const QString& bundleID) const;
  // Whether `bundleID` has a script here and is an installed application.
  bool hasUsableScript(const QString& bundleID) const;

  // Writes a script that prints the application's id, unless the application already has one
  // (which is kept); posts "ScriptAdded". An id that is not a plain id writes and posts nothing.
  void createScript(const QString& bundleID);
  void removeScript(const QString& bundleID);
  // Installs the shipped scripts that are missing; posts "ScriptAdded" when one was.
  ScriptInstaller::Report installIncludedScripts();
  void handleInstallIncludedScripts();

  // The template of a new script.
  static QByteArray scriptTemplate(const QString& bundleID);

 private:
  bool isUsable(const QUrl& script) const;

  NotificationCenter& center_;
  const ApplicationRegistry& registry_;
  ScriptInstaller installer_;
};

}  // namespace quillet
