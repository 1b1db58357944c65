#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"

namespace quillet {

Workspace& Workspace::shared() {
  return Shared<Workspace>::get([] { return new Workspace; });
}

bool Workspace::openURL(const QUrl& url) {
  if (!url.isValid() || url.isEmpty()) {
    QLOG_ERROR("cannot open an invalid URL {}", url.toString());
    return false;
  }
  if (!QDesktopServices::openUrl(url)) {
    QLOG_ERROR("the desktop could not open {}", url.toString());
    return false;
  }
  return true;
}

bool Workspace::launchApplication(const QString& desktopID) {
  const auto path = ApplicationRegistry::shared().desktopFilePath(desktopID);
  if (!path) return false;
  // gio reads the desktop file and runs its Exec= line itself, argument by argument.
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  if (gio.isEmpty()) {
    QLOG_ERROR("cannot launch {}: gio is not installed", desktopID);
    return false;
  }
  if (!QProcess::startDetached(gio, {QStringLiteral("launch"), *path})) {
    QLOG_ERROR("cannot launch {} from {}", desktopID, *path);
    return false;
  }
  return true;
}

void Workspace::beep() { QApplication::beep(); }

}  // namespace quillet
