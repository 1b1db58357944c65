#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/desktop/DesktopExec.h"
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

bool Workspace::launchApplication(const QString& desktopID, QString* whyNot) {
  const auto refuse = [&](const QString& why) {
    QLOG_ERROR("cannot launch {}: {}", desktopID, why);
    if (whyNot) *whyNot = why;
    return false;
  };
  const auto entry = ApplicationRegistry::shared().entry(desktopID);
  if (!entry) return refuse(QStringLiteral("it is not installed (no desktop file)"));
  // gio starts the program of a line it cannot parse as nothing and still succeeds, so the line
  // is read here first: a launch that cannot work is refused with its reason.
  const DesktopExec::Parsed parsed = DesktopExec::commandFor(*entry);
  if (!parsed.command) return refuse(parsed.error);
  // gio also knows Terminal=, Path= and D-Bus activation; it runs the Exec= line word by word.
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  const bool started = gio.isEmpty()
                           ? QProcess::startDetached(parsed.command->program, parsed.command->arguments)
                           : QProcess::startDetached(gio, {QStringLiteral("launch"), entry->path});
  if (!started) return refuse(QStringLiteral("the program could not be started"));
  return true;
}

void Workspace::beep() { QApplication::beep(); }

}  // namespace quillet
