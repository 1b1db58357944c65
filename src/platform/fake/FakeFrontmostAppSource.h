#pragma once

#include "platform/workspace/FrontmostAppSource.h"

namespace quillet {

// For tests: the test says which application comes to the front.
class FakeFrontmostAppSource : public FrontmostAppSource {
 public:
  void activate(const RunningApplication& app) { report(app); }
  void activate(const QString& bundleIdentifier, qint64 pid = 100) { report({bundleIdentifier, pid, 0, {}}); }
};

}  // namespace quillet
