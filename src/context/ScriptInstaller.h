#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quillet {

// Copies the retrieval scripts that ship with Quillet into the user's retrieval-scripts folder,
// never over a file that is already there.
class ScriptInstaller {
 public:
  // Empty folders: the storage folder's "RetrievalScripts" and the shipped "scripts" resource,
  // looked up at every call.
  explicit ScriptInstaller(QString scriptsFolder = QString(), QString bundledFolder = QString());

  // A folder's scripts: its plain files, not hidden, named "*.sh" (exactly). A folder that
  // cannot be listed gives none, logged at error level.
  QList<QUrl> scriptSourceURLsAtURL(const QUrl& folder) const;
  bool hasInstalledScripts() const;

  // What one installation did, for the user: the scripts copied, and what could not be done.
  struct Report {
    int installed = 0;
    QStringList failures;  // one line each: the file and the reason
    // "2 scripts installed", "All shipped scripts are installed", or what failed.
    QString summary() const;
  };
  // Copies the shipped scripts that are missing; a script already there is kept as it is.
  Report installBundledScripts();

  QString scriptsFolder() const;
  QString bundledFolder() const;

 private:
  QString scriptsFolder_;
  QString bundledFolder_;
};

}  // namespace quillet
