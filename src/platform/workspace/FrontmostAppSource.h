#pragma once

#include <functional>
#include <map>
#include <optional>

#include "platform/workspace/RunningApplication.h"

namespace quillet {

// Tells what comes to the front: another application, another window of the application in
// front, or a new title of the window in front. Reports arrive on the main thread, only when one
// of these changed; never for this process's own windows, nor for the moments between two focus
// changes when no window is active.
class FrontmostAppSource {
 public:
  enum class Change {
    application,  // another application id or another process
    window,       // another window of the same process
    title,        // the same window under a new title
  };
  using Handler = std::function<void(const RunningApplication&, Change)>;

  virtual ~FrontmostAppSource() = default;

  static FrontmostAppSource& shared();

  int addHandler(Handler handler) {
    handlers_.emplace(nextToken_, std::move(handler));
    return nextToken_++;
  }
  void removeHandler(int token) { handlers_.erase(token); }

  // The window in front as last seen (also before anyone listened); nothing before the first.
  const std::optional<RunningApplication>& frontmostApplication() const { return last_; }

 protected:
  // Passes `app` on when it differs from the last one seen, saying what changed.
  void report(const RunningApplication& app) {
    Change change = Change::application;
    if (last_ && app.bundleIdentifier == last_->bundleIdentifier &&
        app.processIdentifier == last_->processIdentifier) {
      if (app.windowID != last_->windowID) change = Change::window;
      else if (app.windowTitle != last_->windowTitle) change = Change::title;
      else return;
    }
    last_ = app;
    auto handlers = handlers_;  // a handler may remove itself
    for (auto& [token, handler] : handlers) handler(app, change);
  }

 private:
  std::map<int, Handler> handlers_;
  int nextToken_ = 1;
  std::optional<RunningApplication> last_;
};

}  // namespace quillet
