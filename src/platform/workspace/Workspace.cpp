#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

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
  const DesktopExec::Parsed parsed = DesktopExec::commandFor(*entry);
  if (!parsed.command) return refuse(parsed.error);
  // The words read and checked here are the words that run: handing the desktop file to another
  // launcher would have it read the line again by rules of its own (field codes inside quotes
  // expanded and split again, TryExec failing after the launch was reported as started).
  QProcess process;
  process.setProgram(parsed.command->program);
  process.setArguments(parsed.command->arguments);
  if (!entry->workingDirectory.isEmpty()) {
    if (!QFileInfo(entry->workingDirectory).isDir())
      return refuse(QStringLiteral("its working folder ") + entry->workingDirectory + QStringLiteral(" does not exist"));
    process.setWorkingDirectory(entry->workingDirectory);
  }
  if (!process.startDetached()) return refuse(QStringLiteral("the program could not be started"));
  return true;
}

void Workspace::beep() { QApplication::beep(); }

}  // namespace quillet
