/*
 * Builds the locations of the current and older editions' data, the bundled scripts and the web
 * pages. The current locations form a chain: the data folder, the application's folder in it, then
 * a file or subfolder, each step joined by appending(). An empty URL passes down that chain
 * unchanged, so a missing home folder shows up as an empty result at its end.
 */
#include "store/URLProvider.h"

#include <QDir>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Resources.h"

namespace quillet {
namespace {

// The "~" is plain text here and means nothing to QUrl or the file system until expandTilde()
// replaces it.
constexpr const char* kOldEditionFolder = "~/Library/Application Support/com.quilletapp.Quillet-Torvan";
constexpr const char* kOldBrowserEditionFolder = "~/Library/Application Support/com.quilletapp.Quillet-Browser";

QUrl fileURL(const QString& path) { return QUrl::fromLocalFile(path); }

// Without a base (no home folder) there is no location at all, rather than one under "/".
QUrl appending(const QUrl& base, const QString& component, bool isDirectory) {
  // QUrl::fromLocalFile() turns an empty path into an empty URL, which is what this test relies
  // on.
  if (base.isEmpty()) return QUrl();
  QString path = base.toLocalFile();
  // The base may or may not end in "/", so one is added only when needed: "/data/app" and "Notes"
  // as a directory give "/data/app/Notes/".
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  path += component;
  if (isDirectory) path += QLatin1Char('/');
  return fileURL(path);
}

}  // namespace

QString URLProvider::applicationSupportPath() {
  // A relative $XDG_DATA_HOME is invalid and ignored: the storage folder must not follow the working folder.
  const QString data = expandTilde(qEnvironmentVariable("XDG_DATA_HOME"));
  // An unset variable reads as an empty string, which is not absolute either, so it also falls
  // through to the home folder. cleanPath() drops doubled and trailing slashes: "/data//x/"
  // becomes "/data/x".
  if (QDir::isAbsolutePath(data)) return QDir::cleanPath(data);
  const QString home = HomeFolder::path();
  return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
}

// mid(1) drops the "~" but keeps the slash, so "~/a" with the home folder "/home/u" gives
// "/home/u/a". Another user's "~name/a" is returned as it is.
QString URLProvider::expandTilde(const QString& path) {
  if (path == QLatin1String("~")) return HomeFolder::path();
  if (path.startsWith(QLatin1String("~/"))) return HomeFolder::path() + path.mid(1);
  return path;
}

QUrl URLProvider::appStorageURL() {
  return appending(fileURL(applicationSupportPath()), QLatin1String(kBundleIdentifier), false);
}

QUrl URLProvider::quilletStorageURL() { return appending(appStorageURL(), QStringLiteral("Quillets"), true); }
QUrl URLProvider::noteStorageURL() { return appending(appStorageURL(), QStringLiteral("Notes"), true); }
QUrl URLProvider::scriptInstallURL() { return appending(appStorageURL(), QStringLiteral("RetrievalScripts"), false); }
QUrl URLProvider::databaseFileURL() { return appending(appStorageURL(), QLatin1String(kDatabaseFileName), false); }

// The older edition's folders hang on the home folder alone; $XDG_DATA_HOME does not move them.
QUrl URLProvider::oldQLAppStorageURL() { return fileURL(expandTilde(QLatin1String(kOldEditionFolder))); }
QUrl URLProvider::oldQuilletStorageURL() { return appending(oldQLAppStorageURL(), QStringLiteral("Quillets"), true); }
QUrl URLProvider::oldQLDatabaseFileURL() {
  return appending(oldQLAppStorageURL(), QLatin1String(kDatabaseFileName), false);
}
QUrl URLProvider::oldQLBStorageURL() { return fileURL(expandTilde(QLatin1String(kOldBrowserEditionFolder))); }
QUrl URLProvider::oldNoteStorageURL() { return appending(oldQLBStorageURL(), QStringLiteral("Notes"), true); }
QUrl URLProvider::oldQLBDatabaseFileURL() {
  return appending(oldQLBStorageURL(), QLatin1String(kDatabaseFileName), false);
}

QUrl URLProvider::bundledScriptsURL() { return fileURL(Resources::path(QStringLiteral("scripts"))); }

QUrl URLProvider::supportURL() { return QUrl(QStringLiteral("http://www.quilletapp.com/support")); }
QUrl URLProvider::rateUsURL() { return QUrl(QStringLiteral("http://apps.quilletapp.com/rate/quillet")); }
QUrl URLProvider::facebookURL() { return QUrl(QStringLiteral("https://social.quilletapp.com/quillet")); }
QUrl URLProvider::twitterURL() { return QUrl(QStringLiteral("https://microblog.quilletapp.com/quilletapp")); }

}  // namespace quillet
