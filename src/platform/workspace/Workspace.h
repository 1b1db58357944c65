#pragma once

#include <QString>
#include <QUrl>

namespace quillet {

// Opening documents and applications the way the desktop does, and the system beep.
// Nothing here goes through a shell.
class Workspace {
 public:
  virtual ~Workspace() = default;

  static Workspace& shared();

  // Opens a file or URL in the application the desktop associates with it.
  virtual bool openURL(const QUrl& url);
  // Starts the application with this desktop-file id, without waiting for it. An application
  // that is not installed, or whose Exec= line is malformed or names a program that is not
  // there, is refused, with the reason in `whyNot`.
  virtual bool launchApplication(const QString& desktopID, QString* whyNot = nullptr);
  virtual void beep();
};

}  // namespace quillet
