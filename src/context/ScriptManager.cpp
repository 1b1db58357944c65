#include "context/ScriptManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "context/ScriptFolder.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"
#include "platform/workspace/ApplicationIdentity.h"

namespace quillet {

using Names = ScriptManager::Notifications;

ScriptManager::ScriptManager(NotificationCenter& center, const ApplicationRegistry& registry, QString scriptsFolder,
                             QString bundledFolder)
    : center_(center), registry_(registry), installer_(std::move(scriptsFolder), std::move(bundledFolder)) {
  center_.addObserver(QLatin1String(Names::InstallIncludedScripts), this,
                      [this](const Notification&) { handleInstallIncludedScripts(); });
}

// The registered handler captures this object, so it must be gone from the center before the
// object is.
ScriptManager::~ScriptManager() { center_.removeObserver(this); }

ScriptManager& ScriptManager::shared() {
  return Shared<ScriptManager>::get(
      [] { return new ScriptManager(NotificationCenter::defaultCenter(), ApplicationRegistry::shared()); });
}

QList<QUrl> ScriptManager::scriptSourceURLsAtURL(const QUrl& folder) const {
  return ScriptFolder::listOrLog(folder.toLocalFile(), QLatin1String(kScriptExtension), spdlog::level::info);
}

QList<QUrl> ScriptManager::installedScriptsURLs() const {
  return scriptSourceURLsAtURL(QUrl::fromLocalFile(installer_.scriptsFolder()));
}

bool ScriptManager::isUsable(const QUrl& script) const {
  const QString name = QFileInfo(script.toLocalFile()).completeBaseName();
  // The inverse of scriptURLFor(): the file name without ".sh" is the id that the registry is
  // asked about. A nameless script is ruled out before the lookup.
  return !name.isEmpty() && registry_.isInstalled(name);
}

QList<QUrl> ScriptManager::useableScriptsURLs() const {
  QList<QUrl> usable;
  for (const QUrl& script : installedScriptsURLs()) {
    if (isUsable(script)) usable << script;
  }
  return usable;
}

QUrl ScriptManager::scriptURLFor(const QString& bundleID) const {
  // For "org.example.Editor" this is "org.example.Editor.sh" in the scripts folder. The id is not
  // checked here, so methods that write or delete check it themselves.
  return QUrl::fromLocalFile(QDir(installer_.scriptsFolder()).filePath(bundleID + QLatin1Char('.') +
                                                                       QLatin1String(kScriptExtension)));
}

bool ScriptManager::hasUsableScript(const QString& bundleID) const {
  // The same answer as looking for the candidate among useableScriptsURLs(), with one
  // application lookup instead of one per installed script.
  const QUrl candidate = scriptURLFor(bundleID);
  QString error;
  // Going through the folder scan, and not a plain existence test, applies the listing's rules: a
  // directory named like the script does not count.
  const bool installed = ScriptFolder::contains(installer_.scriptsFolder(), QFileInfo(candidate.toLocalFile()).fileName(),
                                                QLatin1String(kScriptExtension), &error);
  // An unlistable folder and a missing script both give false; the error text is set only for the
  // first, so an ordinary miss logs nothing.
  if (!error.isEmpty()) QLOG_INFO("{}", error);
  return installed && isUsable(candidate);
}

QByteArray ScriptManager::scriptTemplate(const QString& bundleID) {
  // The id "org.example.Editor" gives the line: echo "org.example.Editor". It goes between the
  // quotes without escaping, so the caller must have checked it with isSafeID(), as createScript()
  // does.
  return QByteArrayLiteral("echo \"") + bundleID.toUtf8() + QByteArrayLiteral("\"\n");
}

void ScriptManager::createScript(const QString& bundleID) {
  // The id becomes a file name and part of the script's text.
  if (!ApplicationIdentity::isSafeID(bundleID)) {
    QLOG_ERROR("not creating a script for \"{}\": not a plain application id", bundleID);
    return;
  }
  const QString path = scriptURLFor(bundleID).toLocalFile();
  if (QFileInfo::exists(path)) {
    QLOG_INFO("{} already has a script; keeping it", bundleID);
  } else {
    PrivateFolder::make(QFileInfo(path).absolutePath());
    QString error;
    if (!AtomicWrite::writeFile(path, scriptTemplate(bundleID), &error)) QLOG_ERROR("cannot write {}: {}", path, error);
  }
  center_.post(QLatin1String(Names::ScriptAdded));
}

void ScriptManager::removeScript(const QString& bundleID) {
  const QString path = scriptURLFor(bundleID).toLocalFile();
  QFile file(path);
  // The id is tested first, and the short circuit keeps remove() from running on a path built from
  // a rejected id.
  if (!ApplicationIdentity::isSafeID(bundleID) || !file.remove()) {
    const QString message = QStringLiteral("cannot remove the script %1: %2\n")
                                .arg(path, ApplicationIdentity::isSafeID(bundleID) ? file.errorString()
                                                                                   : QStringLiteral("not a plain id"));
    std::fputs(message.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
  }
  // Posted after a failed removal too, so observers have to read the folder to know what is left.
  center_.post(QLatin1String(Names::ScriptRemoved));
}

ScriptInstaller::Report ScriptManager::installIncludedScripts() {
  ScriptInstaller::Report report = installer_.installBundledScripts();
  if (report.installed > 0) center_.post(QLatin1String(Names::ScriptAdded));
  return report;
}

void ScriptManager::handleInstallIncludedScripts() { installIncludedScripts(); }

}  // namespace quillet
