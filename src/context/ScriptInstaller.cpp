#include "context/ScriptInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "context/ScriptFolder.h"
#include "context/ScriptManager.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/log/Logger.h"
#include "store/URLProvider.h"

namespace quillet {

ScriptInstaller::ScriptInstaller(QString scriptsFolder, QString bundledFolder)
    : scriptsFolder_(std::move(scriptsFolder)), bundledFolder_(std::move(bundledFolder)) {}

QString ScriptInstaller::scriptsFolder() const {
  return scriptsFolder_.isEmpty() ? URLProvider::scriptInstallURL().toLocalFile() : scriptsFolder_;
}

QString ScriptInstaller::bundledFolder() const {
  return bundledFolder_.isEmpty() ? URLProvider::bundledScriptsURL().toLocalFile() : bundledFolder_;
}

QList<QUrl> ScriptInstaller::scriptSourceURLsAtURL(const QUrl& folder) const {
  // Errors are logged at error level here, while ScriptManager's method of the same name logs them
  // at info level.
  return ScriptFolder::listOrLog(folder.toLocalFile(), QLatin1String(ScriptManager::kScriptExtension), spdlog::level::err);
}

bool ScriptInstaller::hasInstalledScripts() const {
  const auto installed = scriptSourceURLsAtURL(QUrl::fromLocalFile(scriptsFolder()));
  const auto shipped = scriptSourceURLsAtURL(QUrl::fromLocalFile(bundledFolder()));
  return installed.size() == shipped.size();
}

QString ScriptInstaller::Report::summary() const {
  const auto scripts = [](int count) {
    return count == 1 ? QStringLiteral("1 script") : QStringLiteral("%1 scripts").arg(count);
  };
  if (failures.isEmpty()) {
    return installed == 0 ? QStringLiteral("All shipped scripts are installed") : scripts(installed) + " installed";
  }
  const QString failed = failures.size() == 1 ? QStringLiteral("1 shipped script could not be installed")
                                              : QStringLiteral("%1 shipped scripts could not be installed").arg(failures.size());
  return installed == 0 ? failed : scripts(installed) + " installed; " + failed;
}

ScriptInstaller::Report ScriptInstaller::installBundledScripts() {
  Report report;
  const QString folder = scriptsFolder();
  if (!QFileInfo::exists(folder)) {
    QLOG_INFO("Creating scripts folder");
    if (!PrivateFolder::make(folder)) QLOG_ERROR("cannot create the scripts folder {}", folder);
  }
  const QString bundled = bundledFolder();
  if (!QFileInfo(bundled).isDir()) {
    QLOG_ERROR("the application carries no scripts folder at {}", bundled);
    report.failures << QStringLiteral("%1: the application carries no scripts folder").arg(bundled);
    return report;
  }
  const auto shipped = scriptSourceURLsAtURL(QUrl::fromLocalFile(bundled));
  QLOG_INFO("installing {} scripts to {}...", shipped.size(), QUrl::fromLocalFile(folder).toString());
  for (const QUrl& source : shipped) {
    const QString destination = QDir(folder).filePath(QFileInfo(source.toLocalFile()).fileName());
    QFile file(source.toLocalFile());
    // QFile::copy never replaces an existing file, so a script the user edited stays.
    if (QFileInfo::exists(destination)) {
      QLOG_ERROR("cannot install {}: a file of that name is already there", destination);
      continue;
    }
    if (!file.copy(destination)) {
      QLOG_ERROR("cannot install {}: {}", destination, file.errorString());
      report.failures << QStringLiteral("%1: %2").arg(QFileInfo(destination).fileName(), file.errorString());
      continue;
    }
    QLOG_INFO("Installed {}", QUrl::fromLocalFile(destination).toString());
    ++report.installed;
  }
  return report;
}

}  // namespace quillet
