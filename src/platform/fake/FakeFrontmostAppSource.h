#pragma once

#include "platform/workspace/FrontmostAppSource.h"

namespace quillet {

// For tests: the test says which window comes to the front and when its title changes.
class FakeFrontmostAppSource : public FrontmostAppSource {
 public:
  void activate(const RunningApplication& app) { report(app); }
  void activate(const QString& bundleIdentifier, qint64 pid = 100) { report({bundleIdentifier, pid, 0, {}}); }
  // The window in front takes a new title.
  void retitle(const QString& title) {
    if (!frontmostApplication()) return;
    RunningApplication app = *frontmostApplication();
    app.windowTitle = title;
    report(app);
  }
};

}  // namespace quillet
