#pragma once

#include <QStringList>

#include "platform/workspace/Workspace.h"

namespace quillet {

// For tests: records what would have been opened, launched or sounded.
class FakeWorkspace : public Workspace {
 public:
  bool openURL(const QUrl& url) override {
    opened << url.toString();
    return openSucceeds;
  }
  bool launchApplication(const QString& desktopID, QString* whyNot = nullptr) override {
    if (!launchError.isEmpty()) {
      if (whyNot) *whyNot = launchError;
      return false;
    }
    launched << desktopID;
    return true;
  }
  void beep() override { ++beeps; }

  QStringList opened;
  QStringList launched;
  int beeps = 0;
  bool openSucceeds = true;  // what openURL answers
  QString launchError;       // set: launchApplication fails with it
};

}  // namespace quillet
