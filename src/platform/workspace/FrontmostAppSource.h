#pragma once

#include <functional>
#include <map>

#include "platform/workspace/RunningApplication.h"

namespace quillet {

// Tells when another application comes to own the front. Reports arrive on the main thread,
// only when the owning application (its id and process) changes; never for this process's own
// windows, nor for the moments between two focus changes when no window is active.
class FrontmostAppSource {
 public:
  using Handler = std::function<void(const RunningApplication&)>;

  virtual ~FrontmostAppSource() = default;

  static FrontmostAppSource& shared();

  int addHandler(Handler handler) {
    handlers_.emplace(nextToken_, std::move(handler));
    return nextToken_++;
  }
  void removeHandler(int token) { handlers_.erase(token); }

 protected:
  // Passes `app` on when it differs from the last application reported.
  void report(const RunningApplication& app) {
    if (hasReported_ && app.bundleIdentifier == last_.bundleIdentifier &&
        app.processIdentifier == last_.processIdentifier) {
      return;
    }
    hasReported_ = true;
    last_ = app;
    auto handlers = handlers_;  // a handler may remove itself
    for (auto& [token, handler] : handlers) handler(app);
  }

 private:
  std::map<int, Handler> handlers_;
  int nextToken_ = 1;
  RunningApplication last_;
  bool hasReported_ = false;
};

}  // namespace quillet
